// Locale queries, date formats, the local clock and the OLE automation date
// conversions of the device. The locale is the user's environment (LC_ALL,
// then LC_TIME, then LANG; "C", "POSIX" or none mean en_US); the user and the
// system locale are the same.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/types.h"

constexpr LCID LOCALE_USER_DEFAULT = 0x400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x800;

// Items of GetLocaleInfoW.
constexpr LCTYPE LOCALE_ILDATE = 0x22;     // long date order: "0" M-D-Y, "1" D-M-Y, "2" Y-M-D
constexpr LCTYPE LOCALE_ITIME = 0x23;      // "0" 12-hour clock, "1" 24-hour clock
constexpr LCTYPE LOCALE_SDAYNAME1 = 0x2A;  // Monday; 0x2B..0x30 Tuesday..Sunday
constexpr LCTYPE LOCALE_SDAYNAME2 = 0x2B;
constexpr LCTYPE LOCALE_SDAYNAME3 = 0x2C;
constexpr LCTYPE LOCALE_SDAYNAME4 = 0x2D;
constexpr LCTYPE LOCALE_SDAYNAME5 = 0x2E;
constexpr LCTYPE LOCALE_SDAYNAME6 = 0x2F;
constexpr LCTYPE LOCALE_SDAYNAME7 = 0x30;
constexpr LCTYPE LOCALE_SABBREVDAYNAME1 = 0x31;  // Monday; 0x32..0x37 Tuesday..Sunday
constexpr LCTYPE LOCALE_SABBREVDAYNAME2 = 0x32;
constexpr LCTYPE LOCALE_SABBREVDAYNAME3 = 0x33;
constexpr LCTYPE LOCALE_SABBREVDAYNAME4 = 0x34;
constexpr LCTYPE LOCALE_SABBREVDAYNAME5 = 0x35;
constexpr LCTYPE LOCALE_SABBREVDAYNAME6 = 0x36;
constexpr LCTYPE LOCALE_SABBREVDAYNAME7 = 0x37;
constexpr LCTYPE LOCALE_SMONTHNAME1 = 0x38;  // January; 0x39..0x43 February..December
constexpr LCTYPE LOCALE_SMONTHNAME2 = 0x39;
constexpr LCTYPE LOCALE_SMONTHNAME3 = 0x3A;
constexpr LCTYPE LOCALE_SMONTHNAME4 = 0x3B;
constexpr LCTYPE LOCALE_SMONTHNAME5 = 0x3C;
constexpr LCTYPE LOCALE_SMONTHNAME6 = 0x3D;
constexpr LCTYPE LOCALE_SMONTHNAME7 = 0x3E;
constexpr LCTYPE LOCALE_SMONTHNAME8 = 0x3F;
constexpr LCTYPE LOCALE_SMONTHNAME9 = 0x40;
constexpr LCTYPE LOCALE_SMONTHNAME10 = 0x41;
constexpr LCTYPE LOCALE_SMONTHNAME11 = 0x42;
constexpr LCTYPE LOCALE_SMONTHNAME12 = 0x43;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME1 = 0x44;  // January; 0x45..0x4F February..December
constexpr LCTYPE LOCALE_SABBREVMONTHNAME2 = 0x45;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME3 = 0x46;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME4 = 0x47;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME5 = 0x48;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME6 = 0x49;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME7 = 0x4A;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME8 = 0x4B;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME9 = 0x4C;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME10 = 0x4D;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME11 = 0x4E;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME12 = 0x4F;
constexpr LCTYPE LOCALE_IFIRSTDAYOFWEEK = 0x100C;  // "0" Monday .. "6" Sunday

// Flags of GetDateFormatW.
constexpr DWORD DATE_SHORTDATE = 0x1;  // the locale's short date, always with a four-digit year
constexpr DWORD DATE_LONGDATE = 0x2;   // the locale's full date with the weekday

// Both answer the characters written including the terminator; with size 0
// the characters needed. A buffer too small fails with
// ERROR_INSUFFICIENT_BUFFER, an unknown item or a bad date with
// ERROR_INVALID_PARAMETER, and answers 0 leaving the buffer unchanged.
int GetLocaleInfoW(LCID locale, LCTYPE item, LPWSTR buffer, int size);
// The picture (used when not null, flags then 0) takes d, dd, ddd, dddd, M,
// MM, MMM, MMMM, y, yy, yyyy and 'quoted literals' ('' is a quote); other
// characters are copied. Null date means today.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture, LPWSTR buffer,
                   int size);

// The local time of the system's time zone, with its weekday.
void GetLocalTime(SYSTEMTIME* time);

// The OLE automation date: days since 30 December 1899 00:00, the time of
// day as a fraction that counts away from zero before that day (-1.25 is
// 29 December 1899 06:00). Years 100..9999. The month must be 1..12 and the
// day 1..31: a day past the end of its month and time fields past their range
// carry over (31 April is 1 May, 24:30 is 0:30 of the next day). A date of
// all zeros (year, month and day 0) converts the time of day alone, onto
// day 0. Milliseconds are ignored on the way in and are 0 on the way out,
// where the time is rounded to the nearest second.
INT SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date);
INT VariantTimeToSystemTime(DATE date, SYSTEMTIME* time);

namespace device {

// Rereads the locale from the environment (for tests that switch locales).
void ReloadLocale();

// The long date of the system locale without the weekday, as the locale
// writes a day in running text ("May 19, 2004", "19 May 2004",
// "19. Mai 2004"); empty for a bad date.
std::u16string FormatDayInText(const SYSTEMTIME& date);
// The short date of the system locale, as GetDateFormatW writes it with
// DATE_SHORTDATE, and back: ParseShortDate reads exactly what FormatShortDate
// writes (wYear, wMonth, wDay and the weekday; the time fields become 0) and
// answers false for any other text.
std::u16string FormatShortDate(const SYSTEMTIME& date);
bool ParseShortDate(std::u16string_view text, SYSTEMTIME& date);

// A test clock: from now on GetLocalTime answers `time`, advancing with the
// real time elapsed since this call. Null returns to the system clock. The
// environment variable PELLUCAN_TEST_TIME=YYYY-MM-DDTHH:MM:SS sets the same
// clock for the whole process at first use.
void SetTestLocalTime(const SYSTEMTIME* time);

}  // namespace device
