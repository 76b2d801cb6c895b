#include "platform/pim/ical.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace device::pim {
namespace {

constexpr std::string_view kBuiltinPrefix = "/freeassociation.sourceforge.net/";

// Not recursive: the functions here rely on the caller holding it and never take it themselves,
// and a thread that locked it twice would deadlock.
std::mutex gLibicalLock;

std::string StripPrefix(std::string_view tzid) {
    if (tzid.starts_with(kBuiltinPrefix)) tzid.remove_prefix(kBuiltinPrefix.size());
    return std::string(tzid);
}

std::string ReadSystemZoneName() {
    // An empty TZ counts as unset. The leading colon that POSIX allows is skipped, so
    // ":Europe/Paris" gives "Europe/Paris".
    if (const char* tz = std::getenv("TZ"); tz && *tz) return StripPrefix(*tz == ':' ? tz + 1 : tz);
    std::ifstream file("/etc/timezone");
    std::string name;
    if (file >> name && !name.empty()) return name;
    std::error_code error;
    // Passing an error code keeps this from throwing when the path is missing or is a plain file
    // instead of a link.
    const std::filesystem::path target = std::filesystem::read_symlink("/etc/localtime", error);
    const std::string text = target.string();
    // The zone's name is what follows "zoneinfo/", 9 characters long:
    // "/usr/share/zoneinfo/Europe/Paris" gives "Europe/Paris".
    if (const std::size_t at = text.find("zoneinfo/"); !error && at != std::string::npos)
        return text.substr(at + 9);
    return "UTC";
}

icaltimezone* WindowsZone(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString olson;
    // ICU reports an unknown name by leaving the result empty rather than by an error status, so
    // both are tested below.
    icu::TimeZone::getIDForWindowsID(icu::UnicodeString::fromUTF8(name), nullptr, olson, status);
    if (U_FAILURE(status) || olson.isEmpty()) return nullptr;
    std::string text;
    olson.toUTF8String(text);
    return icaltimezone_get_builtin_timezone(text.c_str());
}

struct ParserFree {
    void operator()(icalparser* parser) const { icalparser_free(parser); }
};

// The word must be given in capitals; clearing bit 0x20 of the line's letters makes "begin:" match
// "BEGIN". The colon must follow directly, so a longer name that merely starts with the word does
// not match.
bool StartsWithWord(std::string_view line, std::string_view word) {
    if (line.size() <= word.size() || line[word.size()] != ':') return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if ((line[i] & ~0x20) != word[i]) return false;
    return true;
}

// An extension property (X-NAME) that nothing reads from libical's
// components: all but Outlook's busy status and libical's own (X-LIC-, the
// location of a zone and the errors that make a file read-only).
bool IsUnreadExtension(std::string_view line) {
    if (line.size() < 2 || (line[0] & ~0x20) != 'X' || line[1] != '-') return false;
    const std::string_view name = line.substr(0, line.find_first_of(";:"));
    const auto named = [&](std::string_view word, bool prefix) {
        if (prefix ? name.size() < word.size() : name.size() != word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if ((name[i] & ~0x20) != (word[i] & ~0x20)) return false;
        return true;
    };
    return !named(kBusyStatusName, false) && !named("X-LIC-", true);
}

// The standard properties that the store (or libical, for a zone) reads
// from the components: of a single one the first, of a list its items.
struct ReadProperty {
    std::string_view name;
    bool list;
};
constexpr ReadProperty kReadProperties[] = {
    {"UID", false},     {"SUMMARY", false},        {"LOCATION", false},      {"DESCRIPTION", false},
    {"DTSTART", false}, {"DTEND", false},          {"DURATION", false},      {"STATUS", false},
    {"CLASS", false},   {"TRANSP", false},         {"RECURRENCE-ID", false}, {"TRIGGER", false},
    {"ACTION", false},  {"TZID", false},           {"TZOFFSETFROM", false},  {"TZOFFSETTO", false},
    {"TZNAME", false},  {"X-LIC-LOCATION", false}, {"CATEGORIES", true},     {"RRULE", true},
    {"RDATE", true},    {"EXDATE", true},          {kBusyStatusName, true},
};
constexpr std::size_t kReadPropertyCount = std::size(kReadProperties);

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == y;
           });
}

