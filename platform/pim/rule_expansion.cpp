/*
 * Computes the starts of a repeat rule by plain day arithmetic. SimpleRule::Of accepts the rules
 * this can expand and returns none for the others. A rule's time is cut into periods of interval_
 * days, weeks, months or years, numbered from 0 for the one that holds the start. startsOnDays
 * finds the period numbers through periodOfDay, has periodDays list the days of each, and adds the
 * start's time of day. All of it is wall-clock time; converting between zones is left to the
 * caller.
 */
#include "platform/pim/rule_expansion.h"

#include <algorithm>
#include <cstdlib>

namespace device::pim {
namespace {

bool Unused(const short* values) { return values[0] == ICAL_RECURRENCE_ARRAY_MAX; }

// The end mark closes a list that does not fill its array; a full one has no mark, so N bounds the
// loop too.
template <std::size_t N>
std::vector<int> Values(const short (&values)[N]) {
    std::vector<int> result;
    for (std::size_t i = 0; i < N && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        result.push_back(values[i]);
    return result;
}

// Rounds down where C++ rounds towards zero: -1 by 7 gives -1, not 0, so a day before the start
// does not fall into period 0. The divisor must be positive.
std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int Weekday(std::int64_t day) { return WeekdayOf(day * kSecondsPerDay); }

int MonthLength(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

std::int64_t DayNumber(int year, int month, int day) {
    return DayOf(FromCivil({year, month, day, 0, 0, 0}));
}

bool Contains(const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The days of a period at the positions BYSETPOS names, in order.
void KeepPositions(const std::vector<int>& positions, std::vector<std::int64_t>& days) {
    // Needs the days in ascending order. Of four days, -1 gives index 3, the last, and 5 gives
    // index 4, which is dropped. Positions such as 1 and -1 can name the same day, hence the
    // removal of duplicates.
    std::vector<std::int64_t> kept;
    const auto size = static_cast<int>(days.size());
    for (int position : positions) {
        const int index = position > 0 ? position - 1 : size + position;
        if (index >= 0 && index < size) kept.push_back(days[static_cast<std::size_t>(index)]);
    }
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    days = std::move(kept);
}

}  // namespace

std::optional<SimpleRule> SimpleRule::Of(const icalrecurrencetype& rule, LocalSeconds start,
                                         LocalSeconds until) {
    const auto frequency = rule.freq;
    // Relies on the order of libical's enum, where the frequencies below a day come before daily
    // and the value for no recurrence after yearly.
    if (frequency < ICAL_DAILY_RECURRENCE || frequency > ICAL_YEARLY_RECURRENCE) return {};
    if (!Unused(rule.by_second) || !Unused(rule.by_minute) || !Unused(rule.by_hour) ||
        !Unused(rule.by_year_day) || !Unused(rule.by_week_no) || rule.rscale || rule.count < 0 ||
        rule.interval > 1000)
        return {};
    SimpleRule simple;
    simple.frequency_ = frequency;
    // At least 1, since periodOfDay divides by it.
    simple.interval_ = std::max<int>(1, rule.interval);
    simple.count_ = rule.count;
    simple.start_ = start;
    simple.until_ = until;
    simple.startDay_ = DayOf(start);
    simple.timeOfDay_ = start - simple.startDay_ * kSecondsPerDay;
    const CivilTime civil = ToCivil(start);
    simple.startYear_ = civil.year;
    simple.startMonth_ = civil.month;
    simple.startDayOfMonth_ = civil.day;
    const int weekStart =
        rule.week_start == ICAL_NO_WEEKDAY ? 1 : static_cast<int>(rule.week_start) - 1;
    // The first day of the week that holds the start; with an interval above 1 it decides which
    // weeks count. A Wednesday (3) with weeks from Monday (1) goes back (3 - 1 + 7) % 7 = 2 days.
    simple.firstWeekDay_ = simple.startDay_ - (Weekday(simple.startDay_) - weekStart + 7) % 7;
    simple.months_ = Values(rule.by_month);
    simple.monthDays_ = Values(rule.by_month_day);
    simple.setPositions_ = Values(rule.by_set_pos);
    // In order, so that a yearly period lists its days ascending, as KeepPositions and the early
    // returns of startsOnDays need.
    std::sort(simple.months_.begin(), simple.months_.end());
    for (int month : simple.months_)
        if (month < 1 || month > 12) return {};
    // libical counts no days from a month's end in a daily rule, and no
    // positions within a day or a week: those stay libical's.
    for (int day : simple.monthDays_)
        if (day == 0 || std::abs(day) > 31 || frequency == ICAL_WEEKLY_RECURRENCE ||
            (day < 0 && frequency == ICAL_DAILY_RECURRENCE))
            return {};
    if (!simple.setPositions_.empty() && frequency < ICAL_MONTHLY_RECURRENCE) return {};
    for (int position : simple.setPositions_)
        if (position == 0 || std::abs(position) > 366) return {};
    // Each value packs a weekday and a position: -1FR gives weekday 5 and position -1, while a
    // plain FR has position 0 and means every Friday of the period.
    for (int value : Values(rule.by_day)) {
        const int weekday =
            static_cast<int>(icalrecurrencetype_day_day_of_week(static_cast<short>(value))) - 1;
        const int position = icalrecurrencetype_day_position(static_cast<short>(value));
        if (weekday < 0 || weekday > 6) return {};
        if (position == 0) {
            simple.weekdays_.push_back(weekday);
            continue;
        }
        // A position counts within a month (within a year needs libical).
        if (frequency != ICAL_MONTHLY_RECURRENCE &&
            !(frequency == ICAL_YEARLY_RECURRENCE && !simple.months_.empty()))
            return {};
        if (std::abs(position) > 5) return {};
        simple.positionedDays_.emplace_back(weekday, position);
    }
    const bool byDay = !simple.weekdays_.empty() || !simple.positionedDays_.empty();
    // Days of a year without its months are libical's too.
    if (frequency == ICAL_YEARLY_RECURRENCE && simple.months_.empty() &&
        (byDay || !simple.monthDays_.empty()))
        return {};
    // A start that the rule does not give is shown all the same (by the
    // caller); whether libical counts it is libical's to say.
    std::vector<std::int64_t> first;
    // Has to come after all the fields above are set, because periodDays reads them.
    simple.periodDays(0, first);
    if (simple.count_ > 0 && !std::binary_search(first.begin(), first.end(), simple.startDay_))
        return {};
    return simple;
}

bool SimpleRule::monthAllowed(int month) const {
    return months_.empty() || Contains(months_, month);
}

// The day of the month and the weekday must both fit when the rule names both, as for a Friday the
// 13th; among the weekdays, one match is enough. A negative day counts from the end: -1 in a month
// of 30 is 30 + 1 - 1 = 30.
bool SimpleRule::dayMatches(int day, int length, int weekday) const {
    if (!monthDays_.empty() && std::none_of(monthDays_.begin(), monthDays_.end(), [&](int wanted) {
            return wanted > 0 ? wanted == day : length + 1 + wanted == day;
        }))
        return false;
    if (weekdays_.empty() && positionedDays_.empty()) return true;
    if (Contains(weekdays_, weekday)) return true;
    // Days 8 to 14 hold the second of each weekday: (8 - 1) / 7 + 1 = 2. From the end of a 30-day
    // month, days 24 to 30 hold the last: (30 - 24) / 7 + 1 = 1, which matches -1.
    return std::any_of(positionedDays_.begin(), positionedDays_.end(), [&](const auto& wanted) {
        const auto [wantedDay, position] = wanted;
        return wantedDay == weekday &&
               (position > 0 ? (day - 1) / 7 + 1 == position : (length - day) / 7 + 1 == -position);
    });
}

void SimpleRule::monthDays(int year, int month, std::vector<std::int64_t>& days) const {
    const int length = MonthLength(year, month);
    const std::int64_t first = DayNumber(year, month, 1);
    if (monthDays_.empty() && weekdays_.empty() && positionedDays_.empty()) {
        // A month too short for the start's day is skipped, not moved to its last day: a series
        // from the 31st has nothing in April.
        if (startDayOfMonth_ <= length) days.push_back(first + startDayOfMonth_ - 1);
        return;
    }
    const int firstWeekday = Weekday(first);
    for (int day = 1; day <= length; ++day)
        if (dayMatches(day, length, (firstWeekday + day - 1) % 7)) days.push_back(first + day - 1);
}

void SimpleRule::periodDays(std::int64_t period, std::vector<std::int64_t>& days) const {
    days.clear();
    switch (frequency_) {
        case ICAL_DAILY_RECURRENCE: {
            const std::int64_t day = startDay_ + period * interval_;
            const CivilTime civil = ToCivil(day * kSecondsPerDay);
            if (monthAllowed(civil.month) &&
                dayMatches(civil.day, MonthLength(civil.year, civil.month), Weekday(day)))
                days.push_back(day);
            break;
        }
        case ICAL_WEEKLY_RECURRENCE: {
            const std::int64_t weekStart = firstWeekDay_ + period * 7 * interval_;
            for (std::int64_t day = weekStart; day < weekStart + 7; ++day) {
                const int weekday = Weekday(day);
                const bool wanted = weekdays_.empty() ? weekday == Weekday(startDay_)
                                                      : Contains(weekdays_, weekday);
                if (wanted && monthAllowed(ToCivil(day * kSecondsPerDay).month))
                    days.push_back(day);
            }
            break;
        }
        case ICAL_MONTHLY_RECURRENCE: {
            // Months are counted through the years, so that a step can cross into the next:
            // November 2023 plus 2 is 2023 * 12 + 10 + 2 = 24288, which is year 2024 and month 1.
            const std::int64_t month = startYear_ * 12 + startMonth_ - 1 + period * interval_;
            const int year = static_cast<int>(FloorDivide(month, 12));
            const int monthOfYear = static_cast<int>(month - year * 12) + 1;
            if (monthAllowed(monthOfYear)) monthDays(year, monthOfYear, days);
            break;
        }
        default: {
            const int year = static_cast<int>(startYear_ + period * interval_);
            if (months_.empty()) monthDays(year, startMonth_, days);
            for (int month : months_) monthDays(year, month, days);
        }
    }
    // Positions count within the whole period, including days before the start; startsOnDays drops
    // those afterwards.
    if (!setPositions_.empty()) KeepPositions(setPositions_, days);
}

// The inverse of periodDays. A day in a gap between periods gets the period before it: with every
// second week, day 10 from firstWeekDay_ gives 10 / 14 = 0.
std::int64_t SimpleRule::periodOfDay(std::int64_t day) const {
    switch (frequency_) {
        case ICAL_DAILY_RECURRENCE:
            return FloorDivide(day - startDay_, interval_);
        case ICAL_WEEKLY_RECURRENCE:
            return FloorDivide(day - firstWeekDay_, 7 * interval_);
        case ICAL_MONTHLY_RECURRENCE: {
            const CivilTime civil = ToCivil(day * kSecondsPerDay);
            return FloorDivide(civil.year * 12 + civil.month - startYear_ * 12 - startMonth_,
                               interval_);
        }
        default:
            return FloorDivide(ToCivil(day * kSecondsPerDay).year - startYear_, interval_);
    }
}

std::vector<LocalSeconds> SimpleRule::startsOnDays(std::int64_t firstDay, std::int64_t lastDay,
                                                   std::size_t most) const {
    std::vector<LocalSeconds> starts;
    std::vector<std::int64_t> days;
    int taken = 0;  // of the count
    const std::int64_t lastPeriod =
        std::min(periodOfDay(lastDay), periodOfDay(DayOf(std::min(until_, kNoDate))));
    // A rule with a count begins at period 0, because starts before firstDay use up the count too;
    // the others jump straight to the asked days. lastPeriod ends the loop even for a rule that
    // gives no day at all.
    for (std::int64_t period = counted() ? 0 : std::max<std::int64_t>(0, periodOfDay(firstDay));
         period <= lastPeriod; ++period) {
        periodDays(period, days);
        for (std::int64_t day : days) {
            const LocalSeconds start = day * kSecondsPerDay + timeOfDay_;
            if (start < start_) continue;
            // The count is taken before the firstDay test, so with a count of 3 and two starts
            // before firstDay just one is left to return. Days ascend, so the first one past a
            // limit ends the work. A start equal to until_ is still kept.
            if (start > until_ || day > lastDay || (counted() && ++taken > count_)) return starts;
            if (day < firstDay) continue;
            starts.push_back(start);
            if (starts.size() >= most) return starts;
        }
    }
    return starts;
}

}  // namespace device::pim
