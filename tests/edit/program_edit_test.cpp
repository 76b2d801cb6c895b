// Editing in the running program, as a user reaches it: "New" on the menu
// bar, and the daily view's menu and double tap, through the delete dialog
// and the store's appointment form; khal then reads the calendar.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/app_state.h"
#include "day/daily_view.h"
#include "platform/window/window.h"
#include "resources/day_resources.h"
#include "resources/edit_resources.h"
#include "tests/day/day_fixture.h"
#include "tests/edit/khal_list.h"

namespace {

using daytest::kListLeftOnScreen;
using daytest::RowY;
using testdevice::Tap;
using testdevice::WaitFor;
using testdevice::WaitUntilIdle;
using Lines = std::vector<std::string>;

constexpr POINT kNewButton{20, 307};  // the main window's menu bar
constexpr POINT kOk{225, 13};         // the navigation bar's "ok"
constexpr POINT kSubjectField{150, 36};
constexpr int kThisOccurrence = 6;  // the form's question about a series

std::u16string TitleOf(HWND window) {
    WCHAR text[80] = {};
    GetWindowTextW(window, text, 80);
    return text;
}

// The form's summary card, which timer 5 turns into the editor.
HWND AppointmentChild(HWND form) {
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (TitleOf(child) == u"Appointment") return child;
    return nullptr;
}

void TapControl(HWND dialog, int id) {
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    Tap((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// The active window once it is the delete dialog or the form's question.
HWND WaitForDialogWith(int id) {
    HWND found = nullptr;
    WaitFor([&] {
        found = GetActiveWindow();
        return found != nullptr && GetDlgItem(found, id) != nullptr;
    });
    WaitUntilIdle();
    return found;
}

class ProgramEditTest : public daytest::DayTest {
protected:
    Lines Khal(const std::filesystem::path& folder = {}) const {
        return edittest::KhalList(device_.folder() / "khal",
                                  folder.empty() ? device_.calendar() : folder, "2004-05-01",
                                  "2004-05-31");
    }
    std::size_t FileCount() const {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(device_.calendar()))
            count += entry.path().extension() == ".ics";
        return count;
    }
    static void SelectRow(int row) {
        Tap(kListLeftOnScreen + 60, RowY(row));
        WaitUntilIdle();
    }
    static void Command(WORD command) { PostMessageW(AppState.dailyView, WM_COMMAND, command, 0); }
    // Copy on the selected row, then Paste on the next day.
    static void CopyToNextDay() {
        Command(IDM_DAY_COPY);
        testdevice::PressKey(VK_RIGHT);
        WaitUntilIdle();
        Command(IDM_DAY_PASTE);
    }
    // The event's file moved into the collection `folder`, made when missing.
    void MoveIntoCollection(const std::string& uid, const std::string& folder) const {
        std::filesystem::create_directories(device_.calendar() / folder);
        std::filesystem::rename(device_.calendar() / (uid + ".ics"),
                                device_.calendar() / folder / (uid + ".ics"));
    }
    // The form on the appointment: once timer 5 has opened its editor, the
    // subject is typed over and "ok" tapped; a series asks whether the change
    // is for this occurrence only, which it is.
    static void EditInForm(const std::string& subject, bool series) {
        HWND form = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            form = FindWindowW(u"Dialog", u"Calendar");
            // Shown, with its card hidden behind the editor.
            return form != nullptr && IsWindowVisible(form) && AppointmentChild(form) != nullptr &&
                   !IsWindowVisible(AppointmentChild(form));
        }));
        WaitUntilIdle();
        if (!subject.empty()) {
            Tap(kSubjectField.x, kSubjectField.y);
            for (int i = 0; i < 40; ++i) testdevice::PressKey(VK_BACK);
            for (int i = 0; i < 40; ++i) testdevice::PressKey(VK_DELETE);
            testdevice::Type(subject);
            WaitUntilIdle();
        }
        Tap(kOk.x, kOk.y);
        if (series) TapControl(WaitForDialogWith(kThisOccurrence), kThisOccurrence);
        ASSERT_TRUE(WaitFor([] { return FindWindowW(u"Dialog", u"Calendar") == nullptr; }));
        WaitUntilIdle();
    }
};

