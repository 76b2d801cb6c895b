/*
 * Checks the locale's names and settings, its date formatting and its short-date parsing against
 * fixed texts. The locale is chosen through environment variables and takes effect when it is
 * reloaded, so each test sets what it needs before asking. Both the environment and the loaded
 * locale belong to the whole process and outlast a test. Small helpers turn the buffer-filling
 * calls into strings, so that a failed call shows up as an ordinary mismatch in the tables.
 */
#include "platform/locale/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// LC_ALL outranks LC_TIME and LANG, so the name given here wins whatever else is set. Without the
// reload the earlier locale would stay in force.
void UseLocale(const char* name) {
    setenv("LC_ALL", name, 1);
    device::ReloadLocale();
}

std::u16string Info(LCTYPE item) {
    WCHAR buffer[100] = {};
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, item, buffer, 100) > 0 ? buffer : u"(failed)";
}

// The weekday field is passed as 0, yet the long formats expect the right day name (Friday for 18
// December 2026), so the formatter has to derive it from the date.
std::u16string Formatted(DWORD flags, LPCWSTR picture, WORD year, WORD month, WORD day) {
    const SYSTEMTIME date{year, month, 0, day, 0, 0, 0, 0};
    WCHAR buffer[150] = {};
    return GetDateFormatW(LOCALE_SYSTEM_DEFAULT, flags, &date, picture, buffer, 150) > 0
               ? buffer
               : u"(failed)";
}

struct ItemCase {
    const char* locale;
    LCTYPE item;
    const char16_t* expected;
};
// Weekday items count from Monday: the first day of the week is 0 for Monday and 6 for Sunday, and
// day names run from 1 to 7. That differs from SYSTEMTIME, where Sunday is 0. For the clock item,
// 1 means 24 hours; for the long date order, 0 is month first and 1 is day first.
constexpr ItemCase kItems[] = {
    {"en_US.UTF-8", LOCALE_IFIRSTDAYOFWEEK, u"6"},  // Sunday first
    {"en_US.UTF-8", LOCALE_ITIME, u"0"},
    {"en_US.UTF-8", LOCALE_ILDATE, u"0"},
    {"en_US.UTF-8", LOCALE_SDAYNAME1, u"Monday"},
    {"en_US.UTF-8", LOCALE_SDAYNAME7, u"Sunday"},
    {"en_US.UTF-8", LOCALE_SABBREVDAYNAME3, u"Wed"},
    {"en_US.UTF-8", LOCALE_SMONTHNAME1, u"January"},
    {"en_US.UTF-8", LOCALE_SMONTHNAME12, u"December"},
    {"en_US.UTF-8", LOCALE_SABBREVMONTHNAME9, u"Sep"},
    {"C", LOCALE_IFIRSTDAYOFWEEK, u"6"},  // "C" reads as en_US
    {"POSIX", LOCALE_ITIME, u"0"},
    {"en_GB.UTF-8", LOCALE_IFIRSTDAYOFWEEK, u"0"},  // Monday first
    {"en_GB.UTF-8", LOCALE_ITIME, u"1"},
    {"en_GB.UTF-8", LOCALE_ILDATE, u"1"},
    {"de_DE.UTF-8", LOCALE_IFIRSTDAYOFWEEK, u"0"},
    {"de_DE.UTF-8", LOCALE_ITIME, u"1"},
    {"de_DE.UTF-8", LOCALE_ILDATE, u"1"},
    {"de_DE.UTF-8", LOCALE_SDAYNAME1, u"Montag"},
    {"de_DE.UTF-8", LOCALE_SDAYNAME7, u"Sonntag"},
    {"de_DE.UTF-8", LOCALE_SMONTHNAME3, u"März"},
    {"de_DE@euro", LOCALE_SMONTHNAME12, u"Dezember"},
    {"ja_JP.UTF-8", LOCALE_ILDATE, u"2"},  // year first
};

TEST(GetLocaleInfo, AnswersTheItemsOfTheEnvironmentsLocale) {
    for (const ItemCase& c : kItems) {
        UseLocale(c.locale);
        EXPECT_EQ(Info(c.item), c.expected) << c.locale << " item 0x" << std::hex << c.item;
    }
}

