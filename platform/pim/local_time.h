// Local wall-clock times of the store: whole seconds since 30 December 1899
// 0:00 local time, the origin of DATE. Exact integers, so occurrences and
// their overrides compare without rounding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "platform/base/types.h"

namespace device::pim {

using LocalSeconds = std::int64_t;
constexpr LocalSeconds kSecondsPerDay = 86400;
// 1 January 4501: what an item without a start reads as.
constexpr LocalSeconds kNoDate = 949998 * kSecondsPerDay;

struct CivilTime {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
};

LocalSeconds FromCivil(const CivilTime& time);
CivilTime ToCivil(LocalSeconds time);
// Day number, as DATE's whole part for every date after 1899.
constexpr std::int64_t DayOf(LocalSeconds time) {
    return time >= 0 ? time / kSecondsPerDay : -((-time + kSecondsPerDay - 1) / kSecondsPerDay);
}
constexpr DATE ToDate(LocalSeconds time) { return static_cast<DATE>(time) / kSecondsPerDay; }
// Rounded to the nearest second.
LocalSeconds FromDate(DATE date);
int WeekdayOf(LocalSeconds time);  // 0 = Sunday
// Months counted from year 0 (year * 12 + month - 1): the unit in which
// the index expands series and keeps occurrences.
int MonthOf(LocalSeconds time);
LocalSeconds MonthStart(int month);

// Months kept of a series' starts and of the index's occurrences: the
// views ask for a year and its neighbours at most, so more would only grow
// while the user steps through the years.
constexpr std::size_t kKeptMonths = 36;
// Drops the months (a map by month) farthest from `month` beyond kKeptMonths.
template <class Months>
void KeepMonthsNear(Months& months, int month) {
    while (months.size() > kKeptMonths) {
        const auto first = months.begin();
        const auto last = std::prev(months.end());
        months.erase(month - first->first > last->first - month ? first : last);
    }
}

}  // namespace device::pim