TEST_F(ProgramEditTest, NewOnTheMenuBarWritesANamedAppointmentOnly) {
    SKIP_WITHOUT_KHAL();
    RunProgram([&] {
        Tap(kNewButton.x, kNewButton.y);
        EditInForm("", false);  // closed at once
        EXPECT_TRUE(WaitFor([&] { return FileCount() == 0; }));
        Tap(kNewButton.x, kNewButton.y);
        EditInForm("Dentist", false);
    });
    EXPECT_EQ(Khal(), Lines{"2004-05-17 12:00|2004-05-17 12:30|Dentist"});
}

TEST_F(ProgramEditTest, TheDailyViewsMenuCopiesPastesAndDeletesAnOccurrence) {
    SKIP_WITHOUT_KHAL();
    AddEvent("call", "DTSTART:20040517T090000\r\nDTEND:20040517T100000\r\nSUMMARY:Call\r\n");
    AddEvent("choir",
             "DTSTART:20040510T190000\r\nDTEND:20040510T200000\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n"
             "SUMMARY:Choir\r\n");
    RunProgram([&] {
        TapDayCell(3, 1);
        ASSERT_EQ(Rows().size(), 2u);
        SelectRow(0);
        CopyToNextDay();
        ASSERT_TRUE(WaitFor([] { return !Rows().empty() && Rows()[0].subject == u"Call"; }));
        testdevice::PressKey(VK_LEFT);
        WaitUntilIdle();
        SelectRow(1);
        // Return cancels, and the view stays open.
        Command(IDM_DAY_DELETE);
        WaitForDialogWith(IDC_DELETE_OCCURRENCE);
        testdevice::PressKey(VK_RETURN);
        ASSERT_TRUE(WaitFor(
            [] { return GetDlgItem(GetActiveWindow(), IDC_DELETE_OCCURRENCE) == nullptr; }));
        WaitUntilIdle();
        EXPECT_EQ(AppState.viewMode, DayList);
        EXPECT_EQ(Rows().size(), 2u);
        Command(IDM_DAY_DELETE);
        HWND dialog = WaitForDialogWith(IDC_DELETE_OCCURRENCE);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_DELETE_SERIES)));
        TapControl(dialog, IDC_DELETE_OCCURRENCE);
        ASSERT_TRUE(WaitFor([] { return Rows().size() == 1; }));
        EXPECT_EQ(Rows()[0].subject, u"Call");
    });
    EXPECT_EQ(FileCount(), 3u);
    EXPECT_EQ(
        Khal(),
        (Lines{"2004-05-10 19:00|2004-05-10 20:00|Choir", "2004-05-17 09:00|2004-05-17 10:00|Call",
               "2004-05-18 09:00|2004-05-18 10:00|Call", "2004-05-24 19:00|2004-05-24 20:00|Choir",
               "2004-05-31 19:00|2004-05-31 20:00|Choir"}));
}

// A series of two days that began on Saturday shows on Monday too: a double
// tap there, or Edit in the menu, changes that occurrence.
TEST_F(ProgramEditTest, ADoubleTapEditsTheOccurrenceShownThatDay) {
    SKIP_WITHOUT_KHAL();
    AddEvent("retreat",
             "DTSTART:20040515T090000\r\nDTEND:20040517T110000\r\nRRULE:FREQ=WEEKLY;COUNT=2\r\n"
             "SUMMARY:Retreat\r\n");
    RunProgram([&] {
        TapDayCell(3, 1);
        ASSERT_EQ(Rows().size(), 1u);
        Tap(kListLeftOnScreen + 60, RowY(0));
        Tap(kListLeftOnScreen + 60, RowY(0));
        EditInForm("Changed", true);
        ASSERT_TRUE(WaitFor([] { return !Rows().empty() && Rows()[0].subject == u"Changed"; }));
        SelectRow(0);
        Command(IDM_DAY_EDIT);
        EditInForm("Changed again", true);
        ASSERT_TRUE(
            WaitFor([] { return !Rows().empty() && Rows()[0].subject == u"Changed again"; }));
    });
    const Lines listed = Khal();
    EXPECT_EQ(
        std::count(listed.begin(), listed.end(), "2004-05-15 09:00|2004-05-17 11:00|Changed again"),
        3);  // listed on each of its days
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "2004-05-22 09:00|2004-05-24 11:00|Retreat"),
              3);
    EXPECT_EQ(listed.size(), 6u);
}

