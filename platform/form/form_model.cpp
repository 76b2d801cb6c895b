/*
 * Builds a snapshot of an appointment for its form and derives new content from it as the user
 * edits. ReadFormSource fills one FormSource in stages, from the item's own state, then its store,
 * then the stored series and finally the calendar text, and returns what it has when a stage
 * yields nothing. The text helpers above it supply the zone, the attendee names and the
 * invitation. The editing functions take content and return a changed copy or a verdict, touching
 * no store. OccursOf and WithOccurs lean on each other: a preset is recognised by building it
 * afresh and comparing.
 */
#include "platform/form/form_model.h"

#include <cctype>

#include "platform/base/text.h"
#include "platform/form/form_pattern.h"
#include "platform/pim/calendar_file.h"
#include "platform/pim/com_objects.h"
#include "platform/pim/own_addresses.h"

namespace device::pim {
namespace {

// Content lines of a text with their folds undone.
std::vector<std::string> Unfolded(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A leading space or tab marks a continuation, and just that one character is dropped:
        // "ATTEN" followed by " DEE:x" gives "ATTENDEE:x". On the very first line there is nothing
        // to join, so it is kept as it stands.
        if (!lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t'))
            lines.back() += line.substr(1);
        else
            lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

// Ignores case on the line's side only, so the prefix must be passed in capitals. The size test
// comes first because std::equal would otherwise read past a shorter line.
bool StartsWith(const std::string& line, std::string_view prefix) {
    return line.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), line.begin(), [](char wanted, char seen) {
               return std::toupper(static_cast<unsigned char>(seen)) == wanted;
           });
}

// An attendee's common name, else the address without "mailto:".
std::u16string AttendeeName(const std::string& line) {
    // The value starts at the first colon outside quotes; a quoted parameter may hold colons
    // itself, as in SENT-BY="mailto:a@b".
    std::size_t colon = std::string::npos;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size() && colon == std::string::npos; ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) colon = i;
    }
    if (colon == std::string::npos) return {};
    const std::string parameters = line.substr(0, colon);
    std::size_t cn = 0;
    while ((cn = parameters.find(';', cn)) != std::string::npos) {
        // Steps past the semicolon, both to test the parameter's name and so that the next search
        // moves on.
        ++cn;
        if (!StartsWith(parameters.substr(cn), "CN=")) continue;
        std::string name = parameters.substr(cn + 3);
        if (!name.empty() && name[0] == '"') {
            const std::size_t close = name.find('"', 1);
            // The name starts at index 1, so its length is close - 1: in "Doe, Jo" the closing
            // quote is at 8 and 7 characters are taken. Without a closing quote the rest is taken.
            name = name.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        } else {
            name = name.substr(0, name.find(';'));
        }
        // An empty CN does not end the search; the address is used if no other parameter gives a
        // name.
        if (!name.empty()) return FromUtf8(name);
    }
    std::string address = line.substr(colon + 1);
    if (StartsWith(address, "MAILTO:")) address = address.substr(7);
    return FromUtf8(address);
}

// The attendees of the series' own event (not of its changed occurrences).
std::vector<std::u16string> AttendeesOf(const std::string& text) {
    std::vector<std::u16string> master, event;
    int depth = 0;
    bool changed = false;
    for (const std::string& line : Unfolded(text)) {
        if (StartsWith(line, "BEGIN:")) {
            if (line.substr(6) == "VEVENT") event.clear(), changed = false;
            ++depth;
        } else if (StartsWith(line, "END:")) {
            --depth;
            // Decided only at the event's end, since RECURRENCE-ID may follow the ATTENDEE lines.
            // The first unchanged event that has attendees wins.
            if (line.substr(4) == "VEVENT" && !changed && master.empty()) master = event;
        } else if (StartsWith(line, "RECURRENCE-ID")) {
            changed = true;
        } else if (StartsWith(line, "ATTENDEE") && (line[8] == ';' || line[8] == ':')) {
            if (std::u16string name = AttendeeName(line); !name.empty()) event.push_back(name);
        }
    }
    return master;
}

// A local time on the clock of another zone.
LocalSeconds OnZoneClock(LocalSeconds time, icaltimezone* zone) {
    // The result holds the other zone's wall clock reading, so it must not be compared with times
    // local to the system.
    const icaltimetype there = FromLocal(time, zone);
    return FromCivil({there.year, there.month, there.day, there.hour, there.minute, there.second});
}

// Leaves the zone fields at their defaults when the event names no zone, names the system's, or
// names one that can't be found. It reads source.content.fields, which must be filled before.
void ReadTimeZone(FormSource& source, const std::string& text, const std::string& uid) {
    const TimeForm form = StartFormOf(text, uid);
    if (form.tzid.empty() || form.tzid == SystemTimeForm(false).tzid) return;
    // Held until return, covering the zone lookup and both conversions.
    auto libical = LockLibical();
    // A zone that came with the form is preferred to a lookup by name; form owns it and outlives
    // its use here.
    icaltimezone* zone = form.fileZone ? form.fileZone.get() : ZoneNamed(form.tzid);
    if (!zone) return;
    source.timeZone = form.tzid;
    source.zoneStart = OnZoneClock(source.content.fields.start, zone);
    source.zoneEnd = OnZoneClock(source.content.fields.end, zone);
}