TEST(GetLocaleInfo, TakesLcAllThenLcTimeThenLang) {
    // LC_ALL has to go first, or it would hide the other two. German in LC_TIME then beats English
    // in LANG, and removing LC_TIME lets LANG through.
    unsetenv("LC_ALL");
    setenv("LC_TIME", "de_DE.UTF-8", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    device::ReloadLocale();
    EXPECT_EQ(Info(LOCALE_SDAYNAME1), u"Montag");
    unsetenv("LC_TIME");
    device::ReloadLocale();
    EXPECT_EQ(Info(LOCALE_SDAYNAME1), u"Monday");
    unsetenv("LANG");
}

TEST(GetLocaleInfo, FollowsThePlatformsBufferRules) {
    UseLocale("en_US.UTF-8");
    // A null buffer of size 0 asks for the length needed: seven letters of "January" plus the
    // terminator.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1, nullptr, 0), 8);

    WCHAR exact[8];
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1, exact, 8), 8);
    EXPECT_EQ(std::u16string(exact), u"January");

    WCHAR small[7] = u"xxxxxx";
    // Clearing the error first proves that the code read below was set by this call, whose buffer
    // is one unit short.
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1, small, 7), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(small), u"xxxxxx");  // a failed read leaves the buffer

    WCHAR clock[2];  // the program reads the clock into two units
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, clock, 2), 2);

    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x7777, exact, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetLocaleInfoW(0x409, LOCALE_ITIME, exact, 8), 0);
}

struct FormatCase {
    const char* locale;
    DWORD flags;
    const char16_t* picture;
    WORD year, month, day;
    const char16_t* expected;
};
// A row uses either a format flag with no picture or a picture with flags 0, as the two together
// are refused. One letter writes a plain number, two pad it, three give the short name and four
// the full one. Quoted text is copied, and a doubled quote yields one: 'o''clock' becomes o'clock.
constexpr FormatCase kFormats[] = {
    {"en_US.UTF-8", DATE_SHORTDATE, nullptr, 2026, 12, 18, u"12/18/2026"},
    {"en_US.UTF-8", DATE_SHORTDATE, nullptr, 105, 3, 4, u"3/4/0105"},  // always four digits
    {"en_US.UTF-8", DATE_LONGDATE, nullptr, 2026, 12, 18, u"Friday, December 18, 2026"},
    {"en_US.UTF-8", 0, u"MMMM dd',' yyyy", 2004, 3, 14, u"March 14, 2004"},
    {"en_US.UTF-8", 0, u"dd MMMM yyyy", 2004, 3, 4, u"04 March 2004"},
    {"en_US.UTF-8", 0, u"yyyy MMMM dd", 2004, 3, 14, u"2004 March 14"},
    {"en_US.UTF-8", 0, u"ddd d M yy", 2004, 2, 29, u"Sun 29 2 04"},
    {"en_US.UTF-8", 0, u"dddd, MMM MM", 2000, 1, 1, u"Saturday, Jan 01"},
    {"en_US.UTF-8", 0, u"'o''clock' d''", 2000, 1, 1, u"o'clock 1'"},
    {"en_GB.UTF-8", DATE_SHORTDATE, nullptr, 2026, 1, 5, u"05/01/2026"},
    {"en_GB.UTF-8", DATE_LONGDATE, nullptr, 2026, 12, 18, u"Friday, 18 December 2026"},
    {"de_DE.UTF-8", DATE_SHORTDATE, nullptr, 2026, 1, 5, u"05.01.2026"},
    {"de_DE.UTF-8", DATE_LONGDATE, nullptr, 2026, 12, 18, u"Freitag, 18. Dezember 2026"},
    {"de_DE.UTF-8", 0, u"dd MMMM yyyy", 2004, 3, 14, u"14 März 2004"},
    {"ru_RU.UTF-8", 0, u"d MMMM", 2026, 12, 18, u"18 декабря"},  // inflected beside its day
    {"ru_RU.UTF-8", 0, u"MMMM yyyy", 2026, 12, 18, u"декабрь 2026"},
};

