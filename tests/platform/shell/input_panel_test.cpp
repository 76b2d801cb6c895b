// The input panel: its keys typing into the focused window, and the menu
// bar's button that raises and lowers it.
#include <string>

#include "platform/base/resources.h"
#include "platform/controls/controls.h"
#include "platform/shell/input_panel_keys.h"
#include "platform/shell/shell.h"
#include "tests/platform/controls/control_test_support.h"

namespace control_test {
namespace {

// The panel's first row on the screen. It reaches down to row 294, where the menu bar begins, so
// it is 80 rows high.
constexpr int kPanelTop = 214;
constexpr int kTop = 26;
const MenuBarButton kButtons[] = {{40001, u"New", -1, nullptr}};
const MenuBarTemplate kMenuBar{kButtons, 1};

// The key messages a plain window gets, and the panel's announcements.
std::vector<MSG> keyMessages;
// Both lists are globals because a window procedure has no access to the fixture. SetUp empties
// them.
std::vector<WPARAM> settingChanges;

LRESULT CALLBACK Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR)
        keyMessages.push_back({window, message, wParam, lParam, 0, {}});
    if (message == WM_SETTINGCHANGE) settingChanges.push_back(wParam);
    // Recording does not consume a message: it still gets the default handling.
    return DefWindowProcW(window, message, wParam, lParam);
}

class InputPanelTest : public ControlTest {
protected:
    void SetUp() override {
        // The base class goes first, so that its own setup is done before anything is registered
        // here.
        ControlTest::SetUp();
        device::RegisterResource(device::ResourceType::MenuBar, 9103, &kMenuBar);
        WNDCLASSW recorder{};
        recorder.lpfnWndProc = Recorder;
        recorder.lpszClassName = u"Recorder";
        RegisterClassW(&recorder);
        keyMessages.clear();
        settingChanges.clear();
    }
    void TearDown() override {
        // Lowers the panel before the base class cleans up, so that the next test starts with it
        // down.
        SipShowIM(SIPF_OFF);
        ControlTest::TearDown();
    }

    // Taps the key that types `character` (unshifted or shifted), or the
    // key with the name.
    static void TapKey(std::u16string_view wanted) {
        for (const device::PanelKey& key : device::PanelKeys()) {
            // A key with a name matches by that name alone. Other keys match either of their
            // characters, so "1" and "!" find the same key. Finding it by the shifted character
            // does not press Shift.
            const bool matches = key.name ? wanted == key.name
                                          : wanted.size() == 1 && (wanted[0] == key.plain ||
                                                                   wanted[0] == key.shifted);
            if (!matches) continue;
            // Key positions count from the panel's top left corner, so kPanelTop turns them into
            // screen rows. The tap lands in the middle of the key.
            Tap(key.left + key.width / 2, kPanelTop + key.top + device::kPanelKeyHeight / 2);
            return;
        }
        // Gives only the length, since the message stream takes narrow text and the name is
        // UTF-16.
        ADD_FAILURE() << "no key " << wanted.size();
    }

    static std::u16string TextOf(HWND edit) {
        WCHAR text[256];
        GetWindowTextW(edit, text, 256);
        return text;
    }
};