// What of a text's repeated properties the parser hands to libical, which
// keeps hundreds of bytes for a line: of a single property the first in
// each component, of a list the first kMaxListItems in each component, of
// the properties nothing reads (kept only so that libical checks them) the
// first kMaxUnreadLines of the text. The rest stays in the text, which
// every write keeps.
class Repeats {
public:
    void begin() { counts_.emplace_back(); }
    void end() {
        if (!counts_.empty()) counts_.pop_back();
    }
    bool keep(std::string_view line) {
        const std::string_view name = line.substr(0, line.find_first_of(";:"));
        for (std::size_t read = 0; read < kReadPropertyCount; ++read) {
            if (!SameName(name, kReadProperties[read].name)) continue;
            if (counts_.empty()) return true;
            const std::uint32_t seen = counts_.back()[read]++;
            if (!kReadProperties[read].list) return seen == 0;
            if (seen == kMaxListItems)
                ReportReadingProblem(
                    "a component lists " + std::string(kReadProperties[read].name) + " more than " +
                    std::to_string(kMaxListItems) + " times; only the first are read");
            return seen < kMaxListItems;
        }
        return unread_++ < kMaxUnreadLines;
    }

private:
    std::vector<std::array<std::uint32_t, kReadPropertyCount>> counts_;  // per open component
    std::size_t unread_ = 0;
};

// The observances of a zone repeat at most yearly, as every real zone's do.
bool RepeatsAtMostYearly(icalcomponent* zone) {
    for (icalcomponent* part = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT); part;
         part = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT))
        for (icalproperty* rule = icalcomponent_get_first_property(part, ICAL_RRULE_PROPERTY); rule;
             rule = icalcomponent_get_next_property(part, ICAL_RRULE_PROPERTY))
            if (icalproperty_get_rrule(rule).freq != ICAL_YEARLY_RECURRENCE) return false;
    return true;
}

// The offset the zone's latest-starting observance changes to.
int LatestOffset(icalcomponent* zone) {
    int offset = 0;
    icaltimetype latest = icaltime_null_time();
    for (icalcomponent* part = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT); part;
         part = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT)) {
        icalproperty* to = icalcomponent_get_first_property(part, ICAL_TZOFFSETTO_PROPERTY);
        icalproperty* since = icalcomponent_get_first_property(part, ICAL_DTSTART_PROPERTY);
        if (!to) continue;
        const icaltimetype start = since ? icalproperty_get_dtstart(since) : icaltime_null_time();
        // The first usable observance is taken whatever its start, and on equal starts the later
        // one in the file wins. A zone with no TZOFFSETTO at all leaves the offset at 0.
        if (icaltime_is_null_time(latest) || icaltime_compare(start, latest) >= 0) {
            latest = start;
            offset = icalproperty_get_tzoffsetto(to);
        }
    }
    return offset;
}

struct ZoneFree {
    // The 1 frees the zone structure itself as well as what it holds, including the component set
    // in FixedZone.
    void operator()(icaltimezone* zone) const { icaltimezone_free(zone, 1); }
};

// A zone of one fixed offset under that TZID; kept until the process ends,
// as the series that use it may live as long.
icaltimezone* FixedZone(const std::string& tzid, int offset) {
    // Keyed by the offset too, because two files may give the same TZID different offsets.
    static std::map<std::pair<std::string, int>, std::unique_ptr<icaltimezone, ZoneFree>> made;
    if (const auto found = made.find({tzid, offset}); found != made.end())
        return found->second.get();
    // Builds a VTIMEZONE with a single observance whose offsets from and to are equal, so the zone
    // never changes. Its start in 1601 puts later times inside it.
    icalcomponent* component = icalcomponent_new(ICAL_VTIMEZONE_COMPONENT);
    icalcomponent_add_property(component, icalproperty_new_tzid(tzid.c_str()));
    icalcomponent* standard = icalcomponent_new(ICAL_XSTANDARD_COMPONENT);
    icalcomponent_add_property(standard,
                               icalproperty_new_dtstart(icaltime_from_string("16010101T000000")));
    icalcomponent_add_property(standard, icalproperty_new_tzoffsetfrom(offset));
    icalcomponent_add_property(standard, icalproperty_new_tzoffsetto(offset));
    icalcomponent_add_component(component, standard);
    icaltimezone* zone = icaltimezone_new();
    // The zone owns the component from here on, so only the zone is stored and freed.
    icaltimezone_set_component(zone, component);
    made.emplace(std::pair{tzid, offset}, std::unique_ptr<icaltimezone, ZoneFree>(zone));
    return zone;
}

}  // namespace

