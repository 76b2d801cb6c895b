// A plain reading of RFC 5545's repeat rules, written apart from the
// store's expander to check it: it walks every day from the start of the
// start's period, keeps the days every part of the rule allows, puts the
// rule's times on them, picks BYSETPOS within each set and then applies the
// start, COUNT and UNTIL. Slow on purpose; times are wall-clock seconds
// since 30 December 1899, as the store's.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace oracle {

using Seconds = std::int64_t;
// Wall-clock seconds have no zone, so each day has exactly this many, even one on which clocks
// change. Dividing by it gives a day number.
constexpr Seconds kDay = 86400;

struct Civil {
    int year, month, day;
};

// Day 0 is 30 December 1899, so 1 January 1900 is day 2 and 1 January 1970 is day 25569. Earlier
// dates are negative.
inline std::int64_t DayNumber(int year, int month, int day) {
    using namespace std::chrono;
    const sys_days date = std::chrono::year(year) /
                          std::chrono::month(static_cast<unsigned>(month)) /
                          std::chrono::day(static_cast<unsigned>(day));
    const sys_days origin = std::chrono::year(1899) / December / std::chrono::day(30);
    return (date - origin).count();
}

// The inverse of DayNumber, for negative day numbers as well.
inline Civil CivilOf(std::int64_t dayNumber) {
    using namespace std::chrono;
    const sys_days origin = std::chrono::year(1899) / December / std::chrono::day(30);
    const year_month_day date{origin + days(dayNumber)};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

// Day 0 was a Saturday and gives 6. The numbering matches the order of names in WeekdayNamed,
// which lets parsed weekdays be compared with this result directly.
inline int WeekdayOf(std::int64_t dayNumber) {  // 0 = Sunday
    using namespace std::chrono;
    const sys_days origin = std::chrono::year(1899) / December / std::chrono::day(30);
    return static_cast<int>(weekday(origin + days(dayNumber)).c_encoding());
}

inline std::int64_t Floor(std::int64_t a, std::int64_t b) {
    // C++ division rounds toward zero, so a negative inexact quotient needs one less: -1 / 86400
    // is 0, but the second before day 0 belongs to day -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// An empty list means that the rule has no such part, and a count of 0 that it has no COUNT. Weeks
// begin on Monday (1) unless WKST says otherwise.
struct Rule {
    std::string frequency;
    int interval = 1, count = 0, weekStart = 1;
    std::optional<Seconds> until;  // as a wall-clock time of the start's zone
    std::vector<int> seconds, minutes, hours, monthDays, yearDays, weekNumbers, months, positions;
    // "1SU" is (1, 0), "-2MO" is (-2, 1) and a plain "TU" is (0, 2), where 0 stands for each such
    // weekday.
    std::vector<std::pair<int, int>> days;  // (position or 0, weekday)
};

inline std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // The last part is added even when empty, so there is always at least one: an empty text gives
    // one empty string.
    parts.push_back(part);
    return parts;
}

inline int WeekdayNamed(const std::string& name) {
    static const char* kNames[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
    for (int day = 0; day < 7; ++day)
        if (name == kNames[day]) return day;
    // No day has weekday -1, so a BYDAY item with an unknown name matches nothing.
    return -1;
}

// Reads "FREQ=...;BYDAY=..." (UNTIL as written, without its zone).
inline Rule Parse(const std::string& text) {
    Rule rule;
    for (const std::string& part : Split(text, ';')) {
        const std::size_t equals = part.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = part.substr(0, equals), value = part.substr(equals + 1);
        std::vector<int> numbers;
        // The other values are read as lists of whole numbers, and INTERVAL and COUNT take the
        // first. std::stoi throws on text that is not a number.
        if (name != "FREQ" && name != "UNTIL" && name != "WKST" && name != "BYDAY")
            for (const std::string& item : Split(value, ',')) numbers.push_back(std::stoi(item));
        if (name == "FREQ") rule.frequency = value;
        if (name == "INTERVAL") rule.interval = numbers[0];
        if (name == "COUNT") rule.count = numbers[0];
        if (name == "WKST") rule.weekStart = WeekdayNamed(value);
        if (name == "BYSECOND") rule.seconds = numbers;
        if (name == "BYMINUTE") rule.minutes = numbers;
        if (name == "BYHOUR") rule.hours = numbers;
        if (name == "BYMONTHDAY") rule.monthDays = numbers;
        if (name == "BYYEARDAY") rule.yearDays = numbers;
        if (name == "BYWEEKNO") rule.weekNumbers = numbers;
        if (name == "BYMONTH") rule.months = numbers;
        if (name == "BYSETPOS") rule.positions = numbers;
        // The last two letters are the weekday and whatever stands before them is the position,
        // sign included.
        if (name == "BYDAY")
            for (const std::string& item : Split(value, ','))
                rule.days.emplace_back(
                    item.size() > 2 ? std::stoi(item.substr(0, item.size() - 2)) : 0,
                    WeekdayNamed(item.substr(item.size() - 2)));
        if (name == "UNTIL") {
            const auto digits = [&](std::size_t at, std::size_t count) {
                return std::stoi(value.substr(at, count));
            };
            Seconds until = DayNumber(digits(0, 4), digits(4, 2), digits(6, 2)) * kDay;
            // 15 is the length of YYYYMMDDTHHMMSS. A Z after it is not looked at, so a caller must
            // bring a UTC value to the start's zone itself.
            if (value.size() >= 15)
                until += digits(9, 2) * 3600 + digits(11, 2) * 60 + digits(13, 2);
            else
                until += kDay - 1;  // a date: the whole day (the start's time for a date start)
            rule.until = until;
        }
    }
    return rule;
}

inline bool Has(const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Whether `wanted` (from the start when positive, the end when negative)
// names the `index`th of `length`.
inline bool Names(int wanted, int index, int length) {
    // With 30 days, -1 is 30 + 1 - 1 = 30 and -3 is 28. A wanted 0 gives length + 1, which no
    // index reaches, and so does not match.
    return wanted > 0 ? wanted == index : length + 1 + wanted == index;
}

// The first day of the week (begun on `weekStart`) that holds `day`.
inline std::int64_t WeekOf(std::int64_t day, int weekStart) {
    // Adding 7 keeps the remainder from being negative. Sunday 10 August 1997 with weeks from
    // Monday: (0 - 1 + 7) % 7 = 6, so the week began on 4 August; with weeks from Sunday it begins
    // on the 10th itself.
    return day - (WeekdayOf(day) - weekStart + 7) % 7;
}

// Week 1 of a year is the week that holds its 4 January.
inline std::int64_t FirstWeek(int year, int weekStart) {
    // The result can lie in the year before: 4 January 1998 was a Sunday, so with weeks from
    // Monday week 1 of 1998 begins on 29 December 1997.
    return WeekOf(DayNumber(year, 1, 4), weekStart);
}

// Holds its own copy of the rule and changes nothing after construction, so starts() can be called
// repeatedly for different last days.
class Reader {
public:
    Reader(const Rule& rule, Seconds start, bool date) : rule_(rule), start_(start), date_(date) {
        startDay_ = Floor(start, kDay);
        startCivil_ = CivilOf(startDay_);
    }

    // The rule's starts up to the end of `lastDay`, at most `perDay` a day.
    std::vector<Seconds> starts(std::int64_t lastDay, std::size_t perDay) const {
        // Kept in ascending time, which lets the loop below stop at the first one too late and
        // lets picked() find each set as one unbroken run.
        std::vector<std::pair<std::int64_t, Seconds>> candidates;  // (set, time)
        // Whole periods are walked, also the days before the start, because BYSETPOS counts within
        // the full set. For the third of TU, WE, TH from 4 September 1997 the set opens with 2, 3,
        // 4, so the 4th is chosen; a walk from the start would choose the 10th.
        for (std::int64_t day = firstWalked(); day <= lastWalked(lastDay); ++day)
            if (inPeriod(day) && dayWanted(day))
                for (Seconds time : timesOf(day)) candidates.emplace_back(setOf(day, time), time);
        if (!rule_.positions.empty()) candidates = picked(candidates);
        std::vector<Seconds> result;
        int counted = 0;
        std::size_t sameDay = 0;
        for (const auto& [set, time] : candidates) {
            // Earlier times may be dropped only here, after the positions have been picked.
            if (time < start_) continue;
            // UNTIL is inclusive: an occurrence exactly at it is kept.
            if (rule_.until && time > *rule_.until) break;
            if (rule_.count > 0) {
                // A start that the rule itself does not give still uses up one of COUNT, though it
                // is not added to the result: with COUNT=3, two further times follow.
                if (counted == 0 && time != start_) counted = 1;  // the start counts first
                if (++counted > rule_.count) break;
            }
            // The walk goes on to the end of the last period, so candidates after `lastDay` can
            // turn up and end the loop here.
            if (Floor(time, kDay) > lastDay) break;
            const bool sameAsLast =
                !result.empty() && Floor(result.back(), kDay) == Floor(time, kDay);
            // The place of this time within its day, from 0. Times beyond `perDay` are left out of
            // the result but have already been counted towards COUNT.
            sameDay = sameAsLast ? sameDay + 1 : 0;
            if (sameDay < perDay) result.push_back(time);
        }
        return result;
    }

private:
    bool subDaily() const {
        return rule_.frequency == "HOURLY" || rule_.frequency == "MINUTELY" ||
               rule_.frequency == "SECONDLY";
    }
    // Only meaningful for sub-daily rules; callers check subDaily() first.
    Seconds unit() const {
        return rule_.frequency == "HOURLY" ? 3600 : rule_.frequency == "MINUTELY" ? 60 : 1;
    }
    std::int64_t firstWalked() const {
        if (rule_.frequency == "YEARLY") return DayNumber(startCivil_.year, 1, 1);
        if (rule_.frequency == "MONTHLY") return DayNumber(startCivil_.year, startCivil_.month, 1);
        if (rule_.frequency == "WEEKLY") return WeekOf(startDay_, rule_.weekStart);
        return startDay_;
    }
    // Extends the walk to the end of the period that holds `lastDay`, since a negative BYSETPOS
    // needs the complete set to count back from.
    std::int64_t lastWalked(std::int64_t lastDay) const {
        const Civil civil = CivilOf(lastDay);
        if (rule_.frequency == "YEARLY") return DayNumber(civil.year, 12, 31);
        if (rule_.frequency == "MONTHLY")
            return civil.month == 12 ? DayNumber(civil.year + 1, 1, 1) - 1
                                     : DayNumber(civil.year, civil.month + 1, 1) - 1;
        if (rule_.frequency == "WEEKLY") return WeekOf(lastDay, rule_.weekStart) + 6;
        return lastDay;
    }
    // Tests INTERVAL by whole periods counted from the start's. For 18 months, September 1997 to
    // March 1999 is 2 * 12 + 3 - 9 = 18, remainder 0, so that month takes part.
    bool inPeriod(std::int64_t day) const {
        const Civil civil = CivilOf(day);
        const int interval = rule_.interval;
        if (rule_.frequency == "YEARLY") return (civil.year - startCivil_.year) % interval == 0;
        if (rule_.frequency == "MONTHLY")
            return ((civil.year - startCivil_.year) * 12 + civil.month - startCivil_.month) %
                       interval ==
                   0;
        // Both sides are first days of weeks, so the division by 7 is exact, and WKST decides
        // which days share a week.
        if (rule_.frequency == "WEEKLY")
            return ((WeekOf(day, rule_.weekStart) - WeekOf(startDay_, rule_.weekStart)) / 7) %
                       interval ==
                   0;
        if (rule_.frequency == "DAILY") return (day - startDay_) % interval == 0;
        // Sub-daily rules pass each day here; timesOf applies their interval to the single times.
        return true;
    }
    // A key that is equal for all times in one BYSETPOS set and differs between neighbouring sets.
    // For sub-daily rules that is the number of the hour, minute or second.
    std::int64_t setOf(std::int64_t day, Seconds time) const {
        if (subDaily()) return Floor(time, unit());
        const Civil civil = CivilOf(day);
        if (rule_.frequency == "YEARLY") return civil.year;
        if (rule_.frequency == "MONTHLY") return civil.year * 12 + civil.month;
        if (rule_.frequency == "WEEKLY") return WeekOf(day, rule_.weekStart);
        return day;
    }
    // The how-manyeth of its weekday `day` is in [first, last], from the
    // start and from the end.
    static std::pair<int, int> WeekdayIndex(std::int64_t day, std::int64_t first,
                                            std::int64_t last) {
        int before = 0, after = 0;
        for (std::int64_t other = first; other <= last; ++other) {
            if (WeekdayOf(other) != WeekdayOf(day)) continue;
            if (other <= day) ++before;
            if (other >= day) ++after;
        }
        // Sunday 21 September 1997 gives (3, -2): the third Sunday of that month and the second
        // from its end. BYDAY positions of either sign can thus be compared directly.
        return {before, -after};
    }
    bool dayWanted(std::int64_t day) const {
        const Civil civil = CivilOf(day);
        const std::int64_t yearFirst = DayNumber(civil.year, 1, 1);
        const std::int64_t yearLast = DayNumber(civil.year, 12, 31);
        const std::int64_t monthFirst = DayNumber(civil.year, civil.month, 1);
        // Steps until the month changes, which finds the last day for any month length, leap years
        // included.
        std::int64_t monthLast = monthFirst;
        while (CivilOf(monthLast + 1).month == civil.month) ++monthLast;
        if (!rule_.months.empty() && !Has(rule_.months, civil.month)) return false;
        if (!rule_.weekNumbers.empty()) {
            // Days around New Year can belong to a week of the neighbouring year. With weeks from
            // Monday, 1 January 1999 comes before that year's week 1 on 4 January, so it counts in
            // 1998, as week 368 / 7 + 1 = 53.
            int year = civil.year;
            if (day < FirstWeek(year, rule_.weekStart)) --year;
            if (day >= FirstWeek(year + 1, rule_.weekStart)) ++year;
            const std::int64_t first = FirstWeek(year, rule_.weekStart);
            const int week = static_cast<int>((day - first) / 7 + 1);
            // A year has 52 or 53 weeks; negative week numbers count back from this.
            const int weeks = static_cast<int>((FirstWeek(year + 1, rule_.weekStart) - first) / 7);
            if (std::none_of(rule_.weekNumbers.begin(), rule_.weekNumbers.end(),
                             [&](int n) { return Names(n, week, weeks); }))
                return false;
        }
        if (!rule_.yearDays.empty() &&
            std::none_of(rule_.yearDays.begin(), rule_.yearDays.end(), [&](int n) {
                return Names(n, static_cast<int>(day - yearFirst + 1),
                             static_cast<int>(yearLast - yearFirst + 1));
            }))
            return false;
        // A day the month lacks matches no index, which is how 30 February drops out instead of
        // moving to March.
        if (!rule_.monthDays.empty() &&
            std::none_of(rule_.monthDays.begin(), rule_.monthDays.end(), [&](int n) {
                return Names(n, civil.day, static_cast<int>(monthLast - monthFirst + 1));
            }))
            return false;
        if (!rule_.days.empty()) {
            // A position such as 20MO counts within the year only for a yearly rule without
            // BYMONTH; in other cases it counts within the month.
            const bool inYear = rule_.frequency == "YEARLY" && rule_.months.empty();
            const std::pair<int, int> index = inYear ? WeekdayIndex(day, yearFirst, yearLast)
                                                     : WeekdayIndex(day, monthFirst, monthLast);
            if (std::none_of(rule_.days.begin(), rule_.days.end(), [&](const auto& wanted) {
                    return wanted.second == WeekdayOf(day) &&
                           (wanted.first == 0 || wanted.first == index.first ||
                            wanted.first == index.second);
                }))
                return false;
        }
        // A day that gets this far has passed each part the rule has. If one of them names days,
        // that is enough; otherwise the day comes from the start, so BYMONTH=6,7 from 10 June
        // gives the 10th of both months.
        const bool namesDays = !rule_.days.empty() || !rule_.monthDays.empty() ||
                               !rule_.yearDays.empty() || !rule_.weekNumbers.empty();
        if (namesDays) return true;
        if (rule_.frequency == "YEARLY")
            return civil.day == startCivil_.day &&
                   (!rule_.months.empty() || civil.month == startCivil_.month);
        if (rule_.frequency == "MONTHLY") return civil.day == startCivil_.day;
        if (rule_.frequency == "WEEKLY") return WeekdayOf(day) == WeekdayOf(startDay_);
        return true;
    }
    std::vector<Seconds> timesOf(std::int64_t day) const {
        const Seconds startTime = start_ - startDay_ * kDay;
        const auto every = [](int count) {
            std::vector<int> values(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) values[static_cast<std::size_t>(i)] = i;
            return values;
        };
        std::vector<int> hours = rule_.hours, minutes = rule_.minutes, seconds = rule_.seconds;
        // `hourly` holds for all sub-daily rules and `minutely` for MINUTELY and SECONDLY. A unit
        // no larger than the frequency's own runs through its whole range when no BY part limits
        // it; a smaller one takes the start's value.
        const bool hourly = subDaily(), minutely = hourly && rule_.frequency != "HOURLY";
        if (hours.empty()) hours = hourly ? every(24) : std::vector<int>{int(startTime / 3600)};
        if (minutes.empty())
            minutes = minutely ? every(60) : std::vector<int>{int(startTime / 60 % 60)};
        if (seconds.empty())
            seconds =
                rule_.frequency == "SECONDLY" ? every(60) : std::vector<int>{int(startTime % 60)};
        // A start that is a date has no clock time, so each day gives one entry, at midnight.
        if (date_) hours = minutes = seconds = {0};
        std::vector<Seconds> times;
        for (int h : hours)
            for (int m : minutes)
                for (int s : seconds) {
                    // BYSECOND may name 60, a leap second; added as it is, it would land on the
                    // next minute.
                    if (s == 60) continue;
                    const Seconds time = day * kDay + h * 3600 + m * 60 + s;
                    // Units are counted from the start and not afresh each day. With 90 minutes
                    // from 09:00, 10:00 is 60 units on and dropped, while 10:30 is 90 on and kept.
                    if (subDaily() &&
                        (Floor(time, unit()) - Floor(start_, unit())) % rule_.interval != 0)
                        continue;
                    times.push_back(time);
                }
        // BY lists may be unordered or repeat a value, while starts() and picked() need ascending
        // times without duplicates.
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
        return times;
    }
    std::vector<std::pair<std::int64_t, Seconds>> picked(
        const std::vector<std::pair<std::int64_t, Seconds>>& candidates) const {
        std::vector<std::pair<std::int64_t, Seconds>> kept;
        for (std::size_t first = 0; first < candidates.size();) {
            std::size_t end = first;
            while (end < candidates.size() && candidates[end].first == candidates[first].first)
                ++end;
            // The 22 weekdays of September 1997 make one set; BYSETPOS=-2 is place 22 + 1 - 2 =
            // 21, the 29th.
            const int size = static_cast<int>(end - first);
            // Going through the places and not the positions keeps the order, and keeps a time
            // once even when two positions name it, as 1 and -1 do in a set of one.
            for (int index = 1; index <= size; ++index)
                if (std::any_of(rule_.positions.begin(), rule_.positions.end(),
                                [&](int n) { return Names(n, index, size); }))
                    kept.push_back(candidates[first + static_cast<std::size_t>(index - 1)]);
            first = end;
        }
        return kept;
    }

    Rule rule_;
    Seconds start_;
    bool date_;
    std::int64_t startDay_;
    Civil startCivil_;
};

// The starts the rule gives from `start` to the end of `lastDay`.
inline std::vector<Seconds> Starts(const std::string& rule, Seconds start, bool date,
                                   std::int64_t lastDay, std::size_t perDay = 1000000) {
    // The default `perDay` is more than the 86400 seconds of a day and therefore no limit.
    return Reader(Parse(rule), start, date).starts(lastDay, perDay);
}

}  // namespace oracle
