/*
 * Turns calendar text into series and fields, and fields back into calendar text. Reading parses
 * the text, groups its events by UID, and makes of each group one series: a master event, its
 * changed occurrences and, if it repeats, a recurrence that takes over the parsed tree. Writing
 * builds single properties, or a whole new calendar out of them; times go out in a TimeForm that
 * says whether they are dates, UTC, floating or in a named zone. The two halves must agree on how
 * patterns, busy status and sensitivity map to properties, or an item would change by being saved
 * and read again. Libical's objects are raw pointers into the parsed tree, so the tree has to
 * outlive them.
 */
#include "platform/pim/calendar_file.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <unordered_map>

#include "platform/base/text.h"
#include "platform/pim/alarm_triggers.h"
#include "platform/pim/ical.h"
#include "platform/pim/recurrence.h"

namespace device::pim {
namespace {

// The index is the busy status itself, for reading and for writing, so the order must stay.
constexpr const char* kBusyStatusValues[] = {"FREE", "TENTATIVE", "BUSY", "OOF"};
// The index is the bit of the weekday in a pattern's mask: Sunday is bit 0, Saturday bit 6.
constexpr const char* kWeekdayCodes[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

std::u16string Text(const char* value) { return value ? FromUtf8(value) : std::u16string(); }

// Joins the values of all CATEGORIES properties with a comma and a space, the form that
// CategoryNames takes apart again.
std::u16string CategoriesOf(icalcomponent* event) {
    std::u16string result;
    for (icalproperty* property = icalcomponent_get_first_property(event, ICAL_CATEGORIES_PROPERTY);
         property; property = icalcomponent_get_next_property(event, ICAL_CATEGORIES_PROPERTY)) {
        const std::u16string value = Text(icalproperty_get_categories(property));
        if (value.empty()) continue;
        if (!result.empty()) result += u", ";
        result += value;
    }
    return result;
}

// The exact status is looked for first, since TRANSP can tell just free from not free. An unknown
// value there is passed over, and TRANSP and then STATUS decide; with none of them the event
// counts as busy, 2.
int BusyStatusOf(icalcomponent* event) {
    for (icalproperty* property = icalcomponent_get_first_property(event, ICAL_X_PROPERTY);
         property; property = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(property);
        if (!name || kBusyStatusName != name) continue;
        const std::string value = icalproperty_get_x(property) ? icalproperty_get_x(property) : "";
        for (int status = 0; status < 4; ++status)
            if (value == kBusyStatusValues[status]) return status;
    }
    if (icalproperty* transp = icalcomponent_get_first_property(event, ICAL_TRANSP_PROPERTY);
        transp && icalproperty_get_transp(transp) == ICAL_TRANSP_TRANSPARENT)
        return 0;
    if (icalcomponent_get_status(event) == ICAL_STATUS_TENTATIVE) return 1;
    return 2;
}

int SensitivityOf(icalcomponent* event) {
    icalproperty* property = icalcomponent_get_first_property(event, ICAL_CLASS_PROPERTY);
    if (!property) return 0;
    const icalproperty_class value = icalproperty_get_class(property);
    // Confidential events read as private. ClassProperty has no third value, so writing the class
    // again makes them PRIVATE.
    return value == ICAL_CLASS_PRIVATE || value == ICAL_CLASS_CONFIDENTIAL ? 2 : 0;
}

// Takes the first alarm alone into the fields, and needs fields.start to be set already. The
// minutes count backwards from the start: a duration of -PT15M is -900 seconds and becomes 15,
// while an alarm after the start becomes negative.
void ReadReminder(icalcomponent* event, Fields& fields) {
    icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT);
    if (!alarm) return;
    icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
    if (!trigger) return;
    const icaltriggertype value = icalproperty_get_trigger(trigger);
    fields.reminderSet = true;
    if (!icaltime_is_null_time(value.time))
        fields.reminderMinutes =
            static_cast<int>((fields.start - ToLocal(value.time, nullptr)) / 60);
    else
        fields.reminderMinutes = -icaldurationtype_as_int(value.duration) / 60;
}

LocalSeconds TimeOf(icalproperty* property, icalcomponent* calendar) {
    return ToLocal(icalvalue_get_datetime(icalproperty_get_value(property)),
                   ZoneOf(property, calendar));
}

Fields ReadFields(icalcomponent* event, icalcomponent* calendar) {
    Fields fields;
    fields.subject = Text(icalcomponent_get_summary(event));
    fields.location = Text(icalcomponent_get_location(event));
    fields.body = Text(icalcomponent_get_description(event));
    fields.categories = CategoriesOf(event);
    if (icalproperty* start = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY)) {
        fields.allDay = icalvalue_get_datetime(icalproperty_get_value(start)).is_date;
        fields.start = TimeOf(start, calendar);
    }
    // The default when the event gives neither an end nor a duration: a day for an all-day event,
    // no length for a timed one.
    fields.end = fields.start + (fields.allDay ? kSecondsPerDay : 0);
    if (icalproperty* end = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY))
        fields.end = TimeOf(end, calendar);
    else if (icalproperty* duration =
                 icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY))
        fields.end = fields.start + icaldurationtype_as_int(icalproperty_get_duration(duration));
    // An all-day event covers at least one day, even when its end names the same day as its start.
    // A timed one that ends before it starts is cut to no length, so the end is never before the
    // start.
    if (fields.allDay && fields.end <= fields.start) fields.end = fields.start + kSecondsPerDay;
    if (fields.end < fields.start) fields.end = fields.start;
    // Must follow the start, from which an alarm at a fixed time is measured.
    ReadReminder(event, fields);
    fields.busyStatus = BusyStatusOf(event);
    fields.sensitivity = SensitivityOf(event);
    fields.cancelled = icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
    return fields;
}

