#include "platform/pim/invitation.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/base/text.h"
#include "platform/pim/ical.h"

namespace device::pim {
namespace {

// What an organiser's update replaces; every other line is the user's or
// another program's and stays.
constexpr std::string_view kOrganiserOwned[] = {
    "DTSTART",  "DTEND",       "DURATION",  "RRULE",    "RDATE",    "EXDATE",  "EXRULE", "SUMMARY",
    "LOCATION", "DESCRIPTION", "ORGANIZER", "ATTENDEE", "SEQUENCE", "DTSTAMP", "STATUS",
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
}

std::string WithoutScheme(std::string_view address) {
    std::string lower(address.substr(0, 7));
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return std::string(lower == "mailto:" ? address.substr(7) : address);
}

std::string Parameter(icalproperty* property, const char* name) {
    return TakeIcalString(icalproperty_get_parameter_as_string_r(property, name));
}

// One ATTENDEE (or ORGANIZER) line read. Needs the libical lock.
std::optional<Answer> AttendeeOf(const std::string& unfolded) {
    IcalProperty property(icalproperty_new_from_string(unfolded.c_str()));
    if (!property) return std::nullopt;
    const bool organizer = icalproperty_isa(property.get()) == ICAL_ORGANIZER_PROPERTY;
    const char* address = organizer ? icalproperty_get_organizer(property.get())
                                    : icalproperty_get_attendee(property.get());
    if (!address) return std::nullopt;
    Answer answer{address, Parameter(property.get(), "PARTSTAT"), {}};
    if (answer.partstat.empty() && !organizer) answer.partstat = "NEEDS-ACTION";
    const std::string name = Parameter(property.get(), "CN");
    answer.name = FromUtf8(name.empty() ? WithoutScheme(address) : name);
    return answer;
}

// The ATTENDEE line with another PARTSTAT (and, for a reply, without RSVP).
std::string WithPartstat(const std::string& unfolded, const std::string& partstat, bool reply) {
    auto libical = LockLibical();
    IcalProperty property(icalproperty_new_from_string(unfolded.c_str()));
    if (!property) return {};
    icalproperty_set_parameter_from_string(property.get(), "PARTSTAT", partstat.c_str());
    if (reply) icalproperty_remove_parameter_by_name(property.get(), "RSVP");
    return TakeIcalString(icalproperty_as_ical_string_r(property.get()));
}

// Sets the PARTSTAT of the answering attendees in the event; false when
// none of them is one of its attendees.
bool SetAnswers(CalendarText& file, std::size_t event, const std::vector<Answer>& answers) {
    const std::vector<std::string> raw = file.propertyLines(event, "ATTENDEE");
    const std::vector<std::string> unfolded = file.unfoldedLines(event, "ATTENDEE");
    std::string lines;
    bool matched = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        std::optional<Answer> attendee;
        {
            auto libical = LockLibical();
            attendee = AttendeeOf(unfolded[i]);
        }
        const auto answer = std::find_if(answers.begin(), answers.end(), [&](const Answer& one) {
            return attendee && AddressKey(one.address) == AddressKey(attendee->address);
        });
        if (answer == answers.end() || answer->partstat == attendee->partstat) {
            lines += raw[i];
            matched = matched || answer != answers.end();
            continue;
        }
        const std::string changed = WithPartstat(unfolded[i], answer->partstat, false);
        lines += changed.empty() ? raw[i] : changed;
        matched = true;
    }
    if (matched) file.setProperty(event, "ATTENDEE", lines);
    return matched;
}

// A changed occurrence made from the series' event (keeping the user's
// alarms and categories), for an update of an occurrence the file has not
// changed yet.
std::optional<std::size_t> AddOccurrence(CalendarText& file, const std::string& uid,
                                         const std::string& recurrenceIdLines,
                                         LocalSeconds originalStart) {
    const std::optional<std::size_t> master = file.master(uid);
    if (!master) return std::nullopt;
    std::string copy = file.eventWithout(*master, {"RRULE", "RDATE", "EXDATE", "EXRULE"});
    copy.insert(copy.find('\n') + 1, recurrenceIdLines);
    file.insertEventAfter(*master, copy);
    return file.changedOccurrence(uid, originalStart);
}

}  // namespace

ItipMethod MethodOf(const CalendarText& calendar) {
    const std::string method = calendar.calendarValue("METHOD");
    if (method == "REQUEST") return ItipMethod::kRequest;
    if (method == "REPLY") return ItipMethod::kReply;
    if (method == "CANCEL") return ItipMethod::kCancel;
    if (method == "COUNTER" || method == "REFRESH" || method == "DECLINECOUNTER")
        return ItipMethod::kOrganizerOnly;
    return ItipMethod::kPublish;
}

EventVersion VersionOf(const CalendarText& calendar, std::size_t event) {
    const std::string sequence = calendar.upperValue(event, "SEQUENCE");
    EventVersion version{0, calendar.upperValue(event, "DTSTAMP")};
    std::from_chars(sequence.data(), sequence.data() + sequence.size(), version.sequence);
    return version;
}

