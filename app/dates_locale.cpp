// The date operations that read the user's locale or the clock.
#include "app/dates.h"
#include "platform/locale/locale.h"

namespace {

constexpr int kFirstDayLength = 20;
constexpr int kAbbreviationLength = 3;

// Reads the locale's first day of the week ("0" Monday ... "6" Sunday) into
// the buffer; the buffer stays as it was when the read fails.
void ReadFirstDayOfWeek(WCHAR* buffer, int capacity) {
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, buffer, capacity);
}

// Stops at the first character that is not a digit, so an empty buffer gives 0. A failed locale
// read therefore means Monday in WeekdayName.
int ParseDigits(const WCHAR* text) {
    int value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text) value = value * 10 + (*text - u'0');
    return value;
}

}  // namespace

int ColumnOf(int month, int day, int year) {
    const int weekday = WeekdayOf(month, day, year);
    WCHAR firstDay[10] = {};
    ReadFirstDayOfWeek(firstDay, 10);
    if (firstDay[0] == u'6') return weekday;  // Sunday-first
    // Monday-first columns: Sunday, weekday 0, goes last to column 6, and Wednesday, weekday 3,
    // goes to column 2.
    return weekday == 0 ? 6 : weekday - 1;
}

void WeekdayName(int column, WCHAR* destination, int abbreviate) {
    WCHAR firstDay[kFirstDayLength] = {};
    ReadFirstDayOfWeek(firstDay, kFirstDayLength);
    // With Sunday first ("6"), column 0 gives 6, the seventh day name, Sunday; column 1 gives 7,
    // which wraps to 0, Monday. One subtraction is enough for columns 0 to 6.
    int k = ParseDigits(firstDay) + column;
    if (k > 6) k -= 7;
    WCHAR name[kWeekdayNameLength] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDAYNAME1 + k, name, kWeekdayNameLength);
    int length = 0;
    // The full name is written before it is cut, so the destination needs room for
    // kWeekdayNameLength characters even when an abbreviation is wanted.
    for (; length < kWeekdayNameLength - 1 && name[length] != 0; ++length)
        destination[length] = name[length];
    destination[length] = 0;
    if (abbreviate == 1 && length > kAbbreviationLength) destination[kAbbreviationLength] = 0;
}

void LoadMonthNames(WCHAR names[12][kMonthNameLength]) {
    for (int i = 0; i < 12; ++i)
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + i, names[i], kMonthNameLength);
}

BOOL AddDays(int& month, int& day, int& year, int days) {
    SYSTEMTIME time;
    // Fills the fields that the caller does not supply, such as the time of day, with valid
    // values.
    GetLocalTime(&time);
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    DATE date = 0;
    if (!SystemTimeToVariantTime(&time, &date)) return FALSE;
    // A DATE counts days, so the sum carries over month and year ends: 31 January plus 1 is 1
    // February. The caller's date is changed only after both conversions succeed.
    if (!VariantTimeToSystemTime(date + days, &time)) return FALSE;
    month = time.wMonth;
    day = time.wDay;
    year = time.wYear;
    return TRUE;
}