// libical builds some global state on first use, from whichever thread
// comes first and without a lock of its own: the table of built-in zones
// (which the parser's UTC times reach, through icaltimezone_get_utc_timezone,
// while another thread looks zones up in it), the zoneinfo directory, a
// zone's data and the first year its offsets are expanded to. All of it is
// built here once, under the libical lock, before any call into libical.
// The first time of day it asks initialises the C library's zone state,
// best on the thread that starts the readers.
void BuildLibicalGlobals() {
    static const bool built = [] {
        std::lock_guard guard(gLibicalLock);
        icaltimezone_get_builtin_timezones();
        icaltzutil_get_zone_directory();
        icaltimetype now = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
        icaltimezone* local = SystemZone();
        icaltimezone_get_component(local);
        now = icaltime_convert_to_zone(now, local);
        return !icaltime_is_null_time(now);
    }();
    (void)built;
}

IcalComponent ParseIcalText(std::string_view text, std::string* problem) {
    BuildLibicalGlobals();
    std::unique_ptr<icalparser, ParserFree> parser(icalparser_new());
    std::vector<icalcomponent*> roots;
    std::string line;
    int depth = 0;
    Repeats repeats;
    auto fail = [&](const std::string& why) {
        for (icalcomponent* root : roots) icalcomponent_free(root);
        if (problem) *problem = why;
        return IcalComponent();
    };
    std::size_t at = 0;
    while (at < text.size()) {
        // One content line: physical lines joined where the next one starts
        // with a blank.
        line.clear();
        for (;;) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            std::string_view physical = text.substr(at, end - at);
            if (physical.ends_with('\r')) physical.remove_suffix(1);
            line += physical;
            at = std::min(end + 1, text.size());
            if (line.size() > kMaxContentLine) return fail("a content line is longer than 1 MiB");
            if (at >= text.size() || (text[at] != ' ' && text[at] != '\t')) break;
            ++at;
        }
        if (line.empty() || IsUnreadExtension(line)) continue;
        if (StartsWithWord(line, "BEGIN")) {
            if (++depth > kMaxNesting)
                return fail("its components nest more than " + std::to_string(kMaxNesting) +
                            " deep");
            repeats.begin();
        } else if (StartsWithWord(line, "END")) {
            if (--depth < 0) return fail("an END line comes before its BEGIN");
            repeats.end();
        } else if (!repeats.keep(line)) {
            continue;
        }
        if (icalcomponent* root = icalparser_add_line(parser.get(), line.data()))
            roots.push_back(root);
    }
    // A component left open at the end is dropped with the parser, as
    // libical's own reader drops it.
    if (roots.empty()) {
        if (problem) *problem = "it holds no calendar";
        return {};
    }
    if (roots.size() == 1) return IcalComponent(roots.front());
    IcalComponent all(icalcomponent_new(ICAL_XROOT_COMPONENT));
    for (icalcomponent* root : roots) icalcomponent_add_component(all.get(), root);
    return all;
}

void ReportFileProblem(const std::string& path, const std::string& problem) {
    static std::mutex lock;
    static std::set<std::pair<std::string, std::string>> reported;
    std::lock_guard guard(lock);
    // The pair is the key: a repeated problem stays silent, but a different one in the same file
    // is still printed.
    if (reported.emplace(path, problem).second)
        std::fprintf(stderr, "pellucan: %s: %s\n", path.c_str(), problem.c_str());
}

