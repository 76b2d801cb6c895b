// The options sheet with its Options and Times pages, as a user works them.
#include <gtest/gtest.h>

#include "core/app_state.h"
#include "core/dates.h"
#include "core/settings.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/controls.h"
#include "resources/options_resources.h"
#include "tests/options/sheet_fixture.h"
#include "tests/support/clipped_texts.h"

namespace options_test {
namespace {

constexpr int kOptionsPage = 0;
constexpr int kTimesPage = 1;

class OptionsSheetTest : public SheetTest {
protected:
    static void TapBox(int box) { TapWindow(Control(box)); }
    // Control finds visible windows only, so the page that holds the box has to be the one shown.
    static bool Checked(int box) {
        return SendMessageW(Control(box), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
};

TEST_F(OptionsSheetTest, OpensOnTheOptionsPageWithTheBoxesOfTheStoredFlags) {
    // Stored before RunSheet, whose first call in a test loads the settings.
    StoreDword(u"showweeknumber", 1);
    StoreDword(u"alarmflag", 0);
    RunSheet(kOptionsPage, [] {
        EXPECT_TRUE(Checked(IDC_SHOW_WEEK_NUMBER));
        EXPECT_FALSE(Checked(IDC_ALARM_FLAG));
        EXPECT_TRUE(Checked(IDC_SHOW_FREE));  // on by default
        EXPECT_FALSE(Checked(IDC_SHOW_DAYS));
    });
}

TEST_F(OptionsSheetTest, OkStoresEveryBoxAndAsksForTheYearViewOnlyWhenItsBoxChanged) {
    constexpr struct {
        int box;
        const char16_t* name;
        DWORD SettingsRecord::*field;
        bool repaint;
    } kCases[] = {
        {IDC_COLOR_YEAR_VIEW, u"coloryearview", &SettingsRecord::coloryearview, true},
        {IDC_SHOW_WEEK_NUMBER, u"showweeknumber", &SettingsRecord::showweeknumber, false},
        {IDC_ALARM_FLAG, u"alarmflag", &SettingsRecord::alarmflag, false},
    };
    for (const auto& c : kCases) {
        // In the first round nothing is loaded yet, so this is the value in a fresh
        // SettingsRecord; later rounds see what the sheet before them left in Settings.
        const DWORD before = Settings.*c.field;
        // Reset in each round; otherwise the request made by the year view's case would still
        // stand in the cases that must not ask for one.
        AppState.renderStatus = RenderDone;
        RunSheet(kOptionsPage, [&] { TapBox(c.box); });
        const DWORD after = before == 1 ? 0 : 1;
        EXPECT_EQ(Settings.*c.field, after) << c.box;
        EXPECT_EQ(StoredDword(c.name), after) << c.box;
        // This box is never tapped, so its value gets into the registry only if "ok" writes
        // unchanged boxes as well.
        EXPECT_EQ(StoredDword(u"showfree"), 1u) << "every box is stored";
        EXPECT_EQ(AppState.renderStatus == RenderRequested, c.repaint) << c.box;
    }
}

TEST_F(OptionsSheetTest, CancelLeavesTheRegistryFileAndTheSettingsAsTheyWere) {
    StoreDword(u"timeA", 14);
    // Started by hand so that whatever the start itself writes is already in the file when the
    // copy is taken; RunSheet then does not start a second time.
    Start();
    const std::string before = RegistryFile();
    RunSheet(
        kOptionsPage,
        [] {
            TapBox(IDC_SHOW_DAYS);
            TapBox(IDC_CLEARTYPE);
            // Changes are left pending on two pages, because Cancel has to drop those of the page
            // that is no longer shown too.
            ShowPage(kTimesPage);
            Choose(IDC_TIME_A, 20);
            Choose(IDC_DEFAULT_START, 30);
        },
        SheetEnd::Cancel);
    EXPECT_EQ(RegistryFile(), before);
    EXPECT_EQ(Settings.showdays, 0u);
    EXPECT_EQ(Settings.cleartype, 0u);
    EXPECT_EQ(Settings.timeA, 14u);
    // Hour 12 belongs to the default start index 24, not to the 30 (3:00 PM) chosen before Cancel.
    EXPECT_EQ(Settings.defaultStartHour, 12);
}

TEST_F(OptionsSheetTest, TimeListsShowTheUsersClockForm) {
    constexpr struct {
        const char* locale;
        const char16_t *midnight, *noon, *one;
    } kCases[] = {
        {"en_US.UTF-8", u"12:00 AM", u"12:00 PM", u" 1:00 PM"},
        {"de_DE.UTF-8", u"24:00", u"12:00", u"13:00"},
    };
    for (const auto& c : kCases) {
        // Only the first round loads the settings, so the second passes only if the lists take
        // their clock form from the locale in force when the sheet is shown.
        UseLocale(c.locale);
        RunSheet(kTimesPage, [&] {
            for (int list :
                 {IDC_TIME_A + 0, IDC_TIME_A + 3, IDC_DEFAULT_START + 0, IDC_DEFAULT_END + 0}) {
                // One entry per half hour, with index = 2 * hour + (1 for the half): 0 is
                // midnight, 24 noon, 26 one o'clock and 47 half past eleven at night.
                EXPECT_EQ(SendMessageW(Control(list), CB_GETCOUNT, 0, 0), 48) << list;
                EXPECT_EQ(ListText(list, 0), c.midnight) << c.locale;
                EXPECT_EQ(ListText(list, 24), c.noon) << c.locale;
                EXPECT_EQ(ListText(list, 26), c.one) << c.locale;
            }
        });
    }
}

TEST_F(OptionsSheetTest, TimesPageShowsTheStoredTimesAndTheDefaultsOfAnEmptyKey) {
    StoreDword(u"timeB", 22);
    StoreDword(u"defaultStartTimeIndex", 16);
    RunSheet(kTimesPage, [] {
        // Times without a stored value show their defaults: 12 is 6:00, 34 is 17:00 and 42 is
        // 21:00. Only the second list shows a stored value, 22 or 11:00.
        EXPECT_EQ(Selected(IDC_TIME_A), 12);
        EXPECT_EQ(Selected(IDC_TIME_A + 1), 22);
        EXPECT_EQ(Selected(IDC_TIME_A + 2), 34);
        EXPECT_EQ(Selected(IDC_TIME_A + 3), 42);
        EXPECT_EQ(Selected(IDC_DEFAULT_START), 16);
        // A stored start alone does not move the end: with the start at 16 (8:00) the end keeps
        // its own default rather than becoming 17.
        EXPECT_EQ(Selected(IDC_DEFAULT_END), 25);  // no stored end: 12:30 PM
        EXPECT_EQ(ListText(IDC_DEFAULT_END, 25), u"12:30 PM");
    });
}

// Only an outside edit of the registry stores such values.
TEST_F(OptionsSheetTest, StoredTimesNamingNoHalfHourShowTheDefaultsAndOkMendsThem) {
    // Valid indices run from 0 to 47. The 99 lies above them, and 0xFFFFFFFF turns into -1 when
    // taken as a signed int, so it tests the lower bound as well.
    StoreDword(u"timeC", 99);
    StoreDword(u"defaultStartTimeIndex", 0xFFFFFFFF);
    RunSheet(kTimesPage, [] {
        EXPECT_EQ(Selected(IDC_TIME_A + 2), 34);
        EXPECT_EQ(Selected(IDC_DEFAULT_START), 24);
    });
    // The user changed nothing here; "ok" writes the times the lists show, and so the defaults
    // replace the bad values.
    EXPECT_EQ(StoredDword(u"timeC"), 34u);
    EXPECT_EQ(StoredDword(u"defaultStartTimeIndex"), 24u);
    EXPECT_EQ(Settings.defaultStartHour, 12);
}

TEST_F(OptionsSheetTest, TheStartPullsTheEndAlongAndWrapsPastMidnightToHalfPastTwelve) {
    // The end becomes start + 1, except that 47 (23:30) gives 1 (0:30) and not 0. The stored end
    // 34 already lies after 18 and is still pulled to 19, so the pull does not depend on the two
    // being out of order.
    constexpr struct { int start, end; } kCases[] = {{18, 19}, {47, 1}, {0, 1}};
    for (const auto& c : kCases) {
        StoreDword(u"defaultEndTimeIndex", 34);
        RunSheet(kTimesPage, [&] {
            Choose(IDC_DEFAULT_START, c.start);
            EXPECT_EQ(Selected(IDC_DEFAULT_END), c.end) << c.start;
        });
        EXPECT_EQ(StoredDword(u"defaultStartTimeIndex"), static_cast<DWORD>(c.start));
        EXPECT_EQ(StoredDword(u"defaultEndTimeIndex"), static_cast<DWORD>(c.end));
        int hour = 0;
        int minute = 0;
        // Settings holds the end as hour and minute while the registry holds the index: 19 stands
        // for 9:30 and 1 for 0:30.
        TimeIndexToHourMinute(c.end, hour, minute);
        EXPECT_EQ(Settings.defaultEndHour, hour);
        EXPECT_EQ(Settings.defaultEndMinute, minute);
    }
}

TEST_F(OptionsSheetTest, AStartChosenInItsOpenListPullsTheEnd) {
    RunSheet(kTimesPage, [] {
        TapWindow(Control(IDC_DEFAULT_START));  // opens the list on 12:00 PM
        // Two steps down from entry 24 reach 26, and Return accepts it. Unlike Choose, which posts
        // the notification itself, this relies on the list to report the new selection to the
        // page.
        testdevice::PressKey(VK_DOWN);
        testdevice::PressKey(VK_DOWN);
        testdevice::PressKey(VK_RETURN);
        Idle();
        EXPECT_EQ(Selected(IDC_DEFAULT_START), 26);
        EXPECT_EQ(Selected(IDC_DEFAULT_END), 27);
    });
    EXPECT_EQ(StoredDword(u"defaultEndTimeIndex"), 27u);
}

TEST_F(OptionsSheetTest, AnEndNotAfterTheStartIsRefusedOnceAndMovedBehindTheStart) {
    // One end equal to the start and one before it; both must be refused, as an end has to lie
    // strictly after the start.
    for (int end : {24, 20}) {
        StoreDword(u"defaultStartTimeIndex", 24);
        StoreDword(u"defaultEndTimeIndex", 30);
        RunSheet(kTimesPage, [&] {
            Choose(IDC_DEFAULT_END, end);
            // Choose posts its notification, so the message box is waited for here instead of
            // being expected at once.
            ASSERT_TRUE(testdevice::WaitFor([] { return TopWindow(u"Error") != nullptr; }));
            EXPECT_EQ(Selected(IDC_DEFAULT_END), end) << "moved only once the box is closed";
            testdevice::PressKey(VK_RETURN);
            Idle();
            // Moving the end to 25 must not be taken for another choice by the user, or the
            // refusal would run again.
            EXPECT_EQ(TopWindow(u"Error"), nullptr) << "a second message";
            EXPECT_EQ(Selected(IDC_DEFAULT_END), 25);
        });
        EXPECT_EQ(StoredDword(u"defaultEndTimeIndex"), 25u) << end;
    }
}

TEST_F(OptionsSheetTest, OkStoresTheIndicatorTimesInAnyOrderAndRecomputesTheBoundaries) {
    RunSheet(kTimesPage, [] {
        // Puts the first time at 20:00 and the last at 5:00, so the four run 40, 24, 34, 10;
        // unlike the default start and end, they are not forced into order.
        Choose(IDC_TIME_A, 40);
        Choose(IDC_TIME_A + 3, 10);
    });
    EXPECT_EQ(StoredDword(u"timeA"), 40u);
    EXPECT_EQ(StoredDword(u"timeB"), 24u);
    EXPECT_EQ(StoredDword(u"timeD"), 10u);
    EXPECT_EQ(Settings.timeA, 40u);
    // The arguments and the results go in the order A to D, so elements 0 and 3 belong to the two
    // times that were changed.
    const auto boundaries = ComputeScheduleBoundaries(40, 24, 34, 10);
    EXPECT_EQ(Settings.timeAFraction, boundaries[0]);
    EXPECT_EQ(Settings.timeDFraction, boundaries[3]);
}

// Every label, box and list of every page shows its whole text at 240 x 320
// in the languages and clock forms the device meets.
TEST_F(OptionsSheetTest, EveryTextOfEveryPageShowsWholeInEachLocale) {
    constexpr int kPages = 5;
    constexpr int kMenuBarTop = 294;  // no input panel hides the pages' lower part
    for (const char* locale : {"en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"}) {
        UseLocale(locale);
        for (int page = 0; page < kPages; ++page)
            RunSheet(
                page,
                [&] {
                    // Compared with an empty list rather than tested for emptiness, so that a
                    // failure prints the texts that were cut off.
                    EXPECT_EQ(testdevice::ClippedTexts(Foreground(), kMenuBarTop),
                              std::vector<std::string>{})
                        << locale << " page " << page;
                },
                SheetEnd::Cancel);
    }
}

}  // namespace
}  // namespace options_test