TEST_F(InputPanelTest, KeysTypeIntoTheFocusedEditBox) {
    MakeParent();
    HWND notes =
        MakeChild(u"EDIT", u"", WS_BORDER | ES_MULTILINE | ES_WANTRETURN, {10, 10, 230, 100}, 100);
    SetFocus(notes);
    ASSERT_TRUE(SipShowIM(SIPF_ON));
    ASSERT_TRUE(Settle());
    // Shift and a give "A", but the next 1 is plain again. The key with the empty name types the
    // space. CAP turns o and k into "OK" and leaves 2 alone. Back removes the x, and after Enter
    // the left arrow steps back over the line break, so the backslash lands before it. Tab adds no
    // text.
    for (const char16_t* key : {u"h", u"i",     u"Shift", u"a",      u"1",  u"Shift", u"1", u"",
                                u"-", u"Shift", u"/",     u"CAP",    u"o",  u"k",     u"2", u"CAP",
                                u"x", u"Back",  u"Enter", u"\u2190", u"\\", u"Tab"})
        TapKey(key);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(TextOf(notes), u"hiA1! -?OK2\\\r\n") << "shift holds for one character; caps "
                                                      "lock for letters until pressed again";
    EXPECT_EQ(GetFocus(), notes) << "the panel takes neither the focus";
    EXPECT_EQ(GetActiveWindow(), parent_) << "nor the activation";

    // The computer's keyboard works all along.
    Key(VK_END);
    // A character posted directly as input, with no panel key involved.
    device::InputEvent typed{device::InputKind::Character};
    typed.character = u'é';
    device::PostInput(typed);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(TextOf(notes), u"hiA1! -?OK2\\é\r\n");
}

TEST_F(InputPanelTest, KeysArriveAsKeyDownCharacterKeyUp) {
    MakeParent();
    HWND target = MakeChild(u"Recorder", u"", 0, {0, 0, 100, 100}, 5);
    SetFocus(target);
    SipShowIM(SIPF_ON);
    ASSERT_TRUE(Settle());
    TapKey(u"q");
    TapKey(u"Enter");
    TapKey(u"\u2192");
    ASSERT_TRUE(Settle());
    // The key codes name the key, so q arrives as 'Q' going down and up, with the lower-case
    // letter only in WM_CHAR. The arrow types nothing and has no WM_CHAR.
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_KEYDOWN, 'Q'}, {WM_CHAR, u'q'},       {WM_KEYUP, 'Q'},        {WM_KEYDOWN, VK_RETURN},
        {WM_CHAR, u'\r'},  {WM_KEYUP, VK_RETURN}, {WM_KEYDOWN, VK_RIGHT}, {WM_KEYUP, VK_RIGHT},
    };
    std::vector<std::pair<UINT, WPARAM>> got;
    for (const MSG& message : keyMessages) {
        EXPECT_EQ(message.hwnd, target);
        got.push_back({message.message, message.wParam});
    }
    EXPECT_EQ(got, expected);
}

