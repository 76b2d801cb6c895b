/*
 * Checks how LoadSettings turns stored registry values into the global Settings and AppState:
 * defaults for an empty key, stored values, values out of range, slot texts of awkward length and
 * the extra icons of icons.bmp. The globals outlive a test, so the fixture clears Settings, pins
 * the clock and gives each test a fresh folder. A loading test first stores values or writes an
 * icon file, then calls LoadSettings and compares the globals. One table of defaults serves both
 * the empty key and the stored values.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/app_state.h"
#include "platform/locale/locale.h"
#include "platform/registry/registry.h"
#include "resources/program_resources.h"

namespace {

namespace fs = std::filesystem;

// A fresh device folder with an empty registry, and the clock at a known day.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so two tests do not share a folder; what an
        // interrupted run left under the same name is removed before the folder is made.
        folder_ = fs::temp_directory_path() /
                  ("pellucan-settings-" +
                   std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The home folder has to be set before the registry is reloaded, or the reload would not
        // see the fresh, empty folder.
        setenv("PELLUCAN_HOME", folder_.c_str(), 1);
        device::ReloadRegistry();
        RegisterProgramResources();
        // SYSTEMTIME puts the weekday between month and day, so this is 17 May 2004, 9:30, with
        // the weekday left at 0.
        const SYSTEMTIME day = {2004, 5, 0, 17, 9, 30, 0, 0};
        device::SetTestLocalTime(&day);
        // Settings is global and would otherwise carry the values of the test before.
        Settings = SettingsRecord{};
        CreateSettingsKey();
    }
    void TearDown() override {
        DeleteSettingsBitmaps();
        device::SetTestLocalTime(nullptr);
        fs::remove_all(folder_);
    }

    // A 24-bit bitmap file of the given width, 9 pixels high.
    void WriteBitmapFile(const char* name, int width) const {
        // Rows of a bitmap file are padded to a multiple of 4 bytes: a width of 9 takes 27 bytes,
        // stored as 28, and a width of 8 takes exactly 24.
        const int rowBytes = (width * 3 + 3) / 4 * 4;
        const int pixelBytes = rowBytes * 9;
        std::ofstream file(folder_ / name, std::ios::binary);
        // Writes the lowest byte first, as the format wants, so the file does not depend on the
        // byte order or struct packing of the machine that runs the test.
        auto put = [&](std::uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) file.put(static_cast<char>((value >> (8 * i)) & 0xFF));
        };
        file.write("BM", 2);
        // The pixels begin after a file header of 14 bytes and an info header of 40, hence 54 here
        // and in the offset below.
        put(54 + pixelBytes, 4);
        put(0, 4);
        put(54, 4);
        put(40, 4);
        put(width, 4);
        put(9, 4);
        put(1, 2);
        put(24, 2);
        put(0, 4);
        put(pixelBytes, 4);
        put(2835, 4);
        put(2835, 4);
        put(0, 4);
        put(0, 4);
        for (int i = 0; i < pixelBytes; ++i) file.put(static_cast<char>(0x80));
    }

    // Writes the value straight to the registry, without WriteSettingString, so a test can choose
    // a length that the reader has to cope with. The key must exist already, which SetUp sees to.
    // A failed assertion here leaves this helper but not the test that called it.
    static void StoreText(const std::u16string& name, const std::u16string& text) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Hollowmere\\Pellucan", 0, 0, &key),
                  ERROR_SUCCESS);
        // The size is in bytes and counts the terminator: 127 characters make 256 bytes.
        const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
        RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       bytes);
        RegCloseKey(key);
    }

    fs::path folder_;
};

// Ties a registry value's name to the member it is loaded into, so that one loop can store and
// check options of different members.
struct DwordDefault {
    const char* name;
    DWORD SettingsRecord::*field;
    DWORD expected;
    bool flag = false;  // 0 or 1 only
};

// The four times are indices of half hours: 12 is 6:00, 24 is noon, 34 is 17:00 and 42 is 21:00.
// The fractions of a day checked below follow from them.
constexpr DwordDefault kDefaults[] = {
    {"cleartype", &SettingsRecord::cleartype, 0, true},
    {"showdays", &SettingsRecord::showdays, 0, true},
    {"colorexpired", &SettingsRecord::colorexpired, 0, true},
    {"showindicator", &SettingsRecord::showindicator, 0, true},
    {"showfree", &SettingsRecord::showfree, 1, true},
    {"showholiday", &SettingsRecord::showholiday, 0, true},
    {"showlocation", &SettingsRecord::showlocation, 0, true},
    {"wrapsubject", &SettingsRecord::wrapsubject, 0, true},
    {"showweeknumber", &SettingsRecord::showweeknumber, 0, true},
    {"coloryearview", &SettingsRecord::coloryearview, 0, true},
    {"alarmflag", &SettingsRecord::alarmflag, 1, true},
    {"timeA", &SettingsRecord::timeA, 12},
    {"timeB", &SettingsRecord::timeB, 24},
    {"timeC", &SettingsRecord::timeC, 34},
    {"timeD", &SettingsRecord::timeD, 42},
    {"rowcolorindex", &SettingsRecord::rowcolorindex, 0},
    {"calendarcolorstyle", &SettingsRecord::calendarcolorstyle, 0},
    {"textcolor", &SettingsRecord::textcolor, RGB(0, 0, 0)},
    {"locationcolor", &SettingsRecord::locationcolor, RGB(255, 0, 0)},
    {"row1color", &SettingsRecord::row1color, RGB(214, 222, 239)},
    {"row2color", &SettingsRecord::row2color, RGB(247, 255, 247)},
    {"month1color", &SettingsRecord::month1color, RGB(255, 255, 255)},
    {"month2color", &SettingsRecord::month2color, RGB(228, 228, 203)},
    {"todaycolor", &SettingsRecord::todaycolor, RGB(255, 232, 140)},
    {"alldaycolor", &SettingsRecord::alldaycolor, RGB(244, 122, 0)},
    {"datecolor", &SettingsRecord::datecolor, RGB(0, 0, 0)},
};

// Widens byte by byte, which is right for the plain ASCII names of the table.
std::u16string Wide(const char* text) {
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

TEST_F(SettingsTest, AnEmptyKeyGivesEveryDefault) {
    Settings.showfree = 7;  // proves the defaults are set, not left over
    LoadSettings();
    for (const DwordDefault& option : kDefaults)
        EXPECT_EQ(Settings.*option.field, option.expected) << option.name;
    // The expected value goes through float because the loaded fraction has float precision. 17/24
    // has no exact binary form, so the plain double would differ in its last digits and EXPECT_EQ
    // would fail; 0.5 is exact and needs no cast.
    EXPECT_EQ(Settings.timeAFraction, static_cast<double>(static_cast<float>(6.0 / 24)));
    EXPECT_EQ(Settings.timeBFraction, 0.5);
    EXPECT_EQ(Settings.timeCFraction, static_cast<double>(static_cast<float>(17.0 / 24)));
    EXPECT_EQ(Settings.timeDFraction, static_cast<double>(static_cast<float>(21.0 / 24)));
    EXPECT_EQ(Settings.defaultStartHour, 12);
    EXPECT_EQ(Settings.defaultStartMinute, 0);
    EXPECT_EQ(Settings.defaultEndHour, 12);
    EXPECT_EQ(Settings.defaultEndMinute, 30);
    // Without stored values a slot shows the icon of its own number and has no text.
    for (int slot = 0; slot < kIconSlotCount; ++slot) {
        EXPECT_EQ(Settings.displayicon[slot], slot);
        EXPECT_EQ(Settings.displayiconstring[slot][0], 0) << slot;
    }
    EXPECT_EQ(Settings.extraIconsLoaded, 0);
    EXPECT_EQ(Settings.availableIconCount, 39);
    EXPECT_NE(Settings.builtinIconStrip, nullptr);
    EXPECT_NE(Settings.monthStripBitmap, nullptr);
    EXPECT_NE(Settings.yearMarker, nullptr);
}

TEST_F(SettingsTest, LoadingPutsTodayIntoTheState) {
    // Starts in another view, so that the check of MonthView below proves that loading sets it.
    AppState.viewMode = YearView;
    LoadSettings();
    EXPECT_EQ(AppState.today.wYear, 2004);
    EXPECT_EQ(AppState.year, 2004);
    EXPECT_EQ(AppState.month, 5);
    EXPECT_EQ(AppState.selectedDay, 17);
    EXPECT_EQ(AppState.selectedMonth, 5);
    EXPECT_EQ(AppState.selectedYear, 2004);
    EXPECT_EQ(AppState.viewMode, MonthView);
}

// Another value in the option's range: the other state of a flag.
DWORD OtherValue(const DwordDefault& option) {
    // The XOR changes the two lowest bits only, which keeps a time index below 48 (12 becomes 15,
    // 42 becomes 41) and the top byte of a colour clear. The result therefore differs from the
    // default without being rejected as out of range.
    return option.flag ? 1 - option.expected : option.expected ^ 3;
}

TEST_F(SettingsTest, StoredValuesReplaceTheDefaults) {
    for (const DwordDefault& option : kDefaults) {
        const DWORD stored = OtherValue(option);
        ASSERT_TRUE(WriteSettingDword(Wide(option.name).c_str(), stored)) << option.name;
    }
    WriteSettingDword(u"displayicon5", 40);
    WriteSettingString(u"displayiconstring5", u"Birthday");
    WriteSettingDword(u"defaultStartTimeIndex", 0);
    WriteSettingDword(u"defaultEndTimeIndex", 47);
    LoadSettings();
    for (const DwordDefault& option : kDefaults)
        EXPECT_EQ(Settings.*option.field, OtherValue(option)) << option.name;
    // The stored timeA is 12 ^ 3 = 15, and 15 half hours are 7:30.
    EXPECT_EQ(Settings.timeAFraction, static_cast<double>(static_cast<float>(7.5 / 24)));
    EXPECT_EQ(Settings.displayicon[5], 40);
    EXPECT_EQ(std::u16string(Settings.displayiconstring[5]), u"Birthday");
    EXPECT_EQ(Settings.defaultStartHour, 24);  // index 0 is midnight, as 24:00
    EXPECT_EQ(Settings.defaultStartMinute, 0);
    // The last index, 47, is 23:30.
    EXPECT_EQ(Settings.defaultEndHour, 23);
    EXPECT_EQ(Settings.defaultEndMinute, 30);
}

// Two limits apply in turn. A text that does not fit the read buffer with its terminator is
// dropped whole, so 200 characters give an empty slot; one that fits is then cut to 29 characters,
// whether it had 40 or 127.
TEST_F(SettingsTest, SlotTextsAreCutOrDroppedByTheirLength) {
    StoreText(u"displayiconstring0", std::u16string(200, u'a'));  // longer than the read buffer
    StoreText(u"displayiconstring1", std::u16string(40, u'b'));
    StoreText(u"displayiconstring2", std::u16string(127, u'c'));  // just fits the buffer
    StoreText(u"displayiconstring3", u"(None)");
    LoadSettings();
    EXPECT_EQ(std::u16string(Settings.displayiconstring[0]), u"");
    EXPECT_EQ(std::u16string(Settings.displayiconstring[1]), std::u16string(29, u'b'));
    EXPECT_EQ(std::u16string(Settings.displayiconstring[2]), std::u16string(29, u'c'));
    EXPECT_EQ(std::u16string(Settings.displayiconstring[3]), u"(None)");
}

TEST_F(SettingsTest, ReadSettingStringReportsAnAbsentValue) {
    // The buffer starts with text in it, to show that a failed read empties it rather than leaving
    // the old contents for the caller.
    WCHAR text[kSettingTextBytes / 2] = u"left over";
    EXPECT_FALSE(ReadSettingString(u"displayiconstring9", text));
    EXPECT_EQ(text[0], 0);
    ASSERT_TRUE(WriteSettingString(u"displayiconstring9", u"Work"));
    EXPECT_TRUE(ReadSettingString(u"displayiconstring9", text));
    EXPECT_EQ(std::u16string(text), u"Work");
}

// A colour with its top byte set drew white on white; a flag of 2 read as
// off. Both read as their defaults.
TEST_F(SettingsTest, OutOfRangeColoursAndFlagsReadAsTheirDefaults) {
    WriteSettingDword(u"datecolor", 0xFF000000);
    WriteSettingDword(u"month1color", 0x01FFFFFF);
    WriteSettingDword(u"showfree", 2);
    // Neither cut to its lowest bit nor clamped to 1: the default of showweeknumber is 0, so that
    // is what comes back, while showfree and alarmflag go back to 1.
    WriteSettingDword(u"showweeknumber", 0xFFFFFFFF);
    WriteSettingDword(u"alarmflag", 5);
    LoadSettings();
    EXPECT_EQ(Settings.datecolor, RGB(0, 0, 0));
    EXPECT_EQ(Settings.month1color, RGB(255, 255, 255));
    EXPECT_EQ(Settings.showfree, 1u);
    EXPECT_EQ(Settings.showweeknumber, 0u);
    EXPECT_EQ(Settings.alarmflag, 1u);
}

TEST_F(SettingsTest, OutOfRangeTimeIndicesTakeTheNearestValidOne) {
    WriteSettingDword(u"timeD", 99);
    // All bits set counts as -1, below the range, so the nearest index is 0 and not 47; index 0
    // reads as 24:00. The 99 above lies over the range and becomes 47, which is 23:30.
    WriteSettingDword(u"defaultStartTimeIndex", 0xFFFFFFFF);
    LoadSettings();
    EXPECT_EQ(Settings.timeDFraction, static_cast<double>(static_cast<float>(23.5 / 24)));
    EXPECT_EQ(Settings.defaultStartHour, 24);
    EXPECT_EQ(Settings.defaultStartMinute, 0);
}

TEST_F(SettingsTest, ExtraIconsCountWholeIconsOfTheStrip) {
    // Icons are 9 pixels wide and add to the 39 built in: 90 / 9 = 10 gives 49, the 5 spare pixels
    // of 95 add nothing, and a strip of 8 holds no whole icon, though the file still counts as
    // loaded.
    constexpr struct { int width, expected; } kStrips[] = {{90, 49}, {95, 49}, {9, 40}, {8, 39}};
    for (const auto& strip : kStrips) {
        WriteBitmapFile("icons.bmp", strip.width);
        LoadSettings();
        EXPECT_EQ(Settings.extraIconsLoaded, 1) << strip.width;
        EXPECT_EQ(Settings.availableIconCount, strip.expected) << strip.width;
        // Releases this round's strip before the next LoadSettings puts another in its place.
        DeleteSettingsBitmaps();
    }
}

TEST_F(SettingsTest, AFileThatIsNotABitmapAddsNoIcons) {
    // The temporary stream is destroyed at the end of the statement, so the text is on disk before
    // LoadSettings looks for it.
    std::ofstream(folder_ / "icons.bmp") << "not a bitmap at all";
    LoadSettings();
    EXPECT_EQ(Settings.extraIconsLoaded, 0);
    EXPECT_EQ(Settings.availableIconCount, 39);
    EXPECT_EQ(Settings.extraIconStrip, nullptr);
}

TEST_F(SettingsTest, TheProgramRunsFromTheRootFolder) {
    WCHAR folder[kProgramFolderLength] = {};
    GetProgramFolder(folder);
    EXPECT_EQ(std::u16string(folder), u"\\");
    // The folder is itself a backslash, so a name joined to it with a further separator begins
    // with two; such a name must still find the file in the device folder.
    EXPECT_FALSE(FileExists(u"\\\\icons.bmp"));
    WriteBitmapFile("icons.bmp", 18);
    EXPECT_TRUE(FileExists(u"\\\\icons.bmp"));
}

}  // namespace
