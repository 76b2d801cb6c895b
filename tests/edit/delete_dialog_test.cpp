// The confirmation before a delete: its two layouts, what each button
// answers, the subject as it is shown, and an appointment that is gone.
#include "edit/delete_dialog.h"

#include <gtest/gtest.h>

#include "platform/window/window.h"
#include "resources/edit_resources.h"
#include "tests/edit/edit_fixture.h"

namespace {

using edittest::EditTest;

// The lines carry no SUMMARY, so AddEvent makes the UID the subject; that is how OidOf finds
// "dentist" and "meeting" later.
constexpr char kOneOff[] = "DTSTART:20240311T090000\r\nDTEND:20240311T100000\r\n";
// The same hour with an RRULE added: the rule is what brings up the recurring question and its
// three buttons.
constexpr char kWeekly[] =
    "DTSTART:20240311T090000\r\nDTEND:20240311T100000\r\nRRULE:FREQ=WEEKLY\r\n";
// Ask collects the visible buttons in this order, and the tests compare whole vectors, so an
// expected list must follow it too.
constexpr int kAllButtons[] = {IDC_DELETE_OK, IDC_DELETE_CANCEL, IDC_DELETE_OCCURRENCE,
                               IDC_DELETE_SERIES, IDC_DELETE_SERIES_CANCEL};

std::u16string ItemText(HWND dialog, int id) {
    WCHAR text[256] = {};
    GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

// Ask returns the dialog's answer and leaves what was on screen in the three fields, which hold
// until the next Ask.
class DeleteDialogTest : public EditTest {
protected:
    // Opens the dialog for the appointment, notes what it shows, and taps `button`.
    DeleteChoice Ask(LONG oid, int button) {
        DeleteChoice choice = CancelDelete;
        RunAsUser([&] { choice = ConfirmDeleteDialog(mainWindow_, oid); },
                  [&](HWND dialog) {
                      // Everything is read before the tap, since the tap ends the dialog and its
                      // controls go with it.
                      question_ = ItemText(dialog, IDC_DELETE_QUESTION);
                      subject_ = ItemText(dialog, IDC_DELETE_SUBJECT);
                      // One test calls Ask several times; without the clear, buttons of earlier
                      // dialogs would stay in the list.
                      visible_.clear();
                      for (int id : kAllButtons)
                          if (IsWindowVisible(GetDlgItem(dialog, id))) visible_.push_back(id);
                      TapControl(dialog, button);
                  });
        return choice;
    }

    std::u16string question_;
    std::u16string subject_;
    std::vector<int> visible_;
};

TEST_F(DeleteDialogTest, EachLayoutOffersItsButtonsAndAnswersTheChoice) {
    AddEvent("dentist", kOneOff);
    AddEvent("meeting", kWeekly);
    Start();
    struct Case {
        const char16_t* subject;
        int button;
        DeleteChoice expected;
    };
    const Case cases[] = {
        {u"dentist", IDC_DELETE_OK, DeleteItem},
        {u"dentist", IDC_DELETE_CANCEL, CancelDelete},
        {u"meeting", IDC_DELETE_OCCURRENCE, DeleteOccurrence},
        {u"meeting", IDC_DELETE_SERIES, DeleteSeries},
        {u"meeting", IDC_DELETE_SERIES_CANCEL, CancelDelete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(Ask(OidOf(c.subject), c.button), c.expected);
        EXPECT_EQ(subject_, c.subject);
        // Making one side a std::u16string compares the characters; two plain pointers would
        // compare addresses.
        if (c.subject == std::u16string(u"dentist")) {
            EXPECT_EQ(question_, u"Do you want to delete this appointment?");
            EXPECT_EQ(visible_, (std::vector<int>{IDC_DELETE_OK, IDC_DELETE_CANCEL}));
        } else {
            EXPECT_EQ(question_, u"Do you want to delete this recurring appointment?");
            EXPECT_EQ(visible_, (std::vector<int>{IDC_DELETE_OCCURRENCE, IDC_DELETE_SERIES,
                                                  IDC_DELETE_SERIES_CANCEL}));
        }
    }
    // None of the five dialogs may have raised a message box; boxes_ gathers them over the whole
    // loop.
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(Files().size(), 2u);  // the dialog deletes nothing itself
}

TEST_F(DeleteDialogTest, ALongSubjectIsCutWithDots) {
    // The lengths sit around the limit: 108 characters are shown whole, while 109 become the first
    // 106 plus three dots, which is 109 again.
    const std::string x200(200, 'x');
    const std::string x109(109, 'y');
    const std::string x108(108, 'z');
    // The UID is only the first letter, giving x.ics, y.ics and z.ics, and the long text goes into
    // an explicit SUMMARY.
    for (const std::string& subject : {x200, x109, x108})
        AddEvent(subject.substr(0, 1), "SUMMARY:" + subject + "\r\n" + kOneOff);
    // An empty SUMMARY still counts as one for AddEvent, so "empty" does not become the subject.
    AddEvent("empty", std::string("SUMMARY:\r\n") + kOneOff);
    Start();
    struct Case {
        std::string subject;
        std::u16string shown;
    };
    const Case cases[] = {
        {x200, std::u16string(106, u'x') + u"..."},
        {x109, std::u16string(106, u'y') + u"..."},
        {x108, std::u16string(108, u'z')},
        {"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject.size());
        // The lookup needs the full subject, since only the dialog's text is cut. Copying char by
        // char into UTF-16 works because the subjects are plain ASCII.
        Ask(OidOf(std::u16string(c.subject.begin(), c.subject.end())), IDC_DELETE_CANCEL);
        EXPECT_EQ(subject_, c.shown);
        EXPECT_EQ(question_, u"Do you want to delete this appointment?");
    }
}

// Return presses the default button, Cancel, in either layout.
TEST_F(DeleteDialogTest, ReturnCancels) {
    AddEvent("dentist", kOneOff);
    AddEvent("meeting", kWeekly);
    Start();
    for (const char16_t* subject : {u"dentist", u"meeting"}) {
        // Starting from DeleteItem means the check passes only if the dialog's answer really
        // replaced the value.
        DeleteChoice choice = DeleteItem;
        RunAsUser([&] { choice = ConfirmDeleteDialog(mainWindow_, OidOf(subject)); },
                  [](HWND) { testdevice::PressKey(VK_RETURN); });
        EXPECT_EQ(choice, CancelDelete);
    }
}

TEST_F(DeleteDialogTest, AnAppointmentThatIsGoneIsReportedAndCancels) {
    Start();
    // This test adds no event, so the OID matches nothing. The button named is OK, so a
    // CancelDelete cannot be the answer of a tapped button.
    const DeleteChoice choice = Ask(424242, IDC_DELETE_OK);
    EXPECT_EQ(choice, CancelDelete);
    // This must be an ASSERT, because the lines below index boxes_[0] and would read outside an
    // empty vector.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].title, u"Error");
    EXPECT_EQ(boxes_[0].text, u"Error in getting appointment info");
    EXPECT_NE(boxes_[0].owner, nullptr);
    EXPECT_NE(boxes_[0].owner, mainWindow_);  // the dialog's own
}

}  // namespace

// A close of the dialog, or of the whole program, is Cancel: before, the
// platform's IDCANCEL (2) was read as "Delete this occurrence".
TEST_F(DeleteDialogTest, ACloseCancels) {
    AddEvent("dentist", kOneOff);
    AddEvent("meeting", kWeekly);
    Start();
    for (const char16_t* subject : {u"dentist", u"meeting"}) {
        // Two ways out for each layout: WM_CLOSE goes through the dialog's own message handling,
        // while EndDialog ends it directly with IDCANCEL as the result.
        for (bool program : {false, true}) {
            SCOPED_TRACE(program);
            DeleteChoice choice = DeleteItem;
            RunAsUser([&] { choice = ConfirmDeleteDialog(mainWindow_, OidOf(subject)); },
                      [&](HWND dialog) {
                          if (program)
                              EndDialog(dialog, IDCANCEL);  // a screen ended as cancelled
                          else
                              PostMessageW(dialog, WM_CLOSE, 0, 0);
                      });
            EXPECT_EQ(choice, CancelDelete);
        }
    }
    // Both event files are still there after the four closes.
    EXPECT_EQ(Files().size(), 2u);
}