namespace {
thread_local std::string fileBeingRead;
}  // namespace

ReadingFile::ReadingFile(const std::string& path) { fileBeingRead = path; }
// Clears the name rather than restoring an earlier one, so a thread should have only one
// ReadingFile alive at a time.
ReadingFile::~ReadingFile() { fileBeingRead.clear(); }

void ReportReadingProblem(const std::string& problem) {
    if (!fileBeingRead.empty()) ReportFileProblem(fileBeingRead, problem);
}

icaltimezone* FileZone(icalcomponent* calendar, const char* tzid) {
    icaltimezone* own = calendar && tzid ? icalcomponent_get_timezone(calendar, tzid) : nullptr;
    if (!own) return nullptr;
    icalcomponent* component = icaltimezone_get_component(own);
    if (RepeatsAtMostYearly(component)) return own;
    const int offset = LatestOffset(component);
    char text[16];
    std::snprintf(text, sizeof text, "%+03d:%02d", offset / 3600, std::abs(offset) / 60 % 60);
    ReportReadingProblem(std::string("its time zone \"") + tzid +
                         "\" changes more often than yearly; its offset " + text +
                         " is used throughout");
    return FixedZone(tzid, offset);
}

// Copies the text before freeing libical's buffer; null becomes an empty string.
std::string TakeIcalString(char* text) {
    std::string result = text ? text : "";
    icalmemory_free_buffer(text);
    return result;
}

std::unique_lock<std::mutex> LockLibical() {
    BuildLibicalGlobals();
    return std::unique_lock(gLibicalLock);
}

const std::string& SystemZoneName() {
    // Read once per process, so a later change of TZ or of the system's files goes unnoticed.
    static const std::string name = ReadSystemZoneName();
    return name;
}

icaltimezone* SystemZone() {
    // Loaded with libical's globals, under the libical lock.
    static icaltimezone* const zone = ZoneNamed(SystemZoneName());
    // An unknown zone name falls back to UTC, so callers never get null.
    return zone ? zone : icaltimezone_get_utc_timezone();
}

icaltimezone* ZoneNamed(std::string_view tzid) {
    const std::string name = StripPrefix(tzid);
    // These names share libical's one UTC object, which OlsonName recognises by its pointer.
    if (name == "UTC" || name == "Etc/UTC" || name == "GMT") return icaltimezone_get_utc_timezone();
    // libical's zone list never shrinks, so the pointers stay valid.
    static std::map<std::string, icaltimezone*, std::less<>> known;
    if (const auto found = known.find(name); found != known.end()) return found->second;
    icaltimezone* zone = icaltimezone_get_builtin_timezone(name.c_str());
    if (!zone) zone = WindowsZone(name);
    // A failed lookup is stored as null too, so an unknown name is not searched for again.
    known.emplace(name, zone);
    return zone;
}

std::string OlsonName(icaltimezone* zone) {
    if (zone == icaltimezone_get_utc_timezone()) return "UTC";
    // The location is preferred as it carries no prefix; the TZID, stripped of it, stands in when
    // the location is missing.
    const char* location = icaltimezone_get_location(zone);
    if (location && *location) return location;
    const char* tzid = icaltimezone_get_tzid(zone);
    return StripPrefix(tzid ? tzid : "");
}

icaltimezone* ZoneOf(icalproperty* property, icalcomponent* calendar) {
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    const char* tzid = parameter ? icalparameter_get_tzid(parameter) : nullptr;
    if (!tzid || !*tzid) return nullptr;
    // A known name wins even if the calendar defines a zone of the same TZID.
    if (icaltimezone* zone = ZoneNamed(tzid)) return zone;
    return FileZone(calendar, tzid);
}