// The invitation the event is, unless the user organised it.
std::optional<InvitationSource> ReadInvitation(const std::string& text, const std::string& uid,
                                               std::optional<LocalSeconds> occurrence) {
    const CalendarText file(text);
    // An occurrence without its own changed event is answered through the series, so the lookup
    // and the result both drop it.
    if (occurrence && !file.changedOccurrence(uid, *occurrence)) occurrence.reset();
    const std::optional<std::size_t> event = EventFor(file, uid, occurrence);
    if (!event) return std::nullopt;
    const std::vector<std::string> own = OwnAddresses();
    if (!OrganisedByOther(file, *event, own)) return std::nullopt;
    std::optional<Answer> organizer = OrganizerOf(file, *event);
    std::vector<Answer> attendees = AnswersOf(file, *event);
    if (!organizer || attendees.empty()) return std::nullopt;
    return InvitationSource{std::move(*organizer), OwnAnswer(file, *event, own),
                            std::move(attendees), occurrence};
}

}  // namespace

FormSource ReadFormSource(IAppointment* item) {
    FormSource source;
    source.item = item;
    const std::optional<AppointmentState> state = StateOfItem(item);
    if (!state) return source;
    source.store = StoreOfItem(item);
    source.oid = state->oid;
    source.created = state->created;
    source.occurrence = state->occurrence;
    source.originalStart = state->originalStart;
    source.content.fields = state->fields;
    // The pattern is dereferenced on the next line, so its presence is part of this test. A
    // pending clear overrides whatever pattern the state still carries.
    source.content.recurring =
        !state->clearPattern && state->pattern && (state->recurring || state->patternChanged);
    if (source.content.recurring) source.content.pattern = *state->pattern;
    // A fallback for the early returns below; the stored master replaces it once the series is
    // read.
    source.series = state->fields;
    if (!source.store) return source;
    source.calendars = *source.store->calendars();
    source.content.calendar = CalendarOfItem(source.store, item).value_or("");
    if (source.oid == 0) return source;
    const std::shared_ptr<const Series> read = source.store->readSeries(source.oid);
    if (!read) return source;
    source.read = read;
    const Series& series = *read;
    source.readOnly = !source.store->writable(series);
    source.series = series.master;
    source.exceptions = series.overrides.size() + series.deleted.size();
    source.changedOccurrence = source.occurrence && series.overrideAt(source.originalStart);
    if (const std::optional<std::string> text = source.store->fileText(source.oid)) {
        ReadTimeZone(source, *text, series.uid);
        source.attendees = AttendeesOf(*text);
        // The occurrence is identified by its original start, which stays valid when the user has
        // moved it.
        source.invitation =
            ReadInvitation(*text, series.uid,
                           source.occurrence ? std::optional(source.originalStart) : std::nullopt);
    }
    return source;
}

const Calendar* CalendarNamed(const FormSource& source, const std::string& folder) {
    return FindCalendar(source.calendars, folder);
}

Occurs OccursOf(const FormContent& content) {
    if (!content.recurring) return Occurs::Once;
    // WithOccurs carries the current end over, so a repetition that stops after 10 times can still
    // match a preset.
    for (Occurs preset : {Occurs::Weekly, Occurs::Monthly, Occurs::Yearly, Occurs::Weekdays})
        if (SameRepetition(WithOccurs(content, preset).pattern, content.pattern)) return preset;
    return Occurs::Custom;
}

FormContent WithOccurs(FormContent content, Occurs occurs) {
    if (occurs == Occurs::Custom) return content;
    if (occurs == Occurs::Once) {
        // The pattern stays behind but no longer counts; choosing a preset afterwards starts
        // without its end.
        content.recurring = false;
        return content;
    }
    const CivilTime start = ToCivil(content.fields.start);
    Pattern pattern;
    // A preset keeps the end the repetition has.
    if (content.recurring) {
        pattern.occurrences = content.pattern.occurrences;
        pattern.endDate = content.pattern.endDate;
    }
    switch (occurs) {
        case Occurs::Weekly:
            pattern.type = olRecursWeekly;
            // Outlook's day masks run from olSunday = 1, so a weekday counted from Sunday as 0
            // gives the right bit: Wednesday, 3, gives 8.
            pattern.dayOfWeekMask = 1 << WeekdayOf(content.fields.start);
            break;
        case Occurs::Weekdays:
            pattern.type = olRecursWeekly;
            pattern.dayOfWeekMask = kWeekdaysMask;
            break;
        case Occurs::Monthly:
            pattern.type = olRecursMonthly;
            pattern.dayOfMonth = start.day;
            break;
        // Only Yearly arrives here, as Once and Custom have returned above.
        default:
            pattern.type = olRecursYearly;
            pattern.dayOfMonth = start.day;
            pattern.monthOfYear = start.month;
            break;
    }
    content.recurring = true;
    content.pattern = pattern;
    return content;
}

FormContent WithStart(FormContent content, LocalSeconds start, bool followPreset) {
    // Must be taken before the start moves: a Tuesday repetition is no longer the Weekly preset
    // once the start is a Wednesday.
    const Occurs occurs = OccursOf(content);
    Fields& fields = content.fields;
    // Uses the old start, so it precedes the next assignment: 9:00 to 10:30 moved to 14:00 ends at
    // 15:30.
    fields.end = start + (fields.end - fields.start);
    fields.start = start;
    return followPreset ? WithOccurs(std::move(content), occurs) : content;
}

std::optional<FormProblem> CheckForm(const FormContent& content) {
    const Fields& fields = content.fields;
    // An all-day end is exclusive: one day on the 5th ends at midnight of the 6th, so an end equal
    // to the start already means a last day before the first. A timed item may have zero length,
    // hence the looser test below.
    if (fields.allDay && fields.end <= fields.start)
        return FormProblem{kTimesField, u"Ends: the end date is before the start date."};
    if (!fields.allDay && fields.end < fields.start)
        return FormProblem{kTimesField, u"Ends: the end is before the start."};
    if (content.recurring && !FirstOccurrenceDay(content.pattern, DayOf(fields.start)))
        return FormProblem{0, u"Occurs: this repetition never occurs."};
    return std::nullopt;
}
}  // namespace device::pim
