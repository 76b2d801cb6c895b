#include "platform/pim/ical.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace device::pim {
namespace {

constexpr std::string_view kBuiltinPrefix = "/freeassociation.sourceforge.net/";

std::mutex gLibicalLock;

std::string StripPrefix(std::string_view tzid) {
    if (tzid.starts_with(kBuiltinPrefix)) tzid.remove_prefix(kBuiltinPrefix.size());
    return std::string(tzid);
}

std::string ReadSystemZoneName() {
    if (const char* tz = std::getenv("TZ"); tz && *tz) return StripPrefix(*tz == ':' ? tz + 1 : tz);
    std::ifstream file("/etc/timezone");
    std::string name;
    if (file >> name && !name.empty()) return name;
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink("/etc/localtime", error);
    const std::string text = target.string();
    if (const std::size_t at = text.find("zoneinfo/"); !error && at != std::string::npos)
        return text.substr(at + 9);
    return "UTC";
}

icaltimezone* WindowsZone(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString olson;
    icu::TimeZone::getIDForWindowsID(icu::UnicodeString::fromUTF8(name), nullptr, olson, status);
    if (U_FAILURE(status) || olson.isEmpty()) return nullptr;
    std::string text;
    olson.toUTF8String(text);
    return icaltimezone_get_builtin_timezone(text.c_str());
}

}  // namespace

std::string TakeIcalString(char* text) {
    std::string result = text ? text : "";
    icalmemory_free_buffer(text);
    return result;
}

std::unique_lock<std::mutex> LockLibical() { return std::unique_lock(gLibicalLock); }

const std::string& SystemZoneName() {
    static const std::string name = ReadSystemZoneName();
    return name;
}

icaltimezone* SystemZone() {
    // Loaded on first use under the libical lock, which every caller holds.
    static icaltimezone* const zone = ZoneNamed(SystemZoneName());
    return zone ? zone : icaltimezone_get_utc_timezone();
}

icaltimezone* ZoneNamed(std::string_view tzid) {
    const std::string name = StripPrefix(tzid);
    if (name == "UTC" || name == "Etc/UTC" || name == "GMT") return icaltimezone_get_utc_timezone();
    // libical's zone list never shrinks, so the pointers stay valid.
    static std::map<std::string, icaltimezone*, std::less<>> known;
    if (const auto found = known.find(name); found != known.end()) return found->second;
    icaltimezone* zone = icaltimezone_get_builtin_timezone(name.c_str());
    if (!zone) zone = WindowsZone(name);
    known.emplace(name, zone);
    return zone;
}

std::string OlsonName(icaltimezone* zone) {
    if (zone == icaltimezone_get_utc_timezone()) return "UTC";
    const char* location = icaltimezone_get_location(zone);
    if (location && *location) return location;
    const char* tzid = icaltimezone_get_tzid(zone);
    return StripPrefix(tzid ? tzid : "");
}

icaltimezone* ZoneOf(icalproperty* property, icalcomponent* calendar) {
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    const char* tzid = parameter ? icalparameter_get_tzid(parameter) : nullptr;
    if (!tzid || !*tzid) return nullptr;
    if (icaltimezone* zone = ZoneNamed(tzid)) return zone;
    return calendar ? icalcomponent_get_timezone(calendar, tzid) : nullptr;
}

LocalSeconds ToLocal(icaltimetype time, icaltimezone* zone) {
    if (icaltime_is_null_time(time)) return kNoDate;
    if (!time.is_date && (icaltime_is_utc(time) || zone)) {
        if (!icaltime_is_utc(time)) time.zone = zone;
        time = icaltime_convert_to_zone(time, SystemZone());
    }
    return FromCivil({time.year, time.month, time.day, time.is_date ? 0 : time.hour,
                      time.is_date ? 0 : time.minute, time.is_date ? 0 : time.second});
}

icaltimetype FromLocal(LocalSeconds time, icaltimezone* zone) {
    const CivilTime civil = ToCivil(time);
    icaltimetype result = icaltime_null_time();
    result.year = civil.year;
    result.month = civil.month;
    result.day = civil.day;
    result.hour = civil.hour;
    result.minute = civil.minute;
    result.second = civil.second;
    if (!zone) return result;
    result.zone = SystemZone();
    return icaltime_convert_to_zone(result, zone);
}

icaltimetype DateFromLocal(LocalSeconds time) {
    icaltimetype result = FromLocal(DayOf(time) * kSecondsPerDay, nullptr);
    result.is_date = 1;
    return result;
}

}  // namespace device::pim