namespace {

bool IsUtc(icaltimezone* zone) { return !zone || zone == icaltimezone_get_utc_timezone(); }

icaltimetype IcalTimeOf(LocalSeconds time) {
    const CivilTime civil = ToCivil(time);
    icaltimetype result = icaltime_null_time();
    result.year = civil.year;
    result.month = civil.month;
    result.day = civil.day;
    result.hour = civil.hour;
    result.minute = civil.minute;
    result.second = civil.second;
    return result;
}

// libical expands a zone's changes up to the year 2582 only, and asked for a
// later time expands them all again on every call (a second and more in a
// far year). A time from 2500 on is read as the time 400 years earlier, as
// often as needed: the calendar repeats every 400 years, weekdays included,
// and a zone's offsets that far on repeat its last yearly rules.
LocalSeconds InLibicalsYears(LocalSeconds time) {
    constexpr LocalSeconds kCycle = 146'097 * kSecondsPerDay;
    static const LocalSeconds kFoldedFrom = FromCivil({2500, 1, 1, 0, 0, 0});
    if (time < kFoldedFrom) return time;
    return time - ((time - kFoldedFrom) / kCycle + 1) * kCycle;
}

// The offset from UTC that `zone` has at an instant.
LocalSeconds OffsetAt(icaltimezone* zone, LocalSeconds instant) {
    if (IsUtc(zone)) return 0;
    icaltimetype time = IcalTimeOf(InLibicalsYears(instant));
    time.zone = icaltimezone_get_utc_timezone();
    return icaltimezone_get_utc_offset_of_utc_time(zone, &time, nullptr);
}

// libical's offset for a wall-clock time, which it finds faster than that
// of an instant, but reads its own way in a gap or an overlap.
LocalSeconds WallOffset(icaltimezone* zone, LocalSeconds wall) {
    icaltimetype time = IcalTimeOf(InLibicalsYears(wall));
    return icaltimezone_get_utc_offset(zone, &time, nullptr);
}

}  // namespace

LocalSeconds InstantOfWall(LocalSeconds wall, icaltimezone* zone) {
    if (IsUtc(zone)) return wall;
    // Far from any change of the zone's offset, libical's reading is sound.
    const LocalSeconds at = WallOffset(zone, wall);
    if (WallOffset(zone, wall - kSecondsPerDay) == at &&
        WallOffset(zone, wall + kSecondsPerDay) == at)
        return wall - at;
    // The offsets a day before and after; a zone changes at most once between.
    const LocalSeconds before = OffsetAt(zone, wall - kSecondsPerDay);
    const LocalSeconds after = OffsetAt(zone, wall + kSecondsPerDay);
    std::optional<LocalSeconds> earliest;
    for (const LocalSeconds offset : {before, after})
        if (OffsetAt(zone, wall - offset) == offset && (!earliest || wall - offset < *earliest))
            earliest = wall - offset;
    return earliest.value_or(wall - before);
}

LocalSeconds WallOfInstant(LocalSeconds instant, icaltimezone* zone) {
    return instant + OffsetAt(zone, instant);
}

LocalSeconds ToLocal(icaltimetype time, icaltimezone* zone) {
    if (icaltime_is_null_time(time)) return kNoDate;
    const LocalSeconds wall =
        FromCivil({time.year, time.month, time.day, time.is_date ? 0 : time.hour,
                   time.is_date ? 0 : time.minute, time.is_date ? 0 : time.second});
    if (time.is_date || (!icaltime_is_utc(time) && !zone)) return wall;
    return WallOfInstant(InstantOfWall(wall, icaltime_is_utc(time) ? nullptr : zone), SystemZone());
}

icaltimetype FromLocal(LocalSeconds time, icaltimezone* zone) {
    if (!zone) return IcalTimeOf(time);
    // Through the offsets ToLocal reads with, so that a time written reads
    // back as the same instant, in any year.
    icaltimetype result = IcalTimeOf(WallOfInstant(InstantOfWall(time, SystemZone()), zone));
    result.zone = zone;
    return result;
}

icaltimetype DateFromLocal(LocalSeconds time) {
    // Rounds down to the day's midnight and passes no zone, so the date cannot shift before it is
    // marked as one.
    icaltimetype result = FromLocal(DayOf(time) * kSecondsPerDay, nullptr);
    result.is_date = 1;
    return result;
}

}  // namespace device::pim
