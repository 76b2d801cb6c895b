// The date operations that read the user's locale or the clock.
#include "core/dates.h"
#include "platform/locale/locale.h"

namespace {

constexpr int kFirstDayLength = 20;
constexpr int kAbbreviationLength = 3;
constexpr int kDaysPerWeek = 7;
constexpr int kMonday = 1;

}  // namespace

int FirstWeekday() {
    // The locale counts "0" for Monday up to "6" for Sunday.
    WCHAR firstDay[kFirstDayLength] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, firstDay, kFirstDayLength);
    // A buffer left empty, a character outside the range or a longer answer all fall back to
    // Monday. The next line shifts the locale's count to Sunday = 0: "0" becomes 1, "6" becomes 0.
    if (firstDay[0] < u'0' || firstDay[0] > u'6' || firstDay[1] != 0) return kMonday;
    return (firstDay[0] - u'0' + 1) % kDaysPerWeek;
}

// Adding a week before the remainder keeps the result from going negative: Sunday in a Monday week
// is 0 - 1 + 7 = 6.
int ColumnOf(int month, int day, int year) {
    return (WeekdayOf(month, day, year) - FirstWeekday() + kDaysPerWeek) % kDaysPerWeek;
}

int WeekdayOfColumn(int column) { return (FirstWeekday() + column) % kDaysPerWeek; }

// The full name is copied before it is cut, so `destination` needs room for kWeekdayNameLength
// characters even when `abbreviate` is set.
void WeekdayName(int column, WCHAR* destination, bool abbreviate) {
    // The locale's names run from LOCALE_SDAYNAME1, Monday, to Sunday.
    const int k = (WeekdayOfColumn(column) + kDaysPerWeek - 1) % kDaysPerWeek;
    WCHAR name[kWeekdayNameLength] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDAYNAME1 + k, name, kWeekdayNameLength);
    int length = 0;
    for (; length < kWeekdayNameLength - 1 && name[length] != 0; ++length)
        destination[length] = name[length];
    destination[length] = 0;
    if (abbreviate && length > kAbbreviationLength) destination[kAbbreviationLength] = 0;
}

void LoadMonthNames(WCHAR names[12][kMonthNameLength]) {
    for (int i = 0; i < 12; ++i)
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + i, names[i], kMonthNameLength);
}

BOOL AddDays(int& month, int& day, int& year, int days) {
    SYSTEMTIME time;
    // Only the date is replaced below; the current time of day fills the other fields with valid
    // values for the conversion.
    GetLocalTime(&time);
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    DATE date = 0;
    // As a DATE counts whole days, adding `days` carries over month and year ends. The caller's
    // date is written only after both conversions succeed, so a failure leaves it unchanged.
    if (!SystemTimeToVariantTime(&time, &date)) return FALSE;
    if (!VariantTimeToSystemTime(date + days, &time)) return FALSE;
    month = time.wMonth;
    day = time.wDay;
    year = time.wYear;
    return TRUE;
}

SYSTEMTIME LocalNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now;
}