// The first value of one of libical's rule arrays, whose unused entries hold
// ICAL_RECURRENCE_ARRAY_MAX. Zero stands for an empty list, and callers then fall back on the
// start.
int Listed(const short* values, int size) {
    return size > 0 && values[0] != ICAL_RECURRENCE_ARRAY_MAX ? values[0] : 0;
}

// Reduces a rule to the simpler pattern, which has room for one position, one day of the month and
// one month; of longer lists the first is taken. What the rule leaves open comes from the master's
// start.
Pattern PatternOf(const icalrecurrencetype& rule, const Fields& master, icaltimezone* zone) {
    Pattern pattern;
    const CivilTime start = ToCivil(master.start);
    pattern.interval = std::max<int>(1, rule.interval);
    int position = 0;
    for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        // Libical counts weekdays from Sunday as 1, the mask from bit 0: TU is 3 and sets bit 2,
        // value 4.
        pattern.dayOfWeekMask |= 1 << (icalrecurrencetype_day_day_of_week(rule.by_day[i]) - 1);
        position = icalrecurrencetype_day_position(rule.by_day[i]);
    }
    // The position may stand with the day, as in BYDAY=2TU, or apart, as in BYDAY=TU;BYSETPOS=2.
    // Both give instance 2.
    if (position == 0) position = Listed(rule.by_set_pos, ICAL_BY_SETPOS_SIZE);
    // Any position counted from the end becomes 5, which means the last; RuleProperty writes it
    // back as -1.
    const int instance = position < 0 ? 5 : position;
    const int dayOfMonth = Listed(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    pattern.dayOfMonth = dayOfMonth ? dayOfMonth : start.day;
    const int month = Listed(rule.by_month, ICAL_BY_MONTH_SIZE);
    pattern.monthOfYear = month ? month : start.month;
    switch (rule.freq) {
        case ICAL_WEEKLY_RECURRENCE:
            pattern.type = 1;
            if (!pattern.dayOfWeekMask) pattern.dayOfWeekMask = 1 << WeekdayOf(master.start);
            break;
        case ICAL_MONTHLY_RECURRENCE:
            // Weekdays in the rule make it "the second Tuesday" (3), their absence "the 15th" (2).
            // The yearly types 6 and 5 differ in the same way.
            pattern.type = pattern.dayOfWeekMask ? 3 : 2;
            break;
        case ICAL_YEARLY_RECURRENCE:
            pattern.type = pattern.dayOfWeekMask ? 6 : 5;
            break;
        default:
            pattern.type = 0;
    }
    if (pattern.dayOfWeekMask && pattern.type >= 2) pattern.instance = instance ? instance : 1;
    pattern.occurrences = rule.count;
    // The end is kept as the local midnight of the last day, whatever time of day UNTIL names. A
    // plain date is taken without a zone so that no shift moves it to a neighbouring day.
    if (!icaltime_is_null_time(rule.until))
        pattern.endDate =
            DayOf(ToLocal(rule.until, rule.until.is_date ? nullptr : zone)) * kSecondsPerDay;
    return pattern;
}