TEST(GetDateFormat, WritesTheLocalesFormatsAndPictures) {
    for (const FormatCase& c : kFormats) {
        UseLocale(c.locale);
        EXPECT_EQ(Formatted(c.flags, c.picture, c.year, c.month, c.day), c.expected)
            << c.locale << " " << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(GetDateFormat, RefusesBadDatesAndFollowsTheBufferRules) {
    UseLocale("en_US.UTF-8");
    EXPECT_EQ(Formatted(DATE_SHORTDATE, nullptr, 2026, 13, 1), u"(failed)");
    EXPECT_EQ(Formatted(DATE_SHORTDATE, nullptr, 2026, 2, 29), u"(failed)");
    EXPECT_EQ(Formatted(DATE_SHORTDATE, nullptr, 2026, 4, 0), u"(failed)");
    EXPECT_EQ(Formatted(DATE_SHORTDATE, u"d", 2026, 4, 1), u"(failed)");  // flags with a picture

    const SYSTEMTIME date{2026, 12, 0, 18, 0, 0, 0, 0};
    // "12/18/2026" has ten characters, so 11 units are needed with the terminator and the ten
    // below are one short.
    EXPECT_EQ(GetDateFormatW(LOCALE_SYSTEM_DEFAULT, DATE_SHORTDATE, &date, nullptr, nullptr, 0),
              11);
    WCHAR small[10];
    EXPECT_EQ(GetDateFormatW(LOCALE_SYSTEM_DEFAULT, DATE_SHORTDATE, &date, nullptr, small, 10), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(ShortDate, ReadsBackExactlyWhatIsWrittenInEveryLocale) {
    // Year 100 checks that the year is padded to four digits and can be read back, and 29 February
    // that a leap day survives the round trip.
    constexpr SYSTEMTIME kDates[] = {
        {2026, 12, 0, 18, 0, 0, 0, 0}, {100, 1, 0, 1, 0, 0, 0, 0},    {1999, 2, 0, 28, 0, 0, 0, 0},
        {2004, 2, 0, 29, 0, 0, 0, 0},  {9999, 12, 0, 31, 0, 0, 0, 0}, {4501, 1, 0, 1, 0, 0, 0, 0},
    };
    for (const char* name : {"en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "ja_JP.UTF-8"}) {
        UseLocale(name);
        for (const SYSTEMTIME& date : kDates) {
            WCHAR text[50];
            ASSERT_GT(
                GetDateFormatW(LOCALE_SYSTEM_DEFAULT, DATE_SHORTDATE, &date, nullptr, text, 50), 0);
            // The two ways of writing a short date must agree, since the parser accepts just the
            // form the current locale writes.
            EXPECT_EQ(device::FormatShortDate(date), text);
            SYSTEMTIME read{};
            ASSERT_TRUE(device::ParseShortDate(text, read)) << name << " " << date.wYear;
            EXPECT_EQ(read.wYear, date.wYear);
            EXPECT_EQ(read.wMonth, date.wMonth);
            EXPECT_EQ(read.wDay, date.wDay);
        }
    }
}

TEST(ShortDate, RefusesEverythingElse) {
    UseLocale("en_US.UTF-8");
    // The parser takes no near misses: a two-digit year, a trailing blank, an extra digit, another
    // separator and a date absent from the calendar, such as 29 February 2026, are each refused.
    for (const char16_t* text :
         {u"", u"12/18/26", u"12/18/2026 ", u"13/1/2026", u"2/29/2026", u"012/18/2026",
          u"12-18-2026", u"12/18/20266", u"a/b/cdef", u"12/0/2026", u"0/10/0000"}) {
        SYSTEMTIME read{};
        EXPECT_FALSE(device::ParseShortDate(text, read)) << std::u16string(text).size();
    }
    UseLocale("de_DE.UTF-8");
    SYSTEMTIME read{};
    EXPECT_FALSE(device::ParseShortDate(u"5.1.2026", read));  // the locale writes 05.01.2026
    EXPECT_TRUE(device::ParseShortDate(u"05.01.2026", read));
    // The text holds no weekday, so the parser must work it out from the date; 5 January 2026
    // gives 1.
    EXPECT_EQ(read.wDayOfWeek, 1);  // a Monday
}

}  // namespace
