/*
 * Decides by calendar arithmetic on whole day numbers whether a repeat pattern names a day.
 * PatternNamesDay tests one day: it measures the distance from the first day in the pattern's
 * unit, asks IsStep whether the interval divides it, and checks the weekday, the date or the place
 * in the month. FirstOccurrenceDay runs that test day by day and is the one that applies the end
 * date. SameRepetition compares two patterns by the fields their type uses. No state is kept
 * between calls.
 */
#include "platform/form/form_pattern.h"

#include "platform/pim/pim.h"

namespace device::pim {
namespace {

// 28 years hold at most 28 * 365 + 7 = 10227 days; this gives 10248, so the search covers them
// whole.
constexpr std::int64_t kSearchDays = 28 * 366;

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

CivilTime CivilDay(std::int64_t day) { return ToCivil(day * kSecondsPerDay); }

int WeekdayOfDay(std::int64_t day) { return WeekdayOf(day * kSecondsPerDay); }

// Weeks begin on Monday, as an iCalendar rule's weeks do by default.
std::int64_t MondayOf(std::int64_t day) { return day - (WeekdayOfDay(day) + 6) % 7; }

// The Instance-th (5: last) of the month's days whose weekday the mask holds.
bool IsNthWeekday(const Pattern& pattern, std::int64_t day) {
    if (!(pattern.dayOfWeekMask & (1 << WeekdayOfDay(day)))) return false;
    const CivilTime date = CivilDay(day);
    const std::int64_t monthStart = day - (date.day - 1);
    const int length = DaysInMonth(date.year, date.month);
    int position = 0, count = 0;
    for (int d = 0; d < length; ++d) {
        if (!(pattern.dayOfWeekMask & (1 << WeekdayOfDay(monthStart + d)))) continue;
        ++count;
        if (d == date.day - 1) position = count;
    }
    // A fourth Monday fits instance 4, and also instance 5 when the month has just four. Several
    // weekdays in the mask are counted together.
    return pattern.instance >= 5 ? position == count : position == pattern.instance;
}

// Zero units, the first period itself, count as a step. The test for a positive interval also
// prevents a division by zero.
bool IsStep(std::int64_t units, int interval) { return interval > 0 && units % interval == 0; }

}  // namespace

bool SameRepetition(const Pattern& a, const Pattern& b) {
    if (a.type != b.type || a.interval != b.interval || a.occurrences != b.occurrences ||
        a.endDate != b.endDate)
        return false;
    const bool nth = a.type == olRecursMonthNth || a.type == olRecursYearNth;
    const bool yearly = a.type == olRecursYearly || a.type == olRecursYearNth;
    if ((a.type == olRecursWeekly || nth) && a.dayOfWeekMask != b.dayOfWeekMask) return false;
    if (nth && a.instance != b.instance) return false;
    if ((a.type == olRecursMonthly || a.type == olRecursYearly) && a.dayOfMonth != b.dayOfMonth)
        return false;
    return !yearly || a.monthOfYear == b.monthOfYear;
}

bool PatternNamesDay(const Pattern& pattern, std::int64_t firstDay, std::int64_t day) {
    if (day < firstDay) return false;
    const CivilTime first = CivilDay(firstDay);
    const CivilTime date = CivilDay(day);
    // From November 2023 to February 2024 this is 1 * 12 + (2 - 11) = 3.
    const std::int64_t months = (date.year - first.year) * 12 + (date.month - first.month);
    switch (pattern.type) {
        case olRecursDaily:
            return IsStep(day - firstDay, pattern.interval);
        case olRecursWeekly:
            // Weeks are counted between Mondays, not in sevens from the first day: after a
            // Wednesday start with interval 2, the Monday 5 days later is in week 1 and not named,
            // the one 12 days later is in week 2 and is.
            return (pattern.dayOfWeekMask & (1 << WeekdayOfDay(day))) &&
                   IsStep((MondayOf(day) - MondayOf(firstDay)) / 7, pattern.interval);
        case olRecursMonthly:
            // A day 31 skips the shorter months instead of moving to their last day.
            return date.day == pattern.dayOfMonth && IsStep(months, pattern.interval);
        case olRecursMonthNth:
            return IsStep(months, pattern.interval) && IsNthWeekday(pattern, day);
        case olRecursYearly:
            return date.month == pattern.monthOfYear && date.day == pattern.dayOfMonth &&
                   IsStep(date.year - first.year, pattern.interval);
        case olRecursYearNth:
            return date.month == pattern.monthOfYear &&
                   IsStep(date.year - first.year, pattern.interval) && IsNthWeekday(pattern, day);
        default:
            return false;
    }
}

std::optional<std::int64_t> FirstOccurrenceDay(const Pattern& pattern, std::int64_t firstDay) {
    if (pattern.interval < 1 || pattern.occurrences < 0) return std::nullopt;
    std::int64_t last = firstDay + kSearchDays;
    // An end date counts only when no number of times is set, and its own day is still included.
    if (pattern.occurrences == 0 && pattern.endDate > 0)
        last = std::min(last, DayOf(pattern.endDate));
    for (std::int64_t day = firstDay; day <= last; ++day)
        if (PatternNamesDay(pattern, firstDay, day)) return day;
    return std::nullopt;
}

}  // namespace device::pim