std::vector<icalcomponent*> EventsOf(icalcomponent* root) {
    // The root may be a bare event without a calendar around it.
    if (icalcomponent_isa(root) == ICAL_VEVENT_COMPONENT) return {root};
    std::vector<icalcomponent*> events;
    for (icalcomponent* event = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
         event; event = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
        events.push_back(event);
    return events;
}

std::string Uid(icalcomponent* event) {
    const char* uid = icalcomponent_get_uid(event);
    return uid ? uid : "";
}

// The master is the first event of this UID without a RECURRENCE-ID. Null if the text holds
// changed occurrences alone.
icalcomponent* MasterOf(const std::vector<icalcomponent*>& events, const std::string& uid) {
    for (icalcomponent* event : events)
        if (Uid(event) == uid &&
            !icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY))
            return event;
    return nullptr;
}

// Needs series.master and series.overrides to be filled in: the rule falls back on the one, and
// the other is excluded below. `master` must lie inside `root`, which is handed on at the end.
void AddRecurrence(Series& series, IcalComponent root, icalcomponent* master) {
    icalproperty* start = icalcomponent_get_first_property(master, ICAL_DTSTART_PROPERTY);
    icaltimezone* zone = start ? ZoneOf(start, root.get()) : nullptr;
    if (icalproperty* rule = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY))
        series.pattern = PatternOf(icalproperty_get_rrule(rule), series.master, zone);
    std::vector<LocalSeconds> excluded;
    std::vector<std::int64_t> excludedDays;
    for (icalproperty* exdate = icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY);
         exdate; exdate = icalcomponent_get_next_property(master, ICAL_EXDATE_PROPERTY)) {
        const LocalSeconds time = TimeOf(exdate, root.get());
        series.deleted.push_back(time);
        // A date without a time in a timed series removes whatever falls on that day. Taken as a
        // time it would mean midnight and match no occurrence at, say, 09:00.
        if (icalproperty_get_exdate(exdate).is_date && !series.master.allDay)
            excludedDays.push_back(DayOf(time));
        else
            excluded.push_back(time);
    }
    // A changed occurrence is kept in the overrides, so the rule must not yield it a second time
    // at its original start.
    for (const Override& change : series.overrides) excluded.push_back(change.originalStart);
    // The recurrence takes the tree along with `master`, which points into it; handing over the
    // pointer alone would leave it dangling once `root` was freed.
    series.recurrence = std::make_shared<Recurrence>(std::move(root), master, zone,
                                                     std::move(excluded), std::move(excludedDays),
                                                     series.master.end - series.master.start);
}

}  // namespace

// Looks for the start the series first gave the occurrence, not the one it was moved to. The
// pointer is good until the overrides change.
const Override* Series::overrideAt(LocalSeconds originalStart) const {
    for (const Override& change : overrides)
        if (change.originalStart == originalStart) return &change;
    return nullptr;
}

