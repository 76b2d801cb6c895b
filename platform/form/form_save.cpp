#include "platform/form/form_save.h"

#include "platform/form/form_pattern.h"
#include "platform/pim/com_objects.h"

namespace device::pim {
namespace {

// A repetition starts on the first day its pattern names.
Fields AlignedToPattern(Fields fields, const Pattern& pattern) {
    const std::int64_t day = DayOf(fields.start);
    const std::optional<std::int64_t> first = FirstOccurrenceDay(pattern, day);
    if (!first || *first == day) return fields;
    const LocalSeconds shift = (*first - day) * kSecondsPerDay;
    fields.start += shift;
    fields.end += shift;
    return fields;
}

HRESULT PutText(IAppointment* item, HRESULT (IAppointment::*put)(BSTR),
                const std::u16string& text) {
    BSTR value = ToBstr(text);
    const HRESULT result = (item->*put)(value);
    SysFreeString(value);
    return result;
}

// The changed fields onto the appointment object, then its Save.
bool SaveItem(const FormSource& source, const FormContent& after, OnConflict choice,
              std::uint32_t* conflicts) {
    IAppointment* item = source.item;
    const bool patternChanged = !source.occurrence && RepetitionChanged(source, after);
    const Fields f = patternChanged && after.recurring
                         ? AlignedToPattern(after.fields, after.pattern)
                         : after.fields;
    const std::uint32_t changed = ChangedFields(source.content.fields, f);
    if (changed & kSubjectField) PutText(item, &IAppointment::put_Subject, f.subject);
    if (changed & kLocationField) PutText(item, &IAppointment::put_Location, f.location);
    if (changed & kBodyField) PutText(item, &IAppointment::put_Body, f.body);
    if (changed & kCategoriesField) PutText(item, &IAppointment::put_Categories, f.categories);
    if (changed & kTimesField) {
        item->put_AllDayEvent(f.allDay ? VARIANT_TRUE : VARIANT_FALSE);
        item->put_Start(ToDate(f.start));
        item->put_End(ToDate(ReportedEnd(f.end, f.allDay)));
    }
    if (changed & kReminderField) {
        item->put_ReminderSet(f.reminderSet ? VARIANT_TRUE : VARIANT_FALSE);
        item->put_ReminderMinutesBeforeStart(f.reminderMinutes);
    }
    if (changed & kBusyField) item->put_BusyStatus(f.busyStatus);
    if (changed & kSensitivityField) item->put_Sensitivity(f.sensitivity);
    if (patternChanged) {
        if (after.recurring)
            SetPatternOfItem(item, after.pattern);
        else
            item->ClearRecurrencePattern();
    }
    return SaveItemResolving(item, choice, conflicts) == S_OK;
}

// The series' own fields with the form's changes: texts and settings as
// the form has them, times moved by as much as the occurrence moved.
Fields SeriesFields(const FormSource& source, const Fields& after, std::uint32_t changed) {
    Fields series = source.series;
    if (changed & kSubjectField) series.subject = after.subject;
    if (changed & kLocationField) series.location = after.location;
    if (changed & kBodyField) series.body = after.body;
    if (changed & kCategoriesField) series.categories = after.categories;
    if (changed & kTimesField) {
        const Fields& before = source.content.fields;
        series.start += after.start - before.start;
        if (after.allDay) series.start = DayOf(series.start) * kSecondsPerDay;
        series.end = series.start + (after.end - after.start);
        series.allDay = after.allDay;
    }
    if (changed & kReminderField) {
        series.reminderSet = after.reminderSet;
        series.reminderMinutes = after.reminderMinutes;
    }
    if (changed & kBusyField) series.busyStatus = after.busyStatus;
    if (changed & kSensitivityField) series.sensitivity = after.sensitivity;
    return series;
}

// The write of the whole series: its fields moved as the occurrence moved,
// and its pattern. A preset repetition (Every Tuesday) follows the series'
// new start; another keeps its days and the start moves onto the first of
// them. A new pattern replaces the changed and deleted occurrences.
Edit SeriesEdit(const FormSource& source, const FormContent& after) {
    Edit edit;
    edit.changed = ChangedFields(source.content.fields, after.fields);
    edit.fields = SeriesFields(source, after.fields, edit.changed);
    if (!after.recurring) {
        // The series becomes the one appointment the form shows.
        edit.clearPattern = source.content.recurring;
        edit.fields.start = after.fields.start;
        edit.fields.end = after.fields.end;
        edit.fields.allDay = after.fields.allDay;
        edit.changed |= kTimesField;
        return edit;
    }
    FormContent opened = source.content;
    opened.recurring = true;
    opened.pattern = after.pattern;
    FormContent moved{edit.fields, true, after.pattern, after.calendar};
    moved = WithOccurs(moved, OccursOf(opened));
    // The same repetition keeps its start where the user left it, even on a
    // day its rule does not name (a file's start is its first occurrence).
    const bool startKept = edit.fields.start == source.series.start;
    if (source.content.recurring && SameRepetition(moved.pattern, source.content.pattern) &&
        (startKept ||
         PatternNamesDay(moved.pattern, DayOf(edit.fields.start), DayOf(edit.fields.start))))
        return edit;
    edit.pattern = moved.pattern;
    edit.clearPattern = source.exceptions > 0;
    edit.fields = AlignedToPattern(edit.fields, moved.pattern);
    edit.changed |= kTimesField;
    return edit;
}

bool SaveSeries(const FormSource& source, const FormContent& after, OnConflict choice,
                std::uint32_t* conflicts) {
    if (!source.store) return false;
    Edit edit = SeriesEdit(source, after);
    edit.since = source.read;
    edit.onConflict = choice;
    if (!source.store->save(source.oid, edit, conflicts)) return false;
    // The caller reads the subject back from its object (a new item left
    // unnamed is taken out again).
    if (edit.changed & kSubjectField)
        PutText(source.item, &IAppointment::put_Subject, after.fields.subject);
    return true;
}

// The fields and the repetition, as the form changed them; where another
// program changed one of them meanwhile, `choice` decides.
bool SaveFields(const FormSource& source, const FormContent& after, bool wholeSeries,
                OnConflict choice, std::uint32_t* conflicts) {
    if (!WritesSeries(source, after, wholeSeries))
        return SaveItem(source, after, choice, conflicts);
    if (!SaveSeries(source, after, choice, conflicts)) return false;
    // A changed occurrence the form was opened on takes the change too, as
    // long as it is still the occurrence it was (its series kept its times).
    const bool sameOccurrence =
        !(ChangedFields(source.content.fields, after.fields) & kTimesField) &&
        !RepetitionChanged(source, after);
    return !source.changedOccurrence || !sameOccurrence ||
           SaveItem(source, after, OnConflict::kKeepMine, nullptr);
}

}  // namespace

FormContent SavedContent(FormContent content) {
    if (content.fields.subject.empty()) content.fields.subject = kNoSubject;
    return content;
}

bool RepetitionChanged(const FormSource& source, const FormContent& after) {
    const FormContent& before = source.content;
    return before.recurring != after.recurring ||
           (after.recurring && !SameRepetition(before.pattern, after.pattern));
}

bool WritesSeries(const FormSource& source, const FormContent& after, bool wholeSeries) {
    if (source.occurrence) return wholeSeries || RepetitionChanged(source, after);
    return source.content.recurring && source.oid != 0;
}

bool DropsExceptions(const FormSource& source, const FormContent& after, bool wholeSeries) {
    return source.exceptions > 0 && WritesSeries(source, after, wholeSeries) &&
           SeriesEdit(source, after).clearPattern;
}

bool FieldsChanged(const FormSource& source, const FormContent& after) {
    return ChangedFields(source.content.fields, after.fields) != 0 ||
           RepetitionChanged(source, after);
}

bool ContentChanged(const FormSource& source, const FormContent& after) {
    return FieldsChanged(source, after) || after.calendar != source.content.calendar;
}

bool MovesSeries(const FormSource& source, const FormContent& after) {
    return source.oid != 0 && source.content.recurring && after.calendar != source.content.calendar;
}

bool SaveForm(const FormSource& source, const FormContent& after, bool wholeSeries,
              OnConflict choice, std::uint32_t* conflicts) {
    if (conflicts) *conflicts = 0;
    if (!ContentChanged(source, after)) return true;
    const bool moves = after.calendar != source.content.calendar;
    if (moves && source.oid == 0) SetCalendarOfItem(source.item, after.calendar);
    if ((source.oid == 0 || FieldsChanged(source, after)) &&
        !SaveFields(source, after, wholeSeries, choice, conflicts))
        return false;
    return !moves || source.oid == 0 ||
           (source.store && source.store->move(source.oid, after.calendar));
}

bool SaveNoSubject(const FormSource& source) {
    // Looking at an appointment of the calendar never writes it.
    const bool created = source.oid == 0 || source.created;
    if (!created || !source.content.fields.subject.empty()) return true;
    FormContent named = source.content;
    named.fields.subject = kNoSubject;
    return SaveForm(source, named, source.occurrence && source.series.subject.empty());
}

}  // namespace device::pim