TEST_F(InputPanelTest, MenuBarButtonRaisesAndLowersThePanelAboveTheBar) {
    MakeParent();
    SHMENUBARINFO info{sizeof info, parent_, 0, 9103, nullptr, 0, 0, nullptr, 0};
    ASSERT_TRUE(SHCreateMenuBar(&info));
    // A top-level window, created without WS_VISIBLE, that records the setting changes. It does
    // not cover the pixels checked below.
    HWND listener = CreateWindowExW(0, u"Recorder", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
    ASSERT_TRUE(Settle());
    const COLORREF lit = RGB(16, 40, 112);
    EXPECT_EQ(ScreenPixel(218, 298), RGB(222, 222, 222)) << "the button at the bar's right end";
    EXPECT_EQ(ScreenPixel(120, 250), RGB(255, 255, 255)) << "the parent, while the panel is down";

    // A point on the panel's button in the menu bar. The second tap at the same point lowers the
    // panel.
    Tap(228, 307);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(device::InputPanelShown());
    EXPECT_EQ(ScreenPixel(218, 298), lit) << "lit while the panel is up";
    SIPINFO sip{};
    sip.cbSize = sizeof sip;
    ASSERT_TRUE(SipGetInfo(&sip));
    EXPECT_EQ(sip.fdwFlags, SIPF_ON | SIPF_DOCKED);
    EXPECT_EQ(sip.rcSipRect.top, kPanelTop);
    EXPECT_EQ(sip.rcSipRect.bottom, 294);
    // The part of the desktop left for windows ends where the panel begins. Once the panel is
    // down, it reaches to the menu bar at 294 again.
    EXPECT_EQ(sip.rcVisibleDesktop.bottom, kPanelTop);
    // The keys: grey lines between white faces, the letters in black.
    EXPECT_EQ(ScreenPixel(0, kPanelTop), RGB(160, 160, 160));
    EXPECT_EQ(ScreenPixel(20, kPanelTop + 18), RGB(255, 255, 255));
    // Counts black pixels in the key's area, so the exact shape of the letter does not matter.
    EXPECT_GT(CountPixels({24, kPanelTop + 16, 40, kPanelTop + 32}, RGB(0, 0, 0)), 5) << "q";
    EXPECT_EQ(GetActiveWindow(), parent_);

    Tap(228, 307);
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(device::InputPanelShown());
    EXPECT_EQ(ScreenPixel(120, 250), RGB(255, 255, 255)) << "the parent shows again";
    ASSERT_TRUE(SipGetInfo(&sip));
    // SIPF_DOCKED tells how the panel sits and stays set while it is down. Only SIPF_ON goes.
    EXPECT_EQ(sip.fdwFlags, SIPF_DOCKED);
    EXPECT_EQ(sip.rcVisibleDesktop.bottom, 294);
    // A cbSize that does not match the structure is refused, and so is a null pointer.
    sip.cbSize = 4;
    EXPECT_FALSE(SipGetInfo(&sip));
    EXPECT_FALSE(SipGetInfo(nullptr));
    EXPECT_TRUE(TakeCommands().empty()) << "the button sends the bar's parent nothing";
    // One message for raising and one for lowering.
    EXPECT_EQ(settingChanges, (std::vector<WPARAM>{SPI_SETSIPINFO, SPI_SETSIPINFO}))
        << "top-level windows hear of each change";
    // The panel is already down, so this call changes nothing and must not be announced.
    SipShowIM(SIPF_OFF);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(settingChanges.size(), 2u) << "and only of changes";
    DestroyWindow(listener);
}

INT_PTR CALLBACK FormDialog(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;  // the first tab stop gets the focus
}

const DialogItemTemplate kFormItems[] = {
    {u"EDIT", u"", 100, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 4, 4, 150, 12},
};
const DialogTemplate kForm{WS_POPUP | WS_VISIBLE, 0, 0, 0, 160, 100, u"Appointment", kFormItems, 1};

// The appointment form is a modal dialog over the main window, whose menu
// bar is disabled with it: the input panel's button still serves the form.
TEST_F(InputPanelTest, ServesAModalDialogThroughTheDisabledWindowsMenuBar) {
    MakeParent(u"Pellucan");
    SHMENUBARINFO info{sizeof info, parent_, 0, 9103, nullptr, 0, 0, nullptr, 0};
    ASSERT_TRUE(SHCreateMenuBar(&info));
    std::u16string typed;
    // Queued before the dialog opens, because DialogBoxIndirectParamW does not return until
    // EndDialog is called. The steps run inside the dialog's own loop.
    Later([&] {
        HWND dialog = GetActiveWindow();
        Tap(228, 307);
        ASSERT_TRUE(Settle());
        EXPECT_TRUE(device::InputPanelShown());
        // Shift and d give "D", r makes "Dr", Back removes the r, and o and c complete "Doc".
        for (const char16_t* key : {u"Shift", u"d", u"r", u"Back", u"o", u"c"}) TapKey(key);
        Key(VK_RETURN);  // ignored by a single line
        ASSERT_TRUE(Settle());
        WCHAR text[32];
        GetDlgItemTextW(dialog, 100, text, 32);
        // The text is copied out while the edit box still exists, as EndDialog closes the form.
        typed = text;
        EndDialog(dialog, IDOK);
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kForm, parent_, FormDialog, 0), IDOK);
    EXPECT_EQ(typed, u"Doc");
}

}  // namespace
}  // namespace control_test