IcalComponent ParseCalendar(const std::string& text, std::string* problem) {
    return ParseIcalText(text, problem);
}

namespace {

// The series of a calendar whose events all have one UID.
Series OneSeries(IcalComponent root, const std::vector<icalcomponent*>& events, bool clean) {
    Series series;
    series.uid = Uid(events.front());
    icalcomponent* master = MasterOf(events, series.uid);
    // Without a master, or with parse errors anywhere in the text, the series is shown but marked
    // read-only. The first event then stands in for a missing master.
    series.readOnly = !master || !clean;
    if (!master) master = events.front();
    series.master = ReadFields(master, root.get());
    series.alarms = AlarmTriggersOf(master);
    for (icalcomponent* event : events) {
        icalproperty* id = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
        if (event == master || !id) continue;
        icalparameter* range = icalproperty_get_first_parameter(id, ICAL_RANGE_PARAMETER);
        series.overrides.push_back(
            {TimeOf(id, root.get()), ReadFields(event, root.get()), AlarmTriggersOf(event),
             range && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE});
    }
    series.recurring = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY) ||
                       icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY);
    // Last, because it moves `root` away. For a one-off the tree is freed on return, and the
    // pointers in `events` with it.
    if (series.recurring) AddRecurrence(series, std::move(root), master);
    return series;
}

// The UIDs of a calendar's events, each once in the order of the text,
// and for each event the number of its UID.
struct Uids {
    std::vector<std::string> names;
    std::vector<std::size_t> ofEvent;
};
// Events with UIDs A, B, A give the names {A, B} and the numbers {0, 1, 0}.
Uids UidsOf(const std::vector<icalcomponent*>& events) {
    Uids uids;
    std::unordered_map<std::string, std::size_t> numbers;
    for (icalcomponent* event : events) {
        const auto [known, added] = numbers.try_emplace(Uid(event), uids.names.size());
        if (added) uids.names.push_back(known->first);
        uids.ofEvent.push_back(known->second);
    }
    return uids;
}

// The events of each UID taken out of `root` into a calendar of their own,
// with copies of root's time zones, which their times may name. All are
// taken before any is read: a series read frees what it does not keep.
std::vector<IcalComponent> SplitByUid(icalcomponent* root,
                                      const std::vector<icalcomponent*>& events, const Uids& uids) {
    std::vector<IcalComponent> calendars;
    for (std::size_t uid = 0; uid < uids.names.size(); ++uid) {
        icalcomponent* calendar =
            calendars.emplace_back(icalcomponent_new(ICAL_VCALENDAR_COMPONENT)).get();
        for (icalcomponent* zone =
                 icalcomponent_get_first_component(root, ICAL_VTIMEZONE_COMPONENT);
             zone; zone = icalcomponent_get_next_component(root, ICAL_VTIMEZONE_COMPONENT))
            icalcomponent_add_component(calendar, icalcomponent_new_clone(zone));
    }
    for (std::size_t event = 0; event < events.size(); ++event) {
        // A component has one parent in libical, so it is taken out before it is added elsewhere.
        // The events were listed beforehand, so removing them does not disturb a walk over root.
        icalcomponent_remove_component(root, events[event]);
        icalcomponent_add_component(calendars[uids.ofEvent[event]].get(), events[event]);
    }
    return calendars;
}

}  // namespace

