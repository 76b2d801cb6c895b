// The Calendars page on real collections: each calendar with its colour
// and Show box, the calendar for new appointments, and what ok and Cancel
// leave in the store's calendars and the registry file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/store_connection.h"
#include "core/user_calendars.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/list_view.h"
#include "platform/registry/registry.h"
#include "resources/options_resources.h"
#include "tests/options/sheet_fixture.h"

namespace options_test {
namespace {

namespace fs = std::filesystem;

constexpr int kCalendarsPage = 5;
constexpr int kShowColumn = 0;
constexpr int kColorColumn = 1;
// The same value as the "#3A87AD" that AddFourCalendars writes to Work's color file; change the
// two together.
constexpr COLORREF kWorkColor = RGB(0x3A, 0x87, 0xAD);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Each test writes collections to disk, opens the sheet with RunSheet and works the page inside
// its callback through the list's own messages, pixels and taps. Results are then read from
// outside the page: HiddenCalendars and DefaultCalendar ask the store, CalendarChoice reads the
// registry, and SavedNewAppointmentIn looks for the file of a new appointment. The helpers that go
// through List or Control need the sheet open; the store helpers work during the run and after it.
class CalendarsPageTest : public SheetTest {
protected:
    // A collection with an event, and its displayname and color files when given.
    void AddCollection(const std::string& folder, const std::string& name,
                       const std::string& color) {
        const fs::path collection = device_.calendar() / folder;
        fs::create_directories(collection);
        // An empty argument leaves the file out altogether instead of writing an empty one. A
        // collection without a displayname is listed under its folder's name, as family is.
        if (!name.empty()) std::ofstream(collection / "displayname") << name;
        if (!color.empty()) std::ofstream(collection / "color") << color << "\n";
        std::ofstream(collection / (folder + ".ics"))
            << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//options test//EN\r\nBEGIN:VEVENT\r\n"
               "UID:"
            << folder
            << "\r\nDTSTAMP:20210101T000000Z\r\nDTSTART:20210615T100000\r\nDTEND:20210615T110000"
               "\r\nSUMMARY:"
            << folder << "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    }
    // Work (named and coloured), Holidays (read-only by the user's
    // choice), family (neither file), and a loose file: Other.
    void AddFourCalendars() {
        AddCollection("work", "Work", "#3A87AD");
        AddCollection("holidays", "Holidays", "");
        AddCollection("family", "", "");
        AddEvent("loose", "");
        // Opening the stream truncates, so this replaces any registry file already there. The key
        // carries the folder's name, holidays, not the displayname Holidays.
        std::ofstream(device_.folder() / "registry.reg")
            << "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Pellucan\\Calendars\\holidays]\n"
               "\"readonly\"=dword:00000001\n";
    }

    static HWND List() { return Control(IDC_CALENDAR_LIST); }
    static int Rows() { return static_cast<int>(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0)); }
    // The row travels in the message's wParam and the column in iSubItem. The buffer starts
    // zeroed, so a message that writes nothing yields an empty string, and text beyond 63
    // characters is cut.
    static std::u16string Cell(int row, int column) {
        WCHAR text[64] = {};
        LVITEMW item = {};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(List(), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        return text;
    }
    // LVM_GETSUBITEMRECT reads its question from the rectangle it fills: the column from top and
    // the wanted part from left. Both must be set before the call, which then overwrites them.
    static RECT CellRect(int row, int column) {
        RECT rect = {};
        rect.top = column;
        rect.left = LVIR_LABEL;
        SendMessageW(List(), LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
        return rect;
    }
    static POINT Middle(const RECT& rect) {
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    // Reads a painted pixel, so the row has to be scrolled into view.
    static COLORREF Swatch(int row) {
        const POINT middle = Middle(CellRect(row, kColorColumn));
        return ColorAt(List(), middle.x, middle.y);
    }
    // The middle of the Show box, where its tick passes when it is checked.
    static bool ShowChecked(int row) {
        // The sample lies one pixel left of and one below the middle and must be exactly black;
        // any other shade counts as unchecked.
        const POINT middle = Middle(CellRect(row, kShowColumn));
        return ColorAt(List(), middle.x - 1, middle.y + 1) == kBlack;
    }
    static void TapShow(int row) {
        // The cell is in the list's client coordinates while a tap needs screen coordinates. Idle
        // then lets the page handle the tap before the caller looks at the result.
        POINT point = Middle(CellRect(row, kShowColumn));
        ClientToScreen(List(), &point);
        testdevice::Tap(point.x, point.y);
        Idle();
    }
    static std::vector<std::u16string> Entries(int list) {
        std::vector<std::u16string> entries;
        const auto count = SendMessageW(Control(list), CB_GETCOUNT, 0, 0);
        for (int i = 0; i < count; ++i) entries.push_back(ListText(list, i));
        return entries;
    }
    // Reads the calendars afresh from the store, not from the page's boxes, so during a run it
    // tells whether a tap has already got through to the store.
    static std::vector<std::u16string> HiddenCalendars() {
        std::vector<std::u16string> hidden;
        for (const UserCalendar& calendar : ReadUserCalendars())
            if (!calendar.shown) hidden.push_back(calendar.name);
        return hidden;
    }
    // A value of the calendars' key (`key` below it), as text; empty when absent.
    static std::u16string CalendarChoice(const char16_t* key, const char16_t* name) {
        HKEY opened = nullptr;
        // The key is appended as it stands, so it must be empty or begin with a backslash:
        // u"\\holidays" opens the key of that one calendar.
        const std::u16string path = std::u16string(u"Software\\Pellucan\\Calendars") + key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, 0, &opened) != ERROR_SUCCESS)
            return {};
        // Zeroed so that a short string stored without its terminator still ends. A value larger
        // than the buffer makes the query fail and reads as empty.
        BYTE data[256] = {};
        DWORD type = 0;
        DWORD size = sizeof data;
        const LONG read = RegQueryValueExW(opened, name, nullptr, &type, data, &size);
        RegCloseKey(opened);
        if (read != ERROR_SUCCESS) return {};
        // Only the lowest byte is turned into a digit, which serves values from 0 to 9: a stored 0
        // becomes u"0", distinct from the empty text of an absent value.
        if (type == REG_DWORD) return std::u16string(1, static_cast<char16_t>(u'0' + data[0]));
        return reinterpret_cast<const char16_t*>(data);
    }
    // The folder of the calendar a new appointment is saved in, as New saves it.
    std::string SavedNewAppointmentIn() const {
        // No calendar is named here, so the store's default decides where the item goes. The store
        // connection must still be open.
        IDispatch* item = nullptr;
        StoreConnection.application->CreateItem(olAppointmentItem, &item);
        auto* appointment = static_cast<IAppointment*>(item);
        // Automation dates count days from 30 December 1899: 44000.5 is noon on 18 June 2020, and
        // 44000.6 is 14:24 that day.
        appointment->put_Start(44000.5);
        appointment->put_End(44000.6);
        appointment->Save();
        appointment->Release();
        // Named by its generated UID, unlike the files the test wrote.
        for (const auto& entry : fs::recursive_directory_iterator(device_.calendar()))
            if (entry.path().extension() == ".ics" && entry.path().stem().string().size() > 10)
                return entry.path().parent_path().filename().string();
        // No stem was longer than 10 characters. The longest one AddFourCalendars writes is
        // "holidays", with 8, so its files are passed over; a longer folder name in a test would
        // be mistaken for a new appointment.
        return {};
    }
    // Gives the displayed name, "Work", whereas the registry's default value holds the folder,
    // "work".
    static std::u16string DefaultCalendar() {
        for (const UserCalendar& calendar : ReadUserCalendars())
            if (calendar.isDefault) return calendar.name;
        return {};
    }
};

TEST_F(CalendarsPageTest, ListsEveryCalendarWithItsColourAndOffersTheWritableOnesForNew) {
    AddFourCalendars();
    RunSheet(kCalendarsPage, [] {
        ASSERT_EQ(Rows(), 4);
        // Sorted by name without regard to case, with the loose files last. A plain comparison of
        // characters would put Holidays and Work before family.
        const std::u16string names[] = {u"family", u"Holidays", u"Work", u"Other"};
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(Cell(row, 2), names[row]);
            EXPECT_TRUE(ShowChecked(row)) << row;
            EXPECT_NE(Swatch(row), kWhite) << row << ": every calendar has a colour";
        }
        EXPECT_EQ(Swatch(2), kWorkColor) << "the color file's colour";
        EXPECT_EQ(Cell(1, 3), u"read-only");
        EXPECT_EQ(Cell(2, 3), u"");
        EXPECT_EQ(Entries(IDC_NEW_APPOINTMENTS_IN),
                  (std::vector<std::u16string>{u"family", u"Work"}))
            << "neither the read-only calendar nor the loose files take new appointments";
        // No default has been stored, so the first writable calendar stands selected.
        EXPECT_EQ(ListText(IDC_NEW_APPOINTMENTS_IN, Selected(IDC_NEW_APPOINTMENTS_IN)), u"family");
    });
}

TEST_F(CalendarsPageTest, OkHandsTheShowBoxesAndTheDefaultToTheStoreAndCancelNothing) {
    AddFourCalendars();
    // Cancel has to come first: it must leave everything as it was, and the Ok round relies on
    // that untouched state.
    for (const SheetEnd end : {SheetEnd::Cancel, SheetEnd::Ok}) {
        const std::string before = RegistryFile();
        RunSheet(
            kCalendarsPage,
            [] {
                // Rows 1 and 3 are Holidays and Other. Other is tapped twice in all, so it ends as
                // it began and only Holidays stays hidden.
                TapShow(1);
                TapShow(3);
                EXPECT_FALSE(ShowChecked(1));
                EXPECT_FALSE(ShowChecked(3));
                TapShow(3);
                EXPECT_TRUE(ShowChecked(3)) << "a second tap shows it again";
                // Entry 1 is Work, because the box holds only family and Work; its entries don't
                // match the list's rows.
                Choose(IDC_NEW_APPOINTMENTS_IN, 1);
                EXPECT_TRUE(HiddenCalendars().empty()) << "nothing changes before ok";
            },
            end);
        if (end == SheetEnd::Cancel) {
            EXPECT_TRUE(HiddenCalendars().empty());
            EXPECT_EQ(DefaultCalendar(), u"family");
            EXPECT_EQ(RegistryFile(), before);
            continue;
        }
        EXPECT_EQ(HiddenCalendars(), std::vector<std::u16string>{u"Holidays"});
        EXPECT_EQ(DefaultCalendar(), u"Work");
        EXPECT_EQ(SavedNewAppointmentIn(), "work") << "New creates and saves its appointment there";
        CloseStoreConnection();  // the store has kept its choices by then
        EXPECT_EQ(CalendarChoice(u"", u"default"), u"work");
        EXPECT_EQ(CalendarChoice(u"\\holidays", u"show"), u"0");
        EXPECT_EQ(CalendarChoice(u"\\.", u"show"), u"") << "Other, shown again, was never changed";
    }
}

TEST_F(CalendarsPageTest, ManyCalendarsScrollAndTheLastCanBeHidden) {
    // The folders c10 to c23 have no displayname, so they are listed by folder name and row 13 is
    // c23.
    for (int i = 0; i < 14; ++i) AddCollection("c" + std::to_string(10 + i), "", "");
    RunSheet(kCalendarsPage, [] {
        ASSERT_EQ(Rows(), 14);
        // Makes sure the list really has to scroll; otherwise the test would prove nothing about
        // rows out of view.
        ASSERT_LT(SendMessageW(List(), LVM_GETCOUNTPERPAGE, 0, 0), 14);
        // TapShow taps at the row's place on the screen, so the last row must be brought into view
        // first.
        SendMessageW(List(), LVM_ENSUREVISIBLE, 13, FALSE);
        Idle();
        TapShow(13);
    });
    EXPECT_EQ(HiddenCalendars(), std::vector<std::u16string>{u"c23"});
}

}  // namespace
}  // namespace options_test
