// "New" and Edit through the store's own appointment form, driven as a user
// does: the form opens on the appointment, timer 5 turns it into the editor,
// the user types and taps "ok" (or closes it at once); khal then reads what
// was written.
#include "edit/new_appointment.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/app_state.h"
#include "core/store_connection.h"
#include "edit/form_handoff.h"
#include "platform/base/text.h"
#include "platform/locale/locale.h"
#include "platform/registry/registry.h"
#include "platform/window/window.h"
#include "tests/edit/edit_fixture.h"

namespace {

using edittest::EditTest;
using Lines = std::vector<std::string>;

constexpr POINT kOk{225, 13};            // the navigation bar's "ok"
constexpr POINT kSubjectField{150, 36};  // the editor's first field
constexpr POINT kCancel{20, 307};        // the editor's menu bar
constexpr int kThisOccurrence = 6;       // the form's question: this occurrence only

// The form's summary card, which the nudge turns into the editor.
HWND AppointmentChild(HWND form) {
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR text[80] = {};
        GetWindowTextW(child, text, 80);
        if (std::u16string_view(text) == u"Appointment") return child;
    }
    return nullptr;
}

std::u16string TitleOf(HWND window) {
    WCHAR text[80] = {};
    GetWindowTextW(window, text, 80);
    return text;
}

class NewAppointmentTest : public EditTest {
protected:
    void SetDword(const char16_t* name, DWORD value) {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Hollowmere\\Pellucan", 0, nullptr, 0, 0, nullptr, &key,
                        nullptr);
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value);
        RegCloseKey(key);
    }

    // Runs command 40001 as the user: once the nudge has opened the editor,
    // types `subject` (none: closes at once) and taps "ok"; asked about a
    // series, changes this occurrence only.
    void NewAsUser(LONG appointmentToEdit, const std::string& subject) {
        AppState.appointmentToEdit = static_cast<CEOID>(appointmentToEdit);
        RunAsUser([&] { NewAppointmentCommand(mainWindow_); },
                  [&](HWND window) {
                      if (GetDlgItem(window, kThisOccurrence) != nullptr) {
                          TapControl(window, kThisOccurrence);
                          return;
                      }
                      if (TitleOf(window) != u"Calendar") return;
                      ++forms_;
                      filesWhileOpen_ = Files().size();
                      editorOpened_ = testdevice::WaitFor([&] {
                          return IsWindowVisible(window) &&
                                 !IsWindowVisible(AppointmentChild(window));
                      });
                      if (!subject.empty()) {
                          testdevice::Tap(kSubjectField.x, kSubjectField.y);
                          for (int i = 0; i < 40; ++i) testdevice::PressKey(VK_BACK);
                          for (int i = 0; i < 40; ++i) testdevice::PressKey(VK_DELETE);
                          testdevice::Type(subject);
                          testdevice::WaitUntilIdle();
                      }
                      testdevice::Tap(kOk.x, kOk.y);
                  });
    }

    int forms_ = 0;
    std::size_t filesWhileOpen_ = 0;
    bool editorOpened_ = false;
};

TEST_F(NewAppointmentTest, NewPutsTheDefaultTimesOnTheSelectedDayAndKeepsANamedOne) {
    SKIP_WITHOUT_KHAL();
    Start();
    SelectDay(2024, 3, 14);
    NewAsUser(0, "Dentist");
    EXPECT_EQ(forms_, 1);
    EXPECT_TRUE(editorOpened_);
    EXPECT_EQ(filesWhileOpen_, 1u);  // in the store while the form is open
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(Refreshes(), 1);
    EXPECT_EQ(Khal("2024-03-01", "2024-03-31"), Lines{"2024-03-14 12:00|2024-03-14 12:30|Dentist"});
    EXPECT_EQ(AppState.appointmentToEdit, 0u);
}

// The Times page's "12:00 AM" as the default start begins the shown day
// (the settings keep midnight as hour 24, which was the next day).
TEST_F(NewAppointmentTest, AMidnightDefaultStartIsTheStartOfTheShownDay) {
    SKIP_WITHOUT_KHAL();
    SetDword(u"defaultStartTimeIndex", 0);  // 12:00 AM
    SetDword(u"defaultEndTimeIndex", 2);    // 1:00 AM
    Start();
    SelectDay(2024, 3, 14);
    NewAsUser(0, "Night train");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(Khal("2024-03-01", "2024-03-31"),
              Lines{"2024-03-14 00:00|2024-03-14 01:00|Night train"});
}