// With a single UID the tree moves into the series and `root` is null afterwards; with several,
// `root` stays but has lost its events. Either way the caller should not read it again. No tree or
// no events gives an empty result.
std::vector<Series> SeriesOf(IcalComponent& root) {
    std::vector<Series> every;
    if (!root) return every;
    const std::vector<icalcomponent*> events = EventsOf(root.get());
    if (events.empty()) return every;
    // Counted before the split: an error can no longer be tied to one UID, so it marks each series
    // of the text as not clean.
    const bool clean = icalcomponent_count_errors(root.get()) == 0;
    const Uids uids = UidsOf(events);
    if (uids.names.size() == 1) {
        every.push_back(OneSeries(std::move(root), events, clean));
        return every;
    }
    ReportReadingProblem("it holds " + std::to_string(uids.names.size()) + " series (UIDs \"" +
                         uids.names[0] + "\" and \"" + uids.names[1] + "\"" +
                         (uids.names.size() > 2 ? ", ..." : "") + "); each is shown on its own");
    for (IcalComponent& calendar : SplitByUid(root.get(), events, uids)) {
        const std::vector<icalcomponent*> its = EventsOf(calendar.get());
        every.push_back(OneSeries(std::move(calendar), its, clean));
        every.back().sharesFile = true;
    }
    return every;
}

// Zero means either that the text cannot be used or that it is a clean calendar without events. A
// bare event is refused here, although SeriesOf would read it.
std::size_t CleanCalendarEvents(const std::string& text, std::string* problem) {
    IcalComponent root = ParseCalendar(text, problem);
    if (!root) return 0;
    if (icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT ||
        icalcomponent_count_errors(root.get()) > 0) {
        if (problem) *problem = "it is no calendar file that reads cleanly";
        return 0;
    }
    return static_cast<std::size_t>(
        icalcomponent_count_components(root.get(), ICAL_VEVENT_COMPONENT));
}

std::vector<Series> ReadEverySeries(const std::string& text, std::string* problem) {
    IcalComponent root = ParseCalendar(text, problem);
    auto libical = LockLibical();
    return SeriesOf(root);
}

// An empty `uid` takes the first series of the text. Nothing found, including text that does not
// parse, gives nullopt.
std::optional<Series> ReadSeries(const std::string& text, std::string* problem,
                                 std::string_view uid) {
    std::vector<Series> every = ReadEverySeries(text, problem);
    const auto found = std::find_if(every.begin(), every.end(), [&](const Series& series) {
        return uid.empty() || series.uid == uid;
    });
    if (found == every.end()) return std::nullopt;
    return std::move(*found);
}

// ---------------------------------------------------------------------------
// Writing

TimeForm SystemTimeForm(bool allDay) {
    if (allDay) return {true, false, {}, {}};
    auto libical = LockLibical();
    if (SystemZone() == icaltimezone_get_utc_timezone()) return {false, true, {}, {}};
    return {false, false, SystemZoneName(), {}};
}

// The form of the master's start in the text, so that times written later can match it. Without
// such a start, or with a zone known neither here nor to the file, the system's form is used.
TimeForm StartFormOf(const std::string& text, const std::string& uid) {
    bool allDay = false;
    {
        auto libical = LockLibical();
        IcalComponent root = ParseIcalText(text);
        icalcomponent* master = root ? MasterOf(EventsOf(root.get()), uid) : nullptr;
        icalproperty* start =
            master ? icalcomponent_get_first_property(master, ICAL_DTSTART_PROPERTY) : nullptr;
        if (start) {
            const icaltimetype value = icalvalue_get_datetime(icalproperty_get_value(start));
            allDay = value.is_date;
            icalparameter* tzid = icalproperty_get_first_parameter(start, ICAL_TZID_PARAMETER);
            if (value.is_date) return {true, false, {}, {}};
            if (icaltime_is_utc(value)) return {false, true, {}, {}};
            // A time with neither a zone nor UTC is floating, which the default TimeForm stands
            // for.
            if (!tzid) return {};
            const char* name = icalparameter_get_tzid(tzid);
            // A zone known by name needs nothing from the file. Otherwise the file's own
            // definition is used: the returned pointer shares ownership of the whole tree, which
            // keeps the zone inside it alive after this function returns.
            if (name && ZoneNamed(name)) return {false, false, name, {}};
            if (icaltimezone* own = FileZone(root.get(), name))
                return {false, false, name,
                        std::shared_ptr<icaltimezone>(std::shared_ptr(std::move(root)), own)};
        }
    }
    return SystemTimeForm(allDay);
}

