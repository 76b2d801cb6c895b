// "New" and the hand-off to the store's appointment form: the messages of
// each failure in their order, the refresh that follows an edit, and the
// nudge of the open form by timer 5.
#include "edit/form_handoff.h"

#include <gtest/gtest.h>

#include <iterator>

#include "app/main_input.h"
#include "core/app_state.h"
#include "edit/new_appointment.h"
#include "platform/shell/shell.h"
#include "platform/window/window.h"
#include "tests/edit/edit_fixture.h"

namespace {

using edittest::EditTest;

// A single hour on Monday 11 March 2024. The edit test selects the 18th and still expects no
// message, so a one-off opens whatever day is selected.
constexpr char kOneOff[] = "DTSTART:20240311T090000\r\nDTEND:20240311T100000\r\n";
// The same hour repeated each Monday without end: the 18th has an occurrence, Tuesday the 19th has
// none.
constexpr char kWeekly[] =
    "DTSTART:20240311T090000\r\nDTEND:20240311T100000\r\nRRULE:FREQ=WEEKLY\r\n";

class FormHandoffTest : public EditTest {
protected:
    // "New" from the menu bar of the main window, with the input panel up.
    void New(LONG appointmentToEdit) {
        // The command takes its appointment from this shared field, so it is set before the
        // command runs; the tests then expect it back at 0.
        AppState.appointmentToEdit = appointmentToEdit;
        // Raised first, so that finding the panel down afterwards shows that the command lowered
        // it.
        SipShowIM(SIPF_ON);
        // The close is posted, so the form handles it from its message queue once this callback
        // has returned, and the command can finish without any input.
        RunAsUser([&] { NewAppointmentCommand(mainWindow_); },
                  [](HWND form) { PostMessageW(form, WM_CLOSE, 0, 0); });  // the store's form
    }
    // Returns the message texts in the order shown, and checks on the way that each box is titled
    // "Error" and owned by the main window.
    std::vector<std::u16string> Texts() const {
        std::vector<std::u16string> texts;
        for (const edittest::Box& box : boxes_) {
            EXPECT_EQ(box.title, u"Error");
            EXPECT_EQ(box.owner, mainWindow_);
            texts.push_back(box.text);
        }
        return texts;
    }
};

TEST_F(FormHandoffTest, AnAppointmentThatIsGoneIsReportedTwiceWithoutRefresh) {
    Start();
    // No event was added, so this id names nothing. The lookup reports its failure first and the
    // edit that relied on it second, hence two boxes in this order.
    New(424242);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"Error in getting appointment handle",
                                                    u"Error in editing appointment!"}));
    EXPECT_EQ(Refreshes(), 0);
    EXPECT_EQ(AppState.appointmentToEdit, 0u);
    EXPECT_FALSE(device::InputPanelShown());
}

TEST_F(FormHandoffTest, AnEditRefreshesTheViewOnce) {
    AddEvent("dentist", kOneOff);
    AddEvent("meeting", kWeekly);
    Start();
    // The 18th is one week after the series began, so the weekly meeting has an occurrence to
    // open.
    SelectDay(2024, 3, 18);
    for (const char16_t* subject : {u"dentist", u"meeting"}) {
        New(OidOf(subject));
        EXPECT_EQ(AppState.appointmentToEdit, 0u);
        EXPECT_FALSE(device::InputPanelShown());
    }
    EXPECT_TRUE(boxes_.empty());
    // One refresh for each of the two edits, even though the form was closed without a change.
    EXPECT_EQ(Refreshes(), 2);
}

TEST_F(FormHandoffTest, NoOccurrenceOnTheSelectedDayIsReportedAndStillRefreshes) {
    AddEvent("meeting", kWeekly);
    Start();
    SelectDay(2024, 3, 19);
    BOOL edited = FALSE;
    // Called directly rather than through the command, to see its return value: a missing
    // occurrence still counts as edited, which goes with the one refresh expected below.
    RunAsUser([&] { edited = EditAppointment(OidOf(u"meeting")); });
    EXPECT_TRUE(edited);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"Failed getOccurrence: Invalid Arg"});
    EXPECT_EQ(Refreshes(), 1);
}

// A child of the stand-in form that notes the commands it receives.
std::vector<std::pair<std::u16string, WPARAM>> commands;

// Notes its own caption with the command, since the caption is what tells the children apart in
// the expected list. Everything else goes to the default procedure, which also keeps that caption.
LRESULT CALLBACK RecordingChild(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        WCHAR text[80] = {};
        GetWindowTextW(window, text, 80);
        commands.emplace_back(text, wParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// FALSE leaves every message to the default dialog handling.
INT_PTR CALLBACK StandInForm(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST_F(FormHandoffTest, TimerFiveSendsCommand105ToTheAppointmentChildOnly) {
    WNDCLASSW child{};
    child.lpfnWndProc = RecordingChild;
    child.lpszClassName = u"EditTestFormChild";
    // The class must be registered before the form is created, as the template names its
    // children's class.
    RegisterClassW(&child);
    // The first caption differs only in case and must be passed over; the next two are equal, and
    // just one of them may receive the command.
    const DialogItemTemplate items[] = {
        {u"EditTestFormChild", u"appointment", 10, WS_VISIBLE, 0, 0, 0, 50, 10},
        {u"EditTestFormChild", u"Appointment", 11, WS_VISIBLE, 0, 0, 20, 50, 10},
        {u"EditTestFormChild", u"Appointment", 12, WS_VISIBLE, 0, 0, 40, 50, 10},
    };
    const DialogTemplate form = {WS_POPUP | WS_VISIBLE,
                                 0,
                                 0,
                                 0,
                                 100,
                                 100,
                                 u"Calendar",
                                 items,
                                 static_cast<int>(std::size(items))};
    commands.clear();
    // No form open: nothing to nudge.
    SendMessageW(mainWindow_, WM_TIMER, kNudgeFormTimer, 0);
    HWND open = CreateDialogIndirectParamW(nullptr, &form, mainWindow_, StandInForm, 0);
    ASSERT_NE(open, nullptr);
    // Sent rather than posted, so the timer's handler has run before the form is destroyed.
    SendMessageW(mainWindow_, WM_TIMER, kNudgeFormTimer, 0);
    DestroyWindow(open);
    EXPECT_EQ(commands, (std::vector<std::pair<std::u16string, WPARAM>>{{u"Appointment", 105}}));
}

}  // namespace