// A tap on an empty cell of the month view selects no day (0), nor does a
// day code of a neighbouring month name a day: "New" then goes on today.
TEST_F(NewAppointmentTest, NoSelectedDayMeansToday) {
    SKIP_WITHOUT_KHAL();
    const SYSTEMTIME now = {2024, 3, 3, 20, 9, 0, 0, 0};
    device::SetTestLocalTime(&now);
    Start();
    device::SetTestLocalTime(nullptr);
    for (int code : {0, 131}) {
        SelectDay(2024, 3, code);
        NewAsUser(0, "Call " + std::to_string(code));
    }
    EXPECT_EQ(Khal("2024-03-01", "2024-03-31"),
              (Lines{"2024-03-20 12:00|2024-03-20 12:30|Call 0",
                     "2024-03-20 12:00|2024-03-20 12:30|Call 131"}));
}

TEST_F(NewAppointmentTest, AnUntouchedNewAppointmentIsTakenOutAgain) {
    Start();
    SelectDay(2024, 3, 14);
    // "No subject" followed by more counts as none given.
    for (const char* subject : {"", "No subject at all"}) {
        SCOPED_TRACE(subject);
        NewAsUser(0, subject);
        EXPECT_EQ(filesWhileOpen_, 1u);
        EXPECT_TRUE(Files().empty());
    }
    EXPECT_EQ(forms_, 2);
    EXPECT_EQ(Refreshes(), 2);
}

// A hand-edited registry may give an end before the start: the store keeps
// nothing of it, and the form's own check stops the user at "ok" until the
// times are fixed; cancelled, nothing is written.
TEST_F(NewAppointmentTest, DefaultTimesInTheWrongOrderWriteNothing) {
    SetDword(u"defaultStartTimeIndex", 28);  // 14:00
    SetDword(u"defaultEndTimeIndex", 26);    // 13:00
    Start();
    SelectDay(2024, 3, 14);
    std::u16string refusal;
    RunAsUser([&] { NewAppointmentCommand(mainWindow_); },
              [&](HWND form) {
                  filesWhileOpen_ = Files().size();
                  testdevice::WaitFor([&] {
                      return IsWindowVisible(form) && !IsWindowVisible(AppointmentChild(form));
                  });
                  // A subject, so that "ok" saves (an untouched form closes as Cancel).
                  testdevice::Tap(kSubjectField.x, kSubjectField.y);
                  testdevice::Type("Lunch");
                  testdevice::WaitUntilIdle();
                  testdevice::Tap(kOk.x, kOk.y);
                  testdevice::WaitUntilIdle();
                  HWND box = GetActiveWindow();
                  refusal = TitleOf(box);
                  testdevice::PressKey(VK_RETURN);
                  testdevice::WaitUntilIdle();
                  testdevice::Tap(kCancel.x, kCancel.y);
              });
    EXPECT_EQ(filesWhileOpen_, 0u);
    EXPECT_EQ(refusal, u"Calendar");  // the form's check, not the program's
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(Files().empty());
}

struct EditCase {
    const char* name;
    const char* lines;
    int day;             // of March 2024, the selected day
    const char* edited;  // what khal then lists with the new subject
};

// Editing opens the occurrence the daily view shows on the selected day:
// the new subject lands on that occurrence alone.
TEST_F(NewAppointmentTest, EditOpensTheOccurrenceOfTheSelectedDay) {
    SKIP_WITHOUT_KHAL();
    const EditCase cases[] = {
        {"weekly",
         "DTSTART:20240305T090000\r\nDTEND:20240305T100000\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n", 12,
         "2024-03-12 09:00|2024-03-12 10:00|Changed"},
        {"moved",
         "SUMMARY:moved\r\nDTSTART:20240305T090000\r\nDTEND:20240305T100000\r\nRRULE:FREQ=WEEKLY;"
         "COUNT=4\r\n"
         "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:{uid}\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:moved\r\n"
         "RECURRENCE-ID:20240312T090000\r\nDTSTART:20240312T150000\r\nDTEND:20240312T160000\r\n",
         12, "2024-03-12 15:00|2024-03-12 16:00|Changed"},
        {"three days",
         "DTSTART:20240305T090000\r\nDTEND:20240308T080000\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n", 14,
         "2024-03-12 09:00|2024-03-15 08:00|Changed"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithOnly(c.name, c.lines);
        SelectDay(2024, 3, c.day);
        NewAsUser(OidOf(device::FromUtf8(c.name)), "Changed");
        const Lines listed = Khal("2024-03-01", "2024-03-31");
        EXPECT_EQ(std::count_if(listed.begin(), listed.end(),
                                [](const std::string& line) { return line.ends_with("|Changed"); }),
                  std::count(listed.begin(), listed.end(), c.edited))
            << testing::PrintToString(listed);
        EXPECT_NE(std::find(listed.begin(), listed.end(), c.edited), listed.end())
            << testing::PrintToString(listed);
    }
    EXPECT_TRUE(boxes_.empty());
}

}  // namespace