namespace {

// Breaks a long property with CRLF and a space and adds the closing CRLF, so callers pass one line
// without an ending. Widths are bytes, not characters.
std::string Fold(std::string line) {
    std::string folded;
    std::size_t width = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character. A break waits until the character
        // is complete, or a reader that decodes line by line would see two broken halves.
        const bool continuation = (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80;
        if (width >= 74 && !continuation) {
            folded += "\r\n ";
            // The space that opens the next line counts towards its width.
            width = 1;
        }
        folded += line[i];
        ++width;
    }
    return folded + "\r\n";
}

std::string Escaped(std::u16string_view value) {
    std::string result;
    for (char ch : ToUtf8(value)) {
        // Dropped, so that a CRLF in the text becomes one \n and not two.
        if (ch == '\r') continue;
        if (ch == '\n') {
            result += "\\n";
            continue;
        }
        // These three separate values or start an escape in calendar text: "a;b" is written as
        // "a\;b".
        if (ch == '\\' || ch == ';' || ch == ',') result += '\\';
        result += ch;
    }
    return result;
}

// With the date format, 2024, 3 and 5 give "20240305".
std::string Digits(const char* format, int a, int b, int c) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

std::string DateText(const icaltimetype& time) {
    return Digits("%04d%02d%02d", time.year, time.month, time.day);
}

std::string DateTimeText(const icaltimetype& time) {
    return DateText(time) + "T" + Digits("%02d%02d%02d", time.hour, time.minute, time.second);
}

// Quoted when the value holds a character that ends a parameter, as
// Outlook's zone names ("(UTC+01:00) Amsterdam, Berlin, ...") do.
std::string ParameterValue(const std::string& value) {
    return value.find_first_of(":;,") == std::string::npos ? value : '"' + value + '"';
}

// The local time in the form's zone, as value text with its parameter.
std::string FormValue(LocalSeconds time, const TimeForm& form) {
    auto libical = LockLibical();
    if (form.date) return ";VALUE=DATE:" + DateText(DateFromLocal(time));
    if (form.utc) return ":" + DateTimeText(FromLocal(time, icaltimezone_get_utc_timezone())) + "Z";
    if (form.tzid.empty()) return ":" + DateTimeText(FromLocal(time, nullptr));
    // The file's own zone goes first; a lookup by name might not know it.
    icaltimezone* zone = form.fileZone ? form.fileZone.get() : ZoneNamed(form.tzid);
    return ";TZID=" + ParameterValue(form.tzid) + ":" + DateTimeText(FromLocal(time, zone));
}

}  // namespace

std::string TextProperty(std::string_view name, std::u16string_view value) {
    return Fold(std::string(name) + ":" + Escaped(value));
}

