// The half-hour entries of the Times page's lists in both clock forms.
#include "options/time_lists.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/locale/locale.h"

namespace {

// Keeps the low byte of each UTF-16 unit up to the terminating zero, which is enough for the ASCII
// digits, colons and AM/PM compared here.
std::string Narrow(const WCHAR* text) {
    std::string narrow;
    for (; *text != 0; ++text) narrow += static_cast<char>(*text);
    return narrow;
}

TEST(FormatTimeEntry, WritesBothFormsWithAPaddedHour) {
    // The index counts half hours from midnight: 19 is 9 hours and one half hour, so 9:30.
    // Midnight's hour is expected as 24, not 0, in the 24-hour form.
    constexpr struct {
        int index;
        const char* twelveHour;
        const char* twentyFourHour;
    } kCases[] = {
        {0, "12:00 AM", "24:00"},  {1, "12:30 AM", "24:30"},  {2, " 1:00 AM", " 1:00"},
        {19, " 9:30 AM", " 9:30"}, {20, "10:00 AM", "10:00"}, {23, "11:30 AM", "11:30"},
        {24, "12:00 PM", "12:00"}, {25, "12:30 PM", "12:30"}, {26, " 1:00 PM", "13:00"},
        {43, " 9:30 PM", "21:30"}, {47, "11:30 PM", "23:30"},
    };
    for (const auto& c : kCases) {
        WCHAR text[kTimeEntryLength];
        FormatTimeEntry(c.index, 1, text);
        EXPECT_EQ(Narrow(text), c.twelveHour) << c.index;
        // The shorter text goes over the longer one in the same buffer, so it has to bring its own
        // terminator.
        FormatTimeEntry(c.index, 0, text);
        EXPECT_EQ(Narrow(text), c.twentyFourHour) << c.index;
    }
}

TEST(UsesTwelveHourClock, FollowsTheUsersLocale) {
    constexpr struct {
        const char* locale;
        int twelveHour;
    } kCases[] = {{"en_US.UTF-8", 1}, {"de_DE.UTF-8", 0}, {"en_GB.UTF-8", 0}};
    for (const auto& c : kCases) {
        setenv("LC_ALL", c.locale, 1);
        device::ReloadLocale();
        EXPECT_EQ(UsesTwelveHourClock(), c.twelveHour) << c.locale;
    }
    // Drops the override so that later tests do not run with en_GB.
    unsetenv("LC_ALL");
    device::ReloadLocale();
}

}  // namespace
