/*
 * Converts between calendar fields and seconds by way of a day number, using integer arithmetic on
 * 400-year eras whose years begin on 1 March. ToCivil reverses FromCivil, and the month functions
 * build on both.
 */
#include "platform/pim/local_time.h"

#include <cmath>

namespace device::pim {
namespace {

// Days from 1 March of year 0 style arithmetic (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // January and February count to the year before, which puts the leap day at the year's end.
    year -= month <= 2;
    // Rounds down for negative years too: year -1 gives era -1 and yearOfEra 399.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // March becomes 0 and February 11. April, as 1, gives (153 + 2) / 5 = 31, the days of March
    // before it.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

const std::int64_t kOriginDays = DaysFromCivil(1899, 12, 30);

}  // namespace

LocalSeconds FromCivil(const CivilTime& time) {
    const std::int64_t days = DaysFromCivil(time.year, static_cast<unsigned>(time.month),
                                            static_cast<unsigned>(time.day)) -
                              kOriginDays;
    return days * kSecondsPerDay + time.hour * 3600 + time.minute * 60 + time.second;
}

CivilTime ToCivil(LocalSeconds time) {
    // DayOf rounds down, so secondOfDay is not negative before the origin: time -1 is day -1,
    // 23:59:59.
    const std::int64_t days = DayOf(time);
    const std::int64_t secondOfDay = time - days * kSecondsPerDay;
    const std::int64_t z = days + kOriginDays + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing. The era's last day, 146096, gives 145999 / 365 =
    // 399, not 400.
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    CivilTime result;
    result.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    result.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    result.year =
        static_cast<int>(static_cast<std::int64_t>(yearOfEra) + era * 400 + (result.month <= 2));
    result.hour = static_cast<int>(secondOfDay / 3600);
    result.minute = static_cast<int>(secondOfDay / 60 % 60);
    result.second = static_cast<int>(secondOfDay % 60);
    return result;
}

LocalSeconds FromDate(DATE date) {
    return static_cast<LocalSeconds>(std::llround(date * kSecondsPerDay));
}

// Day 0 gives 6. The second modulo keeps earlier days in 0 to 6: day -7 also gives 6.
int WeekdayOf(LocalSeconds time) {
    // 30 December 1899 was a Saturday.
    return static_cast<int>(((DayOf(time) + 6) % 7 + 7) % 7);
}

int MonthOf(LocalSeconds time) {
    const CivilTime civil = ToCivil(time);
    return civil.year * 12 + civil.month - 1;
}

LocalSeconds MonthStart(int month) {
    // Rounds down, so month -1 is December of year -1.
    const int year = month >= 0 ? month / 12 : (month - 11) / 12;
    return FromCivil({year, month - year * 12 + 1, 1, 0, 0, 0});
}

}  // namespace device::pim