// "Work, , Home" gives "Work" and "Home": blanks around a name are trimmed and empty names
// dropped. The views point into the argument, which must outlive them.
std::vector<std::u16string_view> CategoryNames(std::u16string_view categories) {
    std::vector<std::u16string_view> names;
    std::size_t begin = 0;
    while (begin <= categories.size()) {
        std::size_t end = categories.find(u',', begin);
        if (end == std::u16string_view::npos) end = categories.size();
        std::u16string_view name = categories.substr(begin, end - begin);
        while (!name.empty() && name.front() == u' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == u' ') name.remove_suffix(1);
        if (!name.empty()) names.push_back(name);
        // One past the comma. After the last name this is size + 1, which ends the loop.
        begin = end + 1;
    }
    return names;
}

std::string CategoriesProperty(std::u16string_view categories) {
    std::string values;
    // Each name is escaped by itself, since the commas between names must stay plain to separate
    // them. No names at all gives no property.
    for (std::u16string_view name : CategoryNames(categories))
        values += (values.empty() ? "" : ",") + Escaped(name);
    return values.empty() ? std::string() : Fold("CATEGORIES:" + values);
}

std::string TimeProperty(std::string_view name, LocalSeconds time, const TimeForm& form) {
    return Fold(std::string(name) + FormValue(time, form));
}

// The counterpart of PatternOf. Type 3 with mask 4 and instance 2 becomes
// FREQ=MONTHLY;BYDAY=TU;BYSETPOS=2. The type, month and day are clamped, so numbers out of range
// still give a rule that parses.
std::string RuleProperty(const Pattern& pattern, const TimeForm& form, LocalSeconds start) {
    static constexpr const char* kFrequencies[] = {"DAILY",  "WEEKLY", "MONTHLY", "MONTHLY",
                                                   "YEARLY", "YEARLY", "YEARLY"};
    const int type = std::clamp(pattern.type, 0, 6);
    std::string rule = std::string("RRULE:FREQ=") + kFrequencies[type];
    if (pattern.interval > 1) rule += ";INTERVAL=" + std::to_string(pattern.interval);
    // A pattern without weekdays uses that of the start, so BYDAY is never written empty.
    const int mask = pattern.dayOfWeekMask ? pattern.dayOfWeekMask : 1 << WeekdayOf(start);
    const bool nth = type == 3 || type == 6;
    if (type >= 5) rule += ";BYMONTH=" + std::to_string(std::clamp(pattern.monthOfYear, 1, 12));
    if (type == 1 || nth) {
        std::string days;
        for (int day = 0; day < 7; ++day)
            if (mask & (1 << day))
                days += (days.empty() ? "" : ",") + std::string(kWeekdayCodes[day]);
        rule += ";BYDAY=" + days;
        if (nth)
            rule += ";BYSETPOS=" +
                    std::to_string(pattern.instance >= 5 ? -1 : std::max(1, pattern.instance));
    }
    if (type == 2 || type == 5)
        rule += ";BYMONTHDAY=" + std::to_string(std::clamp(pattern.dayOfMonth, 1, 31));
    // A rule may hold COUNT or UNTIL but not both, so a count wins over an end date.
    if (pattern.occurrences > 0) {
        rule += ";COUNT=" + std::to_string(pattern.occurrences);
    } else if (pattern.endDate > 0) {
        // Through the whole last day, in the form of the series' start.
        TimeForm until = form;
        // An UNTIL has no place for a zone parameter, so a timed series gives it in UTC.
        if (!until.date) until = {false, true, {}, {}};
        // For a timed series this is 23:59:59 local time on the end day, so that an occurrence
        // late on that day is still included.
        const LocalSeconds last =
            DayOf(pattern.endDate) * kSecondsPerDay + (form.date ? 0 : kSecondsPerDay - 1);
        const std::string value = FormValue(last, until);
        // Drops everything up to the colon, as UNTIL takes the bare value. The first colon is the
        // right one because neither form used here names a zone.
        rule += ";UNTIL=" + value.substr(value.find(':') + 1);
    }
    return Fold(rule);
}

// 15 gives TRIGGER:-PT15M, before the start; -10 gives TRIGGER:PT10M, after it.
std::string TriggerProperty(int minutesBefore) {
    return Fold("TRIGGER:" + std::string(minutesBefore < 0 ? "PT" : "-PT") +
                std::to_string(std::abs(minutesBefore)) + "M");
}

std::string AlarmBlock(int minutesBefore) {
    return "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\n" +
           TriggerProperty(minutesBefore) + "END:VALARM\r\n";
}

// Tentative and out of office are both OPAQUE here; BusyStatusProperty keeps them apart.
std::string TranspProperty(int busyStatus) {
    return Fold(busyStatus == 0 ? "TRANSP:TRANSPARENT" : "TRANSP:OPAQUE");
}

std::string BusyStatusProperty(int busyStatus) {
    return Fold(std::string(kBusyStatusName) + ":" +
                kBusyStatusValues[std::clamp(busyStatus, 0, 3)]);
}

std::string ClassProperty(int sensitivity) {
    return Fold(sensitivity == 0 ? "CLASS:PUBLIC" : "CLASS:PRIVATE");
}

std::string TimeZoneBlock(const std::string& olsonName, LocalSeconds since) {
    auto libical = LockLibical();
    // Only a zone of the Olson database: peers that do not know a name (a
    // Windows one, as Outlook writes them without a VTIMEZONE) build the
    // zone from the block, and some cannot read libical's rules, whose
    // UNTIL is in UTC over a local start (khal skips the whole file).
    icaltimezone* zone = icaltimezone_get_builtin_timezone(olsonName.c_str());
    if (!zone || zone == icaltimezone_get_utc_timezone()) return {};
    // A clone, because the truncation below would otherwise cut the built-in zone that the rest of
    // the process shares.
    IcalComponent block(icalcomponent_new_clone(icaltimezone_get_component(zone)));
    if (!block) return {};
    // Rules that ended before the first of January of this year are left out, as no time in the
    // item needs them.
    const CivilTime year = ToCivil(since);
    icaltimetype start = icaltime_null_time();
    start.year = year.year;
    start.month = 1;
    start.day = 1;
    start.zone = icaltimezone_get_utc_timezone();
    icaltimezone_truncate_vtimezone(block.get(), start, icaltime_null_time(), 0);
    // Plain Olson names: peers skip a file whose TZID carries libical's prefix.
    if (icalproperty* tzid = icalcomponent_get_first_property(block.get(), ICAL_TZID_PROPERTY))
        icalproperty_set_tzid(tzid, olsonName.c_str());
    return TakeIcalString(icalcomponent_as_ical_string_r(block.get()));
}

std::string UtcStampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    return stamp;
}