// The text of the active message box, once one is shown, closed with Return.
std::u16string AnswerMessageBox() {
    HWND box = nullptr;
    WaitFor([&] {
        box = GetActiveWindow();
        return box != nullptr && TitleOf(box) == u"Error";
    });
    WCHAR text[128] = {};
    GetWindowTextW(GetDlgItem(box, 100), text, 128);
    testdevice::PressKey(VK_RETURN);
    WaitUntilIdle();
    return text;
}

// Every file of the folder with its bytes.
std::map<std::filesystem::path, std::string> FilesOf(const std::filesystem::path& folder) {
    std::map<std::filesystem::path, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        files[entry.path()] = bytes.str();
    }
    return files;
}

// Holidays is read-only by the user's choice; Work takes new appointments.
TEST_F(ProgramEditTest, AReadOnlyCalendarRefusesDeleteAndCutAndItsCopyPastesIntoTheDefault) {
    SKIP_WITHOUT_KHAL();
    AddEvent("whit", "DTSTART:20040517T080000\r\nDTEND:20040517T083000\r\nSUMMARY:Whit\r\n");
    AddEvent("call", "DTSTART:20040517T090000\r\nDTEND:20040517T100000\r\nSUMMARY:Call\r\n");
    MoveIntoCollection("whit", "holidays");
    MoveIntoCollection("call", "work");
    std::ofstream(device_.calendar() / "holidays" / "displayname") << "Holidays";
    std::ofstream(device_.folder() / "registry.reg")
        << "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Pellucan\\Calendars\\holidays]\n"
           "\"readonly\"=dword:00000001\n";
    const auto holidays = FilesOf(device_.calendar() / "holidays");
    RunProgram([&] {
        TapDayCell(3, 1);
        ASSERT_EQ(Rows().size(), 2u);
        SelectRow(0);
        for (WORD refused : {IDM_DAY_DELETE, IDM_DAY_CUT}) {
            Command(refused);
            EXPECT_EQ(AnswerMessageBox(), u"Holidays is read-only.") << refused;
            EXPECT_EQ(GetDlgItem(GetActiveWindow(), IDC_DELETE_OCCURRENCE), nullptr)
                << "the delete dialog does not ask first";
        }
        EXPECT_EQ(AppState.clipboardCut, 0) << "nothing was cut";
        EXPECT_EQ(Rows().size(), 2u);
        CopyToNextDay();
        ASSERT_TRUE(WaitFor([] { return !Rows().empty() && Rows()[0].subject == u"Whit"; }));
    });
    EXPECT_EQ(FilesOf(device_.calendar() / "holidays"), holidays) << "no file of it changed";
    EXPECT_EQ(Khal(device_.calendar() / "work"), (Lines{"2004-05-17 09:00|2004-05-17 10:00|Call",
                                                        "2004-05-18 08:00|2004-05-18 08:30|Whit"}))
        << "the copy went into the default calendar";
}

// A copy of an appointment of a calendar that takes new ones stays in it.
TEST_F(ProgramEditTest, APastedCopyStaysInTheCalendarOfItsOriginal) {
    SKIP_WITHOUT_KHAL();
    AddEvent("call", "DTSTART:20040517T090000\r\nDTEND:20040517T100000\r\nSUMMARY:Call\r\n");
    std::filesystem::create_directories(device_.calendar() / "home");
    MoveIntoCollection("call", "work");
    RunProgram([&] {
        TapDayCell(3, 1);
        SelectRow(0);
        CopyToNextDay();
        ASSERT_TRUE(WaitFor([] { return !Rows().empty() && Rows()[0].subject == u"Call"; }));
    });
    EXPECT_EQ(Khal(device_.calendar() / "work"), (Lines{"2004-05-17 09:00|2004-05-17 10:00|Call",
                                                        "2004-05-18 09:00|2004-05-18 10:00|Call"}))
        << "not into home, the default";
}

TEST_F(ProgramEditTest, BeamFromTheMenuWritesTheAppointmentIntoTheOutbox) {
    SKIP_WITHOUT_KHAL();
    AddEvent("call", "DTSTART:20040517T090000\r\nDTEND:20040517T100000\r\nSUMMARY:Call\r\n");
    RunProgram([&] {
        TapDayCell(3, 1);
        SelectRow(0);
        Command(IDM_DAY_BEAM);
        WaitUntilIdle();
        EXPECT_NE(TitleOf(GetActiveWindow()), u"Error");
    });
    EXPECT_EQ(Khal(device_.folder() / "outbox"), Lines{"2004-05-17 09:00|2004-05-17 10:00|Call"});
}

}  // namespace