bool IsNewer(const EventVersion& incoming, const EventVersion& stored) {
    if (incoming.sequence != stored.sequence) return incoming.sequence > stored.sequence;
    return incoming.stamp > stored.stamp;
}

std::optional<std::size_t> EventFor(const CalendarText& file, const std::string& uid,
                                    std::optional<LocalSeconds> occurrence) {
    if (occurrence)
        if (auto changed = file.changedOccurrence(uid, *occurrence)) return changed;
    return file.master(uid);
}

std::string AddressKey(std::string_view address) {
    std::string key = WithoutScheme(address);
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const auto space = [](unsigned char ch) { return std::isspace(ch) != 0; };
    key.erase(key.begin(), std::find_if_not(key.begin(), key.end(), space));
    key.erase(std::find_if_not(key.rbegin(), key.rend(), space).base(), key.end());
    return key;
}

std::string UpdatedText(const std::string& stored, const std::string& uid,
                        const std::string& incomingText,
                        const std::vector<std::string>& ownAddresses) {
    CalendarText file(stored);
    const CalendarText incoming(incomingText);
    for (const auto& [tzid, block] : incoming.timeZoneBlocks())
        if (!file.hasTimeZone(tzid)) file.insertTimeZone(block);
    for (std::size_t event = 0; event < incoming.eventCount(); ++event) {
        if (incoming.uid(event) != uid) continue;
        const std::optional<LocalSeconds> id = incoming.recurrenceId(event);
        std::optional<std::size_t> target =
            id ? file.changedOccurrence(uid, *id) : file.master(uid);
        if (!target && id)
            target = AddOccurrence(file, uid,
                                   Joined(incoming.propertyLines(event, "RECURRENCE-ID")), *id);
        if (!target) continue;
        const std::optional<Answer> own = OwnAnswer(file, *target, ownAddresses);
        for (std::string_view name : kOrganiserOwned)
            file.setProperty(*target, name, Joined(incoming.propertyLines(event, name)));
        if (own) SetAnswers(file, *target, {*own});
    }
    return file.text();
}

std::vector<Answer> AnswersOf(const CalendarText& calendar, std::size_t event) {
    std::vector<Answer> answers;
    const std::vector<std::string> lines = calendar.unfoldedLines(event, "ATTENDEE");
    auto libical = LockLibical();
    for (const std::string& line : lines)
        if (std::optional<Answer> answer = AttendeeOf(line)) answers.push_back(std::move(*answer));
    return answers;
}

std::optional<Answer> OrganizerOf(const CalendarText& calendar, std::size_t event) {
    const std::vector<std::string> lines = calendar.unfoldedLines(event, "ORGANIZER");
    if (lines.empty()) return std::nullopt;
    auto libical = LockLibical();
    return AttendeeOf(lines.front());
}

bool OrganisedByOther(const CalendarText& calendar, std::size_t event,
                      const std::vector<std::string>& ownAddresses) {
    const std::optional<Answer> organizer = OrganizerOf(calendar, event);
    if (!organizer || calendar.unfoldedLines(event, "ATTENDEE").empty()) return false;
    const std::string key = AddressKey(organizer->address);
    return std::none_of(ownAddresses.begin(), ownAddresses.end(),
                        [&](const std::string& own) { return AddressKey(own) == key; });
}

std::optional<Answer> OwnAnswer(const CalendarText& calendar, std::size_t event,
                                const std::vector<std::string>& ownAddresses) {
    for (Answer& answer : AnswersOf(calendar, event))
        for (const std::string& own : ownAddresses)
            if (!AddressKey(own).empty() && AddressKey(own) == AddressKey(answer.address))
                return std::move(answer);
    return std::nullopt;
}

std::optional<std::string> WithAnswers(const std::string& stored, std::size_t event,
                                       const std::vector<Answer>& answers) {
    CalendarText file(stored);
    if (!SetAnswers(file, event, answers)) return std::nullopt;
    return file.text();
}

std::string ReplyText(const std::string& stored, std::size_t event, const Answer& answer,
                      const std::string& nowUtc) {
    const CalendarText file(stored);
    std::string text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hollowmere//Pellucan//EN\r\nMETHOD:REPLY\r\n";
    for (const auto& [tzid, block] : file.timeZoneBlocks()) text += block;
    text += "BEGIN:VEVENT\r\n";
    for (std::string_view name : {"UID", "ORGANIZER", "SEQUENCE", "RECURRENCE-ID", "DTSTART",
                                  "DTEND", "DURATION", "SUMMARY"})
        text += Joined(file.propertyLines(event, name));
    text += "DTSTAMP:" + nowUtc + "\r\n";
    const std::vector<std::string> attendees = file.unfoldedLines(event, "ATTENDEE");
    for (const std::string& line : attendees) {
        std::optional<Answer> attendee;
        {
            auto libical = LockLibical();
            attendee = AttendeeOf(line);
        }
        if (attendee && AddressKey(attendee->address) == AddressKey(answer.address))
            text += WithPartstat(line, answer.partstat, true);
    }
    return text + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

}  // namespace device::pim
