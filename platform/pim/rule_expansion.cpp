/*
 * Turns a parsed iCalendar rule into an object that can list its start times over a range of days.
 * Of checks the rule once and normalises it into sorted, bounded lists, and the other methods rely
 * on those checks and only read the result. startsOnDays then finds the periods that cover the
 * wanted days, walks the matching days of each and nests hours, minutes and seconds to build
 * candidate times. BYSETPOS rules pass their candidates through keepPositions first. Candidates
 * must stay in ascending order throughout, because the limits for UNTIL, COUNT and the last day
 * end the walk at the first time that exceeds them.
 */
#include "platform/pim/rule_expansion.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace device::pim {
namespace {

// A BYSETPOS rule lists every candidate of a period before it picks: one
// whose period could hold more than this (every second of a year) is refused.
constexpr std::int64_t kMaxSetCandidates = 1 << 17;

// libical marks the end of a BYxxx list with ICAL_RECURRENCE_ARRAY_MAX. The bound on N covers an
// array filled to its last slot, which has no room for the marker.
template <std::size_t N>
std::vector<int> Values(const short (&values)[N]) {
    std::vector<int> result;
    for (std::size_t i = 0; i < N && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        result.push_back(values[i]);
    return result;
}

// Rounds down where plain C++ division rounds towards zero, so days and times before the start
// land in period -1 and not in period 0. With a = -1 and b = 7 it gives -((1 + 6) / 7) = -1. b
// must be positive.
std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
std::int64_t Modulo(std::int64_t a, std::int64_t b) { return a - FloorDivide(a, b) * b; }

int Weekday(std::int64_t day) { return WeekdayOf(day * kSecondsPerDay); }

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int MonthLength(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

std::int64_t DayNumber(int year, int month, int day) {
    return DayOf(FromCivil({year, month, day, 0, 0, 0}));
}

bool Contains(const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Whether day `index` of a span of `length` days (a month or a year) is
// the one a BYxxx value counts: from the start when positive, from the end
// when negative.
bool Counts(int wanted, int index, int length) {
    // With 31 days, -1 gives 31 + 1 - 1 = 31, the last day. A negative value reaching back past
    // the first day gives an index below 1 and matches nothing.
    return wanted > 0 ? wanted == index : length + 1 + wanted == index;
}

bool AllWithin(const std::vector<int>& values, int low, int high) {
    return std::all_of(values.begin(), values.end(),
                       [&](int value) { return value >= low && value <= high; });
}
bool AllNonZeroWithin(const std::vector<int>& values, int limit) {
    return std::all_of(values.begin(), values.end(),
                       [&](int value) { return value != 0 && std::abs(value) <= limit; });
}

// The first day of week 1 of `year`: the first week (begun on `weekStart`)
// with at least four of its days in the year.
std::int64_t FirstWeekOf(int year, int weekStart) {
    const std::int64_t first = DayNumber(year, 1, 1);
    // The number of days, 0 to 6, by which the week holding 1 January began before it. At 4 or
    // more at most three days of that week are in the year, so week 1 is the next one. With weeks
    // from Monday, a Friday 1 January gives 4 and week 1 starts on 4 January; a Thursday gives 3
    // and week 1 starts on 29 December.
    const int before = (Weekday(first) - weekStart + 7) % 7;
    return first - before + (before >= 4 ? 7 : 0);
}

// The seconds of one unit of a rule that repeats within the day; 0 for one
// that repeats by days.
LocalSeconds UnitOf(icalrecurrencetype_frequency frequency) {
    switch (frequency) {
        case ICAL_SECONDLY_RECURRENCE:
            return 1;
        case ICAL_MINUTELY_RECURRENCE:
            return 60;
        case ICAL_HOURLY_RECURRENCE:
            return 3600;
        default:
            return 0;
    }
}

}  // namespace

// Builds the rule in steps that depend on each other: the frequency is checked before it is
// compared, and the BYxxx lists are range-checked before any matching code can use them. An empty
// result means the rule is refused as a whole; no part is dropped to make the rest fit.
std::optional<RepeatRule> RepeatRule::Of(const icalrecurrencetype& rule, LocalSeconds start,
                                         LocalSeconds until, bool dateStart) {
    const auto frequency = rule.freq;
    // libical orders the frequencies from secondly up to yearly, so this range test also rejects
    // ICAL_NO_RECURRENCE. The comparisons with < and <= further down rest on the same order.
    if (frequency < ICAL_SECONDLY_RECURRENCE || frequency > ICAL_YEARLY_RECURRENCE || rule.rscale ||
        rule.count < 0)
        return {};
    RepeatRule result;
    result.frequency_ = frequency;
    // The interval is a divisor in periodOfDay and the step in forEachValue, so it must be at
    // least 1.
    result.interval_ = std::max<int>(1, rule.interval);
    result.count_ = rule.count;
    result.start_ = start;
    result.until_ = until;
    result.startDay_ = DayOf(start);
    result.startCivil_ = ToCivil(start);
    // libical numbers weekdays from 1 for Sunday, here they run from 0. Without a WKST the week
    // starts on Monday.
    result.weekStart_ =
        rule.week_start == ICAL_NO_WEEKDAY ? 1 : static_cast<int>(rule.week_start) - 1;
    // Steps back 0 to 6 days to the start of the week. A Wednesday start with weeks from Monday
    // gives (3 - 1 + 7) % 7 = 2 days.
    result.startWeek_ = result.startDay_ - (Weekday(result.startDay_) - result.weekStart_ + 7) % 7;
    result.months_ = Values(rule.by_month);
    result.weekNumbers_ = Values(rule.by_week_no);
    result.yearDays_ = Values(rule.by_year_day);
    result.monthDays_ = Values(rule.by_month_day);
    result.setPositions_ = Values(rule.by_set_pos);
    const bool yearly = frequency == ICAL_YEARLY_RECURRENCE;
    // Months have no negative form, while the other lists may count from the end and so exclude
    // only zero. Counts and keepPositions depend on zero being gone.
    if (!AllWithin(result.months_, 1, 12) || !AllNonZeroWithin(result.monthDays_, 31) ||
        !AllNonZeroWithin(result.yearDays_, 366) || !AllNonZeroWithin(result.weekNumbers_, 53) ||
        !AllNonZeroWithin(result.setPositions_, 366))
        return {};
    // The parts RFC 5545 allows only in some frequencies.
    if ((!result.weekNumbers_.empty() && !yearly) ||
        (!result.monthDays_.empty() && frequency == ICAL_WEEKLY_RECURRENCE) ||
        (!result.yearDays_.empty() && frequency >= ICAL_DAILY_RECURRENCE &&
         frequency <= ICAL_MONTHLY_RECURRENCE))
        return {};
    // libical packs the weekday and its position into one short, with position 0 for a plain
    // weekday such as MO and -1 for the last one, as in -1FR.
    for (int value : Values(rule.by_day)) {
        const int weekday =
            static_cast<int>(icalrecurrencetype_day_day_of_week(static_cast<short>(value))) - 1;
        const int position = icalrecurrencetype_day_position(static_cast<short>(value));
        if (weekday < 0 || weekday > 6 || std::abs(position) > 53) return {};
        if (position == 0) {
            result.weekdays_.push_back(weekday);
            continue;
        }
        // A position needs a month or a year to count within, so it is accepted only in monthly
        // rules and in yearly rules without week numbers.
        if (frequency != ICAL_MONTHLY_RECURRENCE && !(yearly && result.weekNumbers_.empty()))
            return {};
        result.positionedDays_.emplace_back(weekday, position);
    }
    const std::vector<int> hours = Values(rule.by_hour), minutes = Values(rule.by_minute);
    std::vector<int> seconds = Values(rule.by_second);
    if (dateStart && (!hours.empty() || !minutes.empty() || !seconds.empty())) return {};
    if (!AllWithin(hours, 0, 23) || !AllWithin(minutes, 0, 59) || !AllWithin(seconds, 0, 60))
        return {};
    std::erase(seconds, 60);  // a leap second, which local time never shows
    // Each unit: the listed values; every value where the rule repeats in
    // that unit or a smaller one; else the start's.
    const auto unitsOf = [&](std::vector<int> listed, icalrecurrencetype_frequency finest,
                             int count, int startValue) {
        Units units;
        // A date start has one candidate a day, at midnight, whatever the frequency.
        if (dateStart) {
            units.values = {0};
        } else if (!listed.empty()) {
            // Lists may arrive in any order and with repeats. Sorting keeps the candidates
            // ascending, and removing repeats stops one time from being counted twice against
            // COUNT.
            std::sort(listed.begin(), listed.end());
            listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
            units.values = std::move(listed);
        } else if (frequency <= finest) {
            // A smaller frequency value is a finer one. A minutely rule therefore gets all 24
            // hours and all 60 minutes, but only the start's second.
            for (int value = 0; value < count; ++value) units.values.push_back(value);
        } else {
            units.values = {startValue};
        }
        // True also for a rule that lists every value itself, so forEachValue can step through
        // that one too.
        units.all = static_cast<int>(units.values.size()) == count;
        return units;
    };
    result.hours_ = unitsOf(hours, ICAL_HOURLY_RECURRENCE, 24, result.startCivil_.hour);
    result.minutes_ = unitsOf(minutes, ICAL_MINUTELY_RECURRENCE, 60, result.startCivil_.minute);
    result.seconds_ = unitsOf(seconds, ICAL_SECONDLY_RECURRENCE, 60, result.startCivil_.second);
    if (!result.setPositions_.empty()) {
        // BYSETPOS has to pick from what some other BYxxx part produces. The seconds are read from
        // the rule again because a 60 has already been erased from the local list.
        const bool namesParts = !result.months_.empty() || !result.weekNumbers_.empty() ||
                                !result.yearDays_.empty() || !result.monthDays_.empty() ||
                                !result.weekdays_.empty() || !result.positionedDays_.empty() ||
                                !hours.empty() || !minutes.empty() ||
                                !Values(rule.by_second).empty();
        const std::int64_t days = yearly                                 ? 366
                                  : frequency == ICAL_MONTHLY_RECURRENCE ? 31
                                  : frequency == ICAL_WEEKLY_RECURRENCE  ? 7
                                                                         : 1;
        // An upper bound for one period, which limits the vector startsOnDays fills. A monthly
        // rule with every hour and minute and one second gives 31 * 24 * 60 = 44640 and passes;
        // the yearly equivalent gives 366 * 1440 = 527040 and is refused.
        const std::int64_t candidates =
            days *
            static_cast<std::int64_t>(result.hours_.values.size() * result.minutes_.values.size() *
                                      result.seconds_.values.size());
        if (!namesParts || candidates > kMaxSetCandidates) return {};
    }
    return result;
}

// Period 0 holds the start, and INTERVAL is already divided in, so consecutive numbers are
// consecutive repeats. A day in a skipped stretch gets the number of the repeat before it: in a
// rule for every second week, day 10 after startWeek_ gives 10 / 14 = 0, though periodDays(0)
// covers only days 0 to 6. Rules that repeat within the day use single days here and leave
// INTERVAL to forEachValue.
std::int64_t RepeatRule::periodOfDay(std::int64_t day) const {
    switch (frequency_) {
        case ICAL_DAILY_RECURRENCE:
            return FloorDivide(day - startDay_, interval_);
        case ICAL_WEEKLY_RECURRENCE:
            return FloorDivide(day - startWeek_, 7 * std::int64_t{interval_});
        case ICAL_MONTHLY_RECURRENCE: {
            const CivilTime civil = ToCivil(day * kSecondsPerDay);
            return FloorDivide(std::int64_t{civil.year} * 12 + civil.month -
                                   std::int64_t{startCivil_.year} * 12 - startCivil_.month,
                               interval_);
        }
        case ICAL_YEARLY_RECURRENCE:
            return FloorDivide(ToCivil(day * kSecondsPerDay).year - startCivil_.year, interval_);
        default:
            return day - startDay_;
    }
}

// The reverse of periodOfDay for days that lie inside a repeat. Skipped weeks, months or years
// fall in none of the returned ranges.
std::pair<std::int64_t, std::int64_t> RepeatRule::periodDays(std::int64_t period) const {
    switch (frequency_) {
        case ICAL_DAILY_RECURRENCE: {
            const std::int64_t day = startDay_ + period * interval_;
            return {day, day};
        }
        case ICAL_WEEKLY_RECURRENCE: {
            const std::int64_t first = startWeek_ + period * 7 * interval_;
            return {first, first + 6};
        }
        case ICAL_MONTHLY_RECURRENCE: {
            // Months are counted from zero across years so that the division carries. From
            // November 2023 with an interval of 2, period 1 is 2023 * 12 + 10 + 2 = 24288, which
            // is year 2024 with remainder 0, so January.
            const std::int64_t month =
                std::int64_t{startCivil_.year} * 12 + startCivil_.month - 1 + period * interval_;
            const int year = static_cast<int>(FloorDivide(month, 12));
            const int monthOfYear = static_cast<int>(month - std::int64_t{year} * 12) + 1;
            const std::int64_t first = DayNumber(year, monthOfYear, 1);
            return {first, first + MonthLength(year, monthOfYear) - 1};
        }
        case ICAL_YEARLY_RECURRENCE: {
            const int year = static_cast<int>(startCivil_.year + period * interval_);
            return {DayNumber(year, 1, 1), DayNumber(year, 12, 31)};
        }
        default:
            return {startDay_ + period, startDay_ + period};
    }
}

bool RepeatRule::weekNumberMatches(std::int64_t day) const {
    int year = ToCivil(day * kSecondsPerDay).year;
    // The first days of January can belong to the last week of the year before, and the last days
    // of December to week 1 of the next, so the week's year is settled before counting. With weeks
    // from Monday, 1 January 2021 comes before 4 January and counts as week 53 of 2020.
    if (day < FirstWeekOf(year, weekStart_)) --year;
    if (day >= FirstWeekOf(year + 1, weekStart_)) ++year;
    const std::int64_t first = FirstWeekOf(year, weekStart_);
    const int week = static_cast<int>((day - first) / 7) + 1;
    // 52 or 53, so that -1 finds the last week in either kind of year.
    const int weeks = static_cast<int>((FirstWeekOf(year + 1, weekStart_) - first) / 7);
    return std::any_of(weekNumbers_.begin(), weekNumbers_.end(),
                       [&](int wanted) { return Counts(wanted, week, weeks); });
}

bool RepeatRule::weekdayMatches(std::int64_t day, int weekday, const CivilTime& civil) const {
    if (Contains(weekdays_, weekday)) return true;
    // A numbered weekday counts within the month, or within the year of a
    // yearly rule without months.
    const bool inYear = frequency_ == ICAL_YEARLY_RECURRENCE && months_.empty();
    const int index = inYear ? static_cast<int>(day - DayNumber(civil.year, 1, 1)) + 1 : civil.day;
    const int length =
        inYear ? (IsLeap(civil.year) ? 366 : 365) : MonthLength(civil.year, civil.month);
    return std::any_of(positionedDays_.begin(), positionedDays_.end(), [&](const auto& wanted) {
        // Counts sevens from whichever end the wanted position names. In a month of 31 days, day 8
        // is (8 - 1) / 7 + 1 = 2, the second of its weekday; day 25 is -(6 / 7 + 1) = -1, the
        // last, and day 24 is -(7 / 7 + 1) = -2.
        const int position = wanted.second > 0 ? (index - 1) / 7 + 1 : -((length - index) / 7 + 1);
        return wanted.first == weekday && position == wanted.second;
    });
}

// The parts narrow each other: a day must satisfy every list that is given, so BYMONTHDAY=13 with
// BYDAY=FR leaves only a Friday the 13th. INTERVAL is not tested here; the caller already limits
// the days to a repeated period.
bool RepeatRule::dayMatches(std::int64_t day) const {
    const CivilTime civil = ToCivil(day * kSecondsPerDay);
    if (!months_.empty() && !Contains(months_, civil.month)) return false;
    if (!weekNumbers_.empty() && !weekNumberMatches(day)) return false;
    if (!yearDays_.empty()) {
        const int index = static_cast<int>(day - DayNumber(civil.year, 1, 1)) + 1;
        const int length = IsLeap(civil.year) ? 366 : 365;
        if (std::none_of(yearDays_.begin(), yearDays_.end(),
                         [&](int wanted) { return Counts(wanted, index, length); }))
            return false;
    }
    if (!monthDays_.empty()) {
        const int length = MonthLength(civil.year, civil.month);
        if (std::none_of(monthDays_.begin(), monthDays_.end(),
                         [&](int wanted) { return Counts(wanted, civil.day, length); }))
            return false;
    }
    const bool byDay = !weekdays_.empty() || !positionedDays_.empty();
    if (byDay && !weekdayMatches(day, Weekday(day), civil)) return false;
    // A rule that names no days repeats on the start's day of its period.
    if (byDay || !monthDays_.empty() || !yearDays_.empty() || !weekNumbers_.empty()) return true;
    // A date the period lacks is skipped and not moved: a monthly rule from the 31st passes over
    // shorter months, and a yearly one from 29 February matches only in leap years. Yearly rules
    // with BYMONTH use the start's day in each listed month.
    switch (frequency_) {
        case ICAL_YEARLY_RECURRENCE:
            return civil.day == startCivil_.day &&
                   (!months_.empty() || civil.month == startCivil_.month);
        case ICAL_MONTHLY_RECURRENCE:
            return civil.day == startCivil_.day;
        case ICAL_WEEKLY_RECURRENCE:
            return Weekday(day) == Weekday(startDay_);
        default:
            return true;
    }
}

// Returns false as soon as visit does, which lets the nested calls in forEachCandidate unwind
// together.
template <class Visit>
bool RepeatRule::forEachValue(const Units& units, LocalSeconds prefix, LocalSeconds unit,
                              Visit visit) const {
    // Where the rule repeats in this unit, only every INTERVALth one counts
    // from the start's.
    const bool repeatsHere = UnitOf(frequency_) == unit;
    // How many units past the last repeat a time lies, from 0 to interval_ - 1, also for times
    // before the start. Counting from start_ and not from midnight carries the interval across
    // days.
    const auto offset = [&](LocalSeconds time) {
        return Modulo(FloorDivide(time, unit) - FloorDivide(start_, unit), interval_);
    };
    if (repeatsHere && units.all) {
        // Steps straight to the matching values. For every 5 hours from 10:00, the next midnight
        // is 14 hours on, so late is 4 and the first value is 1, which is 01:00 and 15 hours after
        // the start. If the interval is longer than the prefix, the loop may give nothing.
        const std::int64_t late = offset(prefix);
        const std::int64_t count = static_cast<std::int64_t>(units.values.size());
        for (std::int64_t value = late ? interval_ - late : 0; value < count; value += interval_)
            if (!visit(prefix + value * unit)) return false;
        return true;
    }
    // Listed values may have gaps, so each is tested against the interval. In a unit the rule does
    // not repeat in, all of them count.
    for (int value : units.values) {
        const LocalSeconds time = prefix + value * unit;
        if (repeatsHere && offset(time) != 0) continue;
        if (!visit(time)) return false;
    }
    return true;
}

template <class Visit>
bool RepeatRule::forEachCandidate(std::int64_t first, std::int64_t last, std::size_t perDay,
                                  Visit visit) const {
    for (std::int64_t day = first; day <= last; ++day) {
        if (!months_.empty()) {
            const CivilTime civil = ToCivil(day * kSecondsPerDay);
            if (!Contains(months_, civil.month)) {
                // Jumps to the last day of an unlisted month; the loop's own increment then
                // reaches the first of the next.
                day += MonthLength(civil.year, civil.month) - civil.day;
                continue;
            }
        }
        if (!dayMatches(day)) continue;
        std::size_t onDay = 0;
        // The inner loops return false both when the visitor is done and when this day has its
        // perDay times. This flag tells the two apart: only the first ends the whole walk, the
        // second moves on to the next day.
        bool stopped = false;
        forEachValue(hours_, day * kSecondsPerDay, 3600, [&](LocalSeconds hour) {
            return forEachValue(minutes_, hour, 60, [&](LocalSeconds minute) {
                return forEachValue(seconds_, minute, 1, [&](LocalSeconds time) {
                    if (!visit(time)) return !(stopped = true);
                    // Those before the start are not kept.
                    return time < start_ || ++onDay < perDay;
                });
            });
        });
        if (stopped) return false;
    }
    return true;
}

// Skipped hours, minutes or seconds yield no candidates, so the interval need not be divided out
// for rules within the day. In an hourly rule, 10:00 and 10:20 share a set and 11:00 begins
// another.
std::int64_t RepeatRule::setOf(LocalSeconds candidate) const {
    const LocalSeconds unit = UnitOf(frequency_);
    return unit ? FloorDivide(candidate, unit) : periodOfDay(DayOf(candidate));
}

// Needs the candidates in ascending order, since a set is taken as a run of neighbours with the
// same setOf number.
void RepeatRule::keepPositions(std::vector<LocalSeconds>& candidates) const {
    std::vector<LocalSeconds> kept;
    for (auto set = candidates.begin(); set != candidates.end();) {
        const std::int64_t number = setOf(*set);
        const auto end = std::find_if(set, candidates.end(),
                                      [&](LocalSeconds time) { return setOf(time) != number; });
        const auto size = static_cast<int>(end - set);
        for (int position : setPositions_) {
            // Position 1 is index 0 and -1 is size - 1. A position the set is too small for is
            // left out.
            const int index = position > 0 ? position - 1 : size + position;
            if (index >= 0 && index < size) kept.push_back(set[index]);
        }
        set = end;
    }
    // Positions may be listed in any order, and two can name the same candidate, as 1 and -1 do in
    // a set of one. take needs ascending times without repeats.
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    candidates = std::move(kept);
}

std::vector<LocalSeconds> RepeatRule::startsOnDays(std::int64_t firstDay, std::int64_t lastDay,
                                                   std::size_t most, std::size_t perDay) const {
    std::vector<LocalSeconds> starts;
    const std::int64_t lastWanted = std::min(lastDay, DayOf(std::min(until_, kNoDate)));
    if (lastWanted < startDay_ || most == 0) return starts;
    int taken = 0;  // of the count
    // Candidates looked at: a rule whose starts lie beyond the days asked
    // (or a count far beyond what is shown) stops after a bounded number.
    std::size_t seen = 0;
    std::size_t onDay = 0;
    // Takes one candidate; false once no later one can be wanted.
    const auto take = [&](LocalSeconds time) {
        // Earlier candidates use up neither the count nor the limit on candidates seen. A time
        // equal to until_ still belongs to the series.
        if (time < start_) return true;
        if (time > until_) return false;
        if (counted()) {
            // The start is the first occurrence, whether the rule gives it or not.
            if (taken == 0 && time != start_) taken = 1;
            // Must come before the tests on the days asked, because occurrences before firstDay
            // use up the count as well.
            if (++taken > count_) return false;
        }
        // With most at 10, the 41st candidate ends the call. In a counted rule the candidates
        // before firstDay are included in that number.
        if (++seen > most * 4) return false;
        const std::int64_t day = DayOf(time);
        if (day > lastDay) return false;
        if (day < firstDay) return true;
        // Repeats the per-day limit because the counted and BYSETPOS paths walk without one, so
        // that each candidate reaches the count or its set.
        onDay = !starts.empty() && DayOf(starts.back()) == day ? onDay + 1 : 1;
        if (onDay <= perDay) starts.push_back(time);
        return starts.size() < most;
    };
    // A counted rule counts every candidate from the start; a BYSETPOS rule
    // picks among all of a period's.
    const bool whole = counted() || !setPositions_.empty();
    const std::int64_t lastPeriod = periodOfDay(lastWanted);
    std::vector<LocalSeconds> candidates;
    // An uncounted rule can begin at the period of the first day asked. A counted one has to go
    // through all its periods from the start to know how many occurrences came before.
    for (std::int64_t period = counted() ? 0 : periodOfDay(std::max(firstDay, startDay_));
         period <= lastPeriod; ++period) {
        auto [first, last] = periodDays(period);
        if (!whole) {
            // Clipped to the days asked. If firstDay falls in a skipped stretch after this period,
            // the range is empty and the loop goes on to the next period.
            if (!forEachCandidate(std::max(first, firstDay), std::min(last, lastWanted), perDay,
                                  take))
                return starts;
            continue;
        }
        if (setPositions_.empty()) {
            if (!forEachCandidate(first, last, std::numeric_limits<std::size_t>::max(), take))
                return starts;
            continue;
        }
        candidates.clear();
        // Takes the whole period, including times before the start, since positions count from its
        // beginning. For the first weekday of each month from a start on the 15th, the first
        // month's pick lies before the start and take drops it, so no later weekday replaces it.
        forEachCandidate(first, last, std::numeric_limits<std::size_t>::max(),
                         [&](LocalSeconds time) {
                             candidates.push_back(time);
                             return true;
                         });
        keepPositions(candidates);
        for (LocalSeconds time : candidates)
            if (!take(time)) return starts;
    }
    return starts;
}

}  // namespace device::pim
