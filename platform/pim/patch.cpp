/*
 * Turns an edit of one appointment into new iCalendar text by replacing property lines inside a
 * CalendarText, with no file access of its own. PatchedText takes a series edit through fields,
 * changed occurrences, exceptions and rule in that order, and takes an occurrence edit either to
 * its existing event or to a fresh copy of the series' event. Events are addressed by index, so
 * they are looked up again by UID or original start after steps that add or remove events. Results
 * are stamped through MarkChanged, and a nullopt means that the event was not found.
 */
#include "platform/pim/patch.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/pim/calendar_file.h"
#include "platform/pim/calendar_text.h"
#include "platform/pim/invitation.h"

namespace device::pim {
namespace {

bool TimesDiffer(const Fields& a, const Fields& b) {
    return a.start != b.start || a.end != b.end || a.allDay != b.allDay;
}

// Writes start and end in `form`, first adding the definition of the form's time zone when the
// file has none, because a TZID must refer to a VTIMEZONE in the same file. An end before the
// start is raised to the start.
void WriteTimes(CalendarText& file, std::size_t event, const Fields& after, TimeForm form) {
    if (!form.tzid.empty() && !file.hasTimeZone(form.tzid)) {
        const std::string zone = TimeZoneBlock(form.tzid, after.start);
        if (!zone.empty()) file.insertTimeZone(zone);
    }
    LocalSeconds end = std::max(after.end, after.start);
    // An all-day end is exclusive, so a one-day event needs the next day: start and end both on 10
    // May give a DTEND of 11 May.
    if (after.allDay && end <= after.start) end = after.start + kSecondsPerDay;
    file.setProperty(event, "DTSTART", TimeProperty("DTSTART", after.start, form));
    file.setProperty(event, "DTEND", TimeProperty("DTEND", end, form));
    // iCalendar forbids DTEND and DURATION in the same event, so an event that came with a
    // DURATION loses it here.
    file.setProperty(event, "DURATION", {});
}

// An empty text is no line at all: libical refuses a property without a
// value, and the file would then be read-only.
void SetText(CalendarText& file, std::size_t event, std::string_view name,
             const std::u16string& value) {
    file.setProperty(event, name, value.empty() ? std::string() : TextProperty(name, value));
}

// Writes the fields that the edit changed and that differ from `before`.
void ApplyFields(CalendarText& file, std::size_t event, const Fields& before, const Edit& edit,
                 const TimeForm& startForm, bool writeTimes) {
    const Fields& after = edit.fields;
    // A field is written only if its bit is set and its value differs, so a bit set for an
    // untouched value leaves the file's own line, with its parameters, alone.
    const auto changed = [&](std::uint32_t field) { return (edit.changed & field) != 0; };
    if (changed(kSubjectField) && before.subject != after.subject)
        SetText(file, event, "SUMMARY", after.subject);
    if (changed(kLocationField) && before.location != after.location)
        SetText(file, event, "LOCATION", after.location);
    if (changed(kBodyField) && before.body != after.body)
        SetText(file, event, "DESCRIPTION", after.body);
    if (changed(kCategoriesField) && before.categories != after.categories)
        file.setProperty(event, "CATEGORIES", CategoriesProperty(after.categories));
    // `writeTimes` forces the times out even when they are equal, which a new changed occurrence
    // needs because its copy has no DTSTART yet. The times then come from `edit.fields`, whatever
    // `edit.changed` says.
    if (writeTimes || (changed(kTimesField) && TimesDiffer(before, after))) {
        // The file's own form of time is kept while the event stays timed or stays all-day. A
        // switch between the two cannot reuse it, since a date and a date with time are different
        // value types.
        WriteTimes(file, event, after,
                   before.allDay == after.allDay ? startForm : SystemTimeForm(after.allDay));
        // An alarm at a fixed time keeps its distance from the start moved.
        file.shiftAbsoluteTriggers(event, after.start - before.start);
    }
    if (changed(kReminderField) &&
        (before.reminderSet != after.reminderSet ||
         (after.reminderSet && before.reminderMinutes != after.reminderMinutes)))
        file.setAlarm(event, after.reminderSet, TriggerProperty(after.reminderMinutes),
                      AlarmBlock(after.reminderMinutes));
    // TRANSP tells just free from busy, so the statuses 1 (tentative) and 3 (out of office) need a
    // second property to be told apart from 2. For 0 and 2 that property is removed, or an old
    // value would outlive the change.
    if (changed(kBusyField) && before.busyStatus != after.busyStatus) {
        file.setProperty(event, "TRANSP", TranspProperty(after.busyStatus));
        const bool named = after.busyStatus == 1 || after.busyStatus == 3;
        file.setProperty(event, kBusyStatusName,
                         named ? BusyStatusProperty(after.busyStatus) : std::string());
    }
    if (changed(kSensitivityField) && before.sensitivity != after.sensitivity)
        file.setProperty(event, "CLASS", ClassProperty(after.sensitivity));
}

// Removes the repetition, writes a new rule, or does both in that order. It compares with `base`,
// the series as it was before the edit, so a pattern equal to the present one does not rewrite the
// RRULE.
void ApplyPattern(CalendarText& file, std::size_t event, const Series& base, const Edit& edit,
                  const TimeForm& form) {
    if (edit.clearPattern && base.recurring) {
        for (std::string_view name : {"RRULE", "RDATE", "EXDATE", "EXRULE"})
            file.setProperty(event, name, {});
        // Each changed occurrence is looked up just before its removal, because removing an event
        // can shift the indexes of those after it.
        for (const Override& change : base.overrides)
            if (auto occurrence = file.changedOccurrence(base.uid, change.originalStart))
                file.removeEvent(*occurrence);
        // With a pattern as well, the series starts afresh under the new rule.
        if (!edit.pattern) return;
    }
    if (edit.pattern && (!base.recurring || edit.clearPattern || *edit.pattern != base.pattern)) {
        // The same choice as in ApplyFields, so that dates in the rule take the form of the new
        // DTSTART; iCalendar requires UNTIL to have the value type of DTSTART.
        const TimeForm ruleForm =
            edit.fields.allDay == base.master.allDay ? form : SystemTimeForm(edit.fields.allDay);
        file.setProperty(event, "RRULE", RuleProperty(*edit.pattern, ruleForm, edit.fields.start));
    }
}

// The properties whose change makes a new version of an event for servers
// and attendees (RFC 5546 section 2.1.4).
const std::vector<std::string_view> kSignificantProperties = {
    "DTSTART", "DTEND", "DURATION", "RRULE", "RDATE", "EXDATE", "EXRULE", "STATUS"};

// Reads the number after the colon: "SEQUENCE:3" gives 3. A missing line, a text that is no
// number, a number too large for an int and a negative one all count as 0.
int SequenceOf(const CalendarText& file, std::size_t event) {
    const std::string line = file.linesNamed(event, {"SEQUENCE"});
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return 0;
    try {
        return std::max(0, std::stoi(line.substr(colon + 1)));
    } catch (const std::exception&) {
        return 0;
    }
}

// A change of an event's times, repetition or status makes a new version of
// it, unless someone else organises it: then the version stays the
// organiser's, whose next update must still read as newer.
bool NewVersion(const CalendarText& file, std::size_t event, bool significant,
                const std::vector<std::string>& ownAddresses) {
    return significant && !OrganisedByOther(file, event, ownAddresses);
}

// Dates a changed event (DTSTAMP, LAST-MODIFIED: RFC 5545 section 3.8.7)
// and, for a new version, gives it the next SEQUENCE.
void MarkChanged(CalendarText& file, std::size_t event, bool significant) {
    const std::string now = UtcStampNow();
    file.setProperty(event, "DTSTAMP", "DTSTAMP:" + now + "\r\n");
    file.setProperty(event, "LAST-MODIFIED", "LAST-MODIFIED:" + now + "\r\n");
    // An event without a SEQUENCE counts as version 0, so its first significant change writes 1.
    if (significant)
        file.setProperty(event, "SEQUENCE",
                         "SEQUENCE:" + std::to_string(SequenceOf(file, event) + 1) + "\r\n");
}

// Marks the event that `find` names when the file's text changed since `before`.
template <class Find>
std::optional<std::string> MarkedText(CalendarText& file, const std::string& before, Find find,
                                      const std::string& significantBefore,
                                      const std::vector<std::string>& ownAddresses) {
    // `find` runs after the edit, as the index from before it may no longer fit.
    // `significantBefore` must be taken before the edit, or the comparison below would see no
    // difference.
    const std::optional<std::size_t> event = find();
    if (!event) return std::nullopt;
    // An edit that changed no line gets no new stamps either, so the text comes back exactly as it
    // was.
    if (file.text() == before) return before;
    const bool significant = file.linesNamed(*event, kSignificantProperties) != significantBefore;
    MarkChanged(file, *event, NewVersion(file, *event, significant, ownAddresses));
    return file.text();
}

// A new changed occurrence: the series' event with its own times and the
// RECURRENCE-ID of the occurrence, in the form of the series' start.
std::optional<std::string> AddChangedOccurrence(CalendarText& file, const Series& base,
                                                const Edit& edit, const TimeForm& form,
                                                const std::vector<std::string>& ownAddresses) {
    const std::optional<std::size_t> master = file.master(base.uid);
    if (!master) return std::nullopt;
    // The repetition must not be copied, or the occurrence would become a second series. The other
    // lines, such as attendees and alarms, come along from the series' event.
    std::string copy = file.eventWithout(*master, {"RRULE", "RDATE", "EXDATE", "EXRULE", "DTSTART",
                                                   "DTEND", "DURATION", "RECURRENCE-ID"});
    // The first line is BEGIN:VEVENT, so the new property goes directly after it, inside the
    // event.
    const std::size_t firstLineEnd = copy.find('\n') + 1;
    copy.insert(firstLineEnd, TimeProperty("RECURRENCE-ID", edit.originalStart, form));
    file.insertEventAfter(*master, copy);
    const std::optional<std::size_t> added = file.changedOccurrence(base.uid, edit.originalStart);
    if (!added) return std::nullopt;
    // The comparison base is what the series gave this occurrence: for a series from 9:00 to 10:00
    // and an original start on Wednesday at 9:00, Wednesday 9:00 to 10:00. A changed subject alone
    // therefore does not count as a move and keeps the SEQUENCE copied from the series.
    Fields before = base.master;
    before.start = edit.originalStart;
    before.end = edit.originalStart + (base.master.end - base.master.start);
    ApplyFields(file, *added, before, edit, form, true);
    const bool moved = (edit.changed & kTimesField) && TimesDiffer(before, edit.fields);
    MarkChanged(file, *added, NewVersion(file, *added, moved, ownAddresses));
    return file.text();
}

LocalSeconds TimeOfDay(LocalSeconds time) { return time - DayOf(time) * kSecondsPerDay; }

// A series whose start moves to another time of day takes its deleted and
// changed occurrences along, so that they keep naming the occurrences they
// meant. (The days stay: the rule names them.)
void MoveExceptions(CalendarText& file, std::size_t master, const Series& base, const Fields& after,
                    const TimeForm& form) {
    // Only the clock time counts: a move from 9:00 to 10:30 gives 5400 seconds, while one from
    // Monday 9:00 to Tuesday 9:00 gives 0 and leaves the exceptions as they are.
    const LocalSeconds shift = TimeOfDay(after.start) - TimeOfDay(base.master.start);
    if (!base.recurring || base.master.allDay || after.allDay || shift == 0) return;
    for (const Override& change : base.overrides)
        if (auto event = file.changedOccurrence(base.uid, change.originalStart))
            file.setProperty(*event, "RECURRENCE-ID",
                             TimeProperty("RECURRENCE-ID", change.originalStart + shift, form));
    if (base.deleted.empty()) return;
    std::string exdates;
    // With a series moved from 9:00 to 10:30, a deletion stored as 9:00 becomes 10:30, and a
    // date-only one goes from 0:00 to 9:00 and then to 10:30. All are gathered first, since
    // setProperty replaces the event's EXDATE lines as a whole.
    for (LocalSeconds deleted : base.deleted) {
        // A date-only EXDATE deletes that day's occurrence.
        if (TimeOfDay(deleted) == 0) deleted += TimeOfDay(base.master.start);
        exdates += TimeProperty("EXDATE", deleted + shift, form);
    }
    file.setProperty(master, "EXDATE", exdates);
}

// The fields of the event an edit changes: the series', a changed
// occurrence's, or those the series gives an occurrence not changed yet.
Fields EditedFields(const Series& series, const Edit& edit) {
    if (!edit.occurrence) return series.master;
    if (const Override* change = series.overrideAt(edit.originalStart)) return change->fields;
    Fields fields = series.master;
    // The end is worked out first, while `fields.start` still holds the series' start; in the
    // other order the duration would be lost.
    fields.end = edit.originalStart + (fields.end - fields.start);
    fields.start = edit.originalStart;
    return fields;
}

bool ChangesRepetition(const Edit& edit) { return edit.pattern || edit.clearPattern; }

// A change of the series reaches its changed occurrences that still held
// the series' old value of that field (times aside: each keeps its own).
void FollowSeries(CalendarText& file, const Series& base, const Edit& edit, const TimeForm& form) {
    const std::uint32_t fields = edit.changed & ~kTimesField;
    for (const Override& change : base.overrides) {
        Edit follow = edit;
        // Drops the bits of fields in which the occurrence already differed from the series. If
        // the edit changes subject and location (1 + 2 = 3) and the occurrence had its own
        // location (2), just the subject (1) follows.
        follow.changed = fields & ~ChangedFields(base.master, change.fields);
        if (follow.changed == 0) continue;
        const std::optional<std::size_t> event =
            file.changedOccurrence(base.uid, change.originalStart);
        if (!event) continue;
        const std::string before = file.text();
        ApplyFields(file, *event, change.fields, follow, form, false);
        // An occurrence that merely follows the series is dated anew but keeps its SEQUENCE, as
        // its times are untouched.
        if (file.text() != before) MarkChanged(file, *event, false);
    }
}

}  // namespace

std::uint32_t ChangedFields(const Fields& before, const Fields& after) {
    std::uint32_t changed = 0;
    if (before.subject != after.subject) changed |= kSubjectField;
    if (before.location != after.location) changed |= kLocationField;
    if (before.body != after.body) changed |= kBodyField;
    if (before.categories != after.categories) changed |= kCategoriesField;
    if (before.start != after.start || before.end != after.end || before.allDay != after.allDay)
        changed |= kTimesField;
    // The minutes matter only while `after` has a reminder: 15 against 30 with the reminder off is
    // no difference.
    if (before.reminderSet != after.reminderSet ||
        (after.reminderSet && before.reminderMinutes != after.reminderMinutes))
        changed |= kReminderField;
    if (before.busyStatus != after.busyStatus) changed |= kBusyField;
    if (before.sensitivity != after.sensitivity) changed |= kSensitivityField;
    return changed;
}

// Compares three states: the one the edit began from, the file's present one and the edit's. A
// subject "A" that became "B" here and "C" in the file conflicts; if both sides wrote "B", or one
// side left "A", it does not.
std::uint32_t ConflictingFields(const Series& since, const Series& now, const Edit& edit) {
    const Fields before = EditedFields(since, edit);
    const Fields theirs = EditedFields(now, edit);
    const std::uint32_t mine = edit.changed & ChangedFields(before, edit.fields);
    std::uint32_t both = mine & ChangedFields(before, theirs) & ChangedFields(theirs, edit.fields);
    const bool theirRepetition =
        now.recurring != since.recurring || (now.recurring && now.pattern != since.pattern);
    // The rule belongs to the series, so an edit of a single occurrence cannot conflict over it.
    if (!edit.occurrence && ChangesRepetition(edit) && theirRepetition) both |= kRepetitionField;
    return both;
}

// `base` must describe the same state as `text`, since it supplies the old values and the original
// starts by which events are found. For an occurrence edit, `pattern` and `clearPattern` are not
// looked at.
std::optional<std::string> PatchedText(const std::string& text, const Series& base,
                                       const Edit& edit,
                                       const std::vector<std::string>& ownAddresses) {
    CalendarText file(text);
    const TimeForm form = StartFormOf(text, base.uid);
    if (!edit.occurrence) {
        const std::optional<std::size_t> master = file.master(base.uid);
        if (!master) return std::nullopt;
        const std::string significant = file.linesNamed(*master, kSignificantProperties);
        ApplyFields(file, *master, base.master, edit, form, false);
        // Must come before MoveExceptions, which rewrites the RECURRENCE-IDs that this looks
        // occurrences up by. Both are skipped when the repetition is cleared, because ApplyPattern
        // then removes those occurrences, finding them by their original starts.
        if (!edit.clearPattern) FollowSeries(file, base, edit, form);
        if ((edit.changed & kTimesField) && !edit.clearPattern)
            MoveExceptions(file, *master, base, edit.fields, form);
        if (auto event = file.master(base.uid)) ApplyPattern(file, *event, base, edit, form);
        return MarkedText(
            file, text, [&] { return file.master(base.uid); }, significant, ownAddresses);
    }
    const Override* change = base.overrideAt(edit.originalStart);
    if (!change) return AddChangedOccurrence(file, base, edit, form, ownAddresses);
    const auto find = [&] { return file.changedOccurrence(base.uid, edit.originalStart); };
    const std::optional<std::size_t> event = find();
    if (!event) return std::nullopt;
    const std::string significant = file.linesNamed(*event, kSignificantProperties);
    ApplyFields(file, *event, change->fields, edit, form, false);
    return MarkedText(file, text, find, significant, ownAddresses);
}

std::optional<std::string> WithoutOccurrence(const std::string& text, const Series& base,
                                             LocalSeconds originalStart,
                                             const std::vector<std::string>& ownAddresses) {
    CalendarText file(text);
    // The changed event goes first, if there is one, since an EXDATE alone would leave it in the
    // file. The series' event is looked up afterwards because the removal may have moved it.
    if (auto change = file.changedOccurrence(base.uid, originalStart)) file.removeEvent(*change);
    const std::optional<std::size_t> master = file.master(base.uid);
    if (!master) return std::nullopt;
    // Added beside earlier EXDATE lines, where setProperty would replace them and bring deleted
    // occurrences back. A deletion changes the repetition, so it counts as significant.
    file.addProperty(*master, TimeProperty("EXDATE", originalStart, StartFormOf(text, base.uid)));
    MarkChanged(file, *master, NewVersion(file, *master, true, ownAddresses));
    return file.text();
}

std::optional<std::string> CopiedText(const std::string& text, const Series& base,
                                      std::optional<LocalSeconds> occurrence,
                                      const std::string& uid, const Edit& edit) {
    const std::vector<SeriesText> all = CalendarText(text).seriesTexts();
    const auto own = std::find_if(all.begin(), all.end(),
                                  [&](const SeriesText& one) { return one.uid == base.uid; });
    if (own == all.end()) return std::nullopt;
    CalendarText file(own->text);
    const Override* change = occurrence ? base.overrideAt(*occurrence) : nullptr;
    // An occurrence without an event of its own is copied from the series' event, which has the
    // series' start. The edit must then carry the occurrence's times with kTimesField set, or the
    // copy lands on the series' first day.
    const std::optional<std::size_t> kept =
        change ? file.changedOccurrence(base.uid, *occurrence) : file.master(base.uid);
    if (!kept) return std::nullopt;
    // Going from the last index down keeps the lower ones valid. With three events and 1 kept, 2
    // and then 0 are removed, and the kept event ends up at index 0, which the lines below rely
    // on.
    for (std::size_t event = file.eventCount(); event-- > 0;)
        if (event != *kept) file.removeEvent(event);
    for (std::string_view name : {"RRULE", "RDATE", "EXDATE", "EXRULE", "RECURRENCE-ID"})
        file.setProperty(0, name, {});
    // PatchedText finds the event by `copy.uid`, so the new UID has to be in the text before that
    // call.
    file.setProperty(0, "UID", TextProperty("UID", FromUtf8(uid)));
    // A copy is an appointment of its own, which nobody has cancelled.
    if (file.upperValue(0, "STATUS") == "CANCELLED") file.setProperty(0, "STATUS", {});
    // The edit's fields are written over those of the event kept.
    Series copy;
    copy.uid = uid;
    copy.master = change ? change->fields : base.master;
    Edit write = edit;
    // The copy now stands alone, so it is patched through the series' branch of PatchedText. A
    // pattern in the edit stays and can make the copy a series.
    write.occurrence = false;
    write.clearPattern = false;
    write.since = nullptr;
    const std::optional<std::string> patched = PatchedText(file.text(), copy, write, {});
    if (!patched) return std::nullopt;
    CalendarText result(*patched);
    const std::string now = UtcStampNow();
    // Removed after patching, because PatchedText may just have written a SEQUENCE for changed
    // times; MarkChanged without `significant` adds none back.
    result.setProperty(0, "SEQUENCE", {});
    result.setProperty(0, "CREATED", "CREATED:" + now + "\r\n");
    MarkChanged(result, 0, false);
    return result.text();
}

}  // namespace device::pim