std::string NewCalendarText(const std::string& uid, const Fields& fields, const Pattern* pattern) {
    const TimeForm form = SystemTimeForm(fields.allDay);
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hollowmere//Pellucan//EN\r\n";
    // The zone must be defined in the file that names it. The block is empty for a zone libical
    // does not know by this name.
    if (!form.tzid.empty()) text += TimeZoneBlock(form.tzid, fields.start);
    text += "BEGIN:VEVENT\r\n" + Fold("UID:" + uid);
    text += "DTSTAMP:" + UtcStampNow() + "\r\n";
    text += TimeProperty("DTSTART", fields.start, form);
    // For an all-day item this is the midnight after the last day, as the fields hold it and DTEND
    // expects.
    text += TimeProperty("DTEND", fields.end, form);
    if (pattern) text += RuleProperty(*pattern, form, fields.start);
    // An empty SUMMARY is a libical error, which would make the file read-only.
    if (!fields.subject.empty()) text += TextProperty("SUMMARY", fields.subject);
    if (!fields.location.empty()) text += TextProperty("LOCATION", fields.location);
    if (!fields.body.empty()) text += TextProperty("DESCRIPTION", fields.body);
    text += CategoriesProperty(fields.categories);
    text += TranspProperty(fields.busyStatus);
    // TRANSP alone reads back as free (0) or busy (2), so only the other states need the extra
    // property.
    if (fields.busyStatus != 2 && fields.busyStatus != 0)
        text += BusyStatusProperty(fields.busyStatus);
    if (fields.sensitivity != 0) text += ClassProperty(fields.sensitivity);
    if (fields.reminderSet) text += AlarmBlock(fields.reminderMinutes);
    return text + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

std::string MintUid() {
    // Each thread seeds its own generator once, so no lock is needed.
    thread_local std::mt19937_64 random{std::random_device{}()};
    char text[40];
    // Two 64-bit numbers of 16 hex digits and a hyphen make 33 characters, which fit the buffer
    // with the closing zero.
    std::snprintf(text, sizeof text, "%016llx-%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    return std::string(text) + ".pellucan";
}

}  // namespace device::pim
