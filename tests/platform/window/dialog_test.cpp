// Dialogs from templates: modal loops (nested), creation failures, the
// dialog procedure's answers, dialog units and control colours.
#include "platform/base/resources.h"
#include "platform/window/window_device.h"
#include "tests/platform/window/window_test_support.h"

namespace window_test {
namespace {

// Private messages, kept clear of the lowest WM_USER values, which dialogs use for their default
// button.
constexpr UINT kOpenInner = WM_USER + 10;
constexpr UINT kEnd = WM_USER + 11;
constexpr UINT kAskResult = WM_USER + 12;
// Two different results, so that a nested dialog's answer cannot be mistaken for the outer one's.
constexpr int kInnerResult = 7;
constexpr int kOuterResult = 42;

// Positions and sizes are in dialog units. Only control 101 has WS_TABSTOP, so it is the one
// expected to get the focus although 100 comes first.
const DialogItemTemplate kItems[] = {
    {u"STATICLIKE", u"Label", 100, WS_VISIBLE, 0, 10, 10, 20, 16},
    {u"STATICLIKE", u"Field", 101, WS_VISIBLE | WS_TABSTOP, 0, 40, 10, 20, 16},
};
const DialogTemplate kDialog{
    WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 10, 20, 100, 60, u"Test", kItems, 2};

// What the dialog procedures saw while the modal loops ran. They are plain callbacks with no test
// object, so they leave it in the global trace for the test to check afterwards.
struct Trace {
    HWND owner = nullptr;
    bool ownerDisabledInside = false;
    LPARAM initParameter = 0;
    int focusAfterInit = 0;  // the control identifier
    int innerResult = 0;
};
Trace trace;

INT_PTR CALLBACK InnerProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        // Posted instead of ending at once, so that the dialog finishes its creation and enters
        // its modal loop first.
        PostMessageW(dialog, kEnd, 0, 0);
        return TRUE;
    }
    if (message == kEnd) {
        EndDialog(dialog, kInnerResult);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK OuterProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            trace.initParameter = lParam;
            trace.ownerDisabledInside = !IsWindowEnabled(trace.owner);
            // Posted so that the inner dialog opens after initialisation is over. The focus is set
            // only once WM_INITDIALOG has returned, and kOpenInner reads it.
            PostMessageW(dialog, kOpenInner, 0, 0);
            // TRUE leaves the choice of focus to the dialog, which picks the first tab stop.
            return TRUE;
        case kOpenInner:
            trace.focusAfterInit = GetDlgCtrlID(GetFocus());
            // Blocks in a second modal loop inside this handler. The outer dialog is the owner
            // here, and its own kEnd is posted only after the inner result is stored.
            trace.innerResult = DialogBoxIndirectParamW(nullptr, &kDialog, dialog, InnerProc, 0);
            PostMessageW(dialog, kEnd, 0, 0);
            return TRUE;
        case kEnd:
            EndDialog(dialog, kOuterResult);
            return TRUE;
        case kAskResult:
            // A dialog procedure's return value only says whether the message was handled. The
            // answer for the sender goes into DWL_MSGRESULT, so SendMessageW gives 5 and not TRUE.
            SetWindowLongW(dialog, DWL_MSGRESULT, 5);
            return TRUE;
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK PassiveProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

class DialogTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A window class stays registered for the whole process, while SetUp runs for each test.
        // Registering the same name again would fail.
        static bool registered = false;
        if (registered) return;
        registered = true;
        WNDCLASSW control{};
        control.lpfnWndProc = RecordingProc;
        control.lpszClassName = u"STATICLIKE";
        RegisterClassW(&control);
    }
};

TEST_F(DialogTest, NestedModalDialogsReturnTheirResultsAndReenableTheOwner) {
    // Clears what an earlier run left, so that the checks cannot pass on old values.
    trace = {};
    trace.owner = MakeWindow(WS_POPUP | WS_VISIBLE, {0, 26, 240, 320});
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kDialog, trace.owner, OuterProc, 1234),
              kOuterResult);
    EXPECT_EQ(trace.innerResult, kInnerResult);
    EXPECT_EQ(trace.initParameter, 1234);
    // Both halves matter: the owner is disabled while the dialog is up, and enabled and active
    // again once it has gone.
    EXPECT_TRUE(trace.ownerDisabledInside);
    EXPECT_TRUE(IsWindowEnabled(trace.owner));
    EXPECT_EQ(GetActiveWindow(), trace.owner);
    EXPECT_EQ(trace.focusAfterInit, 101);                 // the first tab stop
    EXPECT_EQ(FindWindowW(u"Dialog", u"Test"), nullptr);  // destroyed at the end
}

TEST_F(DialogTest, TemplateFromResourcesAndUnknownControlClass) {
    const DialogItemTemplate bad[] = {{u"NoSuchControl", u"", 1, WS_VISIBLE, 0, 0, 0, 10, 10}};
    const DialogTemplate badDialog{WS_POPUP | WS_VISIBLE, 0, 0, 0, 50, 50, nullptr, bad, 1};
    // One control of an unknown class makes the whole creation fail. The result -1 is distinct
    // from InnerProc's 7.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &badDialog, nullptr, InnerProc, 0), -1);
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCE(9999), nullptr, InnerProc, 0), -1);
    // The same template that works directly must work by number. InnerProc ends the dialog by
    // itself, so no input is needed.
    device::RegisterResource(device::ResourceType::Dialog, 9998, &kDialog);
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCE(9998), nullptr, InnerProc, 0), kInnerResult);
}

TEST_F(DialogTest, ControlsArePlacedInDialogUnitsAndAnswersUseTheMessageResult) {
    // A modeless dialog, so the call returns at once and its windows can be measured while they
    // exist.
    HWND dialog = CreateDialogIndirectParamW(nullptr, &kDialog, nullptr, OuterProc, 0);
    ASSERT_NE(dialog, nullptr);
    windows_.push_back(dialog);
    RECT rect;
    GetWindowRect(dialog, &rect);
    // (10, 20) and 100 x 60 units; a 1-pixel border around the client area.
    EXPECT_EQ(rect.left, 15);
    // A horizontal unit is 6/4 of a pixel and a vertical one 13/8, rounded to the nearest: 10 * 6
    // / 4 = 15 and 20 * 13 / 8 = 32.5, which becomes 33.
    EXPECT_EQ(rect.top, 33);
    EXPECT_EQ(rect.right - rect.left, 150 + 2);
    // 60 * 13 / 8 = 97.5 becomes 98, plus one border pixel above and one below.
    EXPECT_EQ(rect.bottom - rect.top, 98 + 2);
    GetWindowRect(GetDlgItem(dialog, 101), &rect);
    POINT corner{rect.left, rect.top};
    // Template positions count from the client area, so the border has to be taken out before
    // comparing. 40 units give 60 pixels, and 10 units down give 16.25, cut to 16.
    ScreenToClient(dialog, &corner);
    EXPECT_EQ(corner.x, 60);
    EXPECT_EQ(corner.y, 16);
    EXPECT_EQ(rect.right - rect.left, 30);
    EXPECT_EQ(rect.bottom - rect.top, 26);

    EXPECT_EQ(SendMessageW(dialog, kAskResult, 0, 0), 5);
    WCHAR text[16];
    EXPECT_EQ(GetDlgItemTextW(dialog, 100, text, 16), 5u);
    EXPECT_EQ(std::u16string(text), u"Label");
    SetDlgItemTextW(dialog, 100, u"Changed");
    // A buffer of 4 holds three characters and the terminating zero, so "Changed" comes back as
    // "Cha".
    GetWindowTextW(GetDlgItem(dialog, 100), text, 4);
    EXPECT_EQ(std::u16string(text), u"Cha");  // cut to the buffer, zero-terminated
}

TEST_F(DialogTest, DialogsArePlacedInTheOwnerOnTheScreenOrCentred) {
    // The owner has no border, so its client area starts exactly at (20, 40).
    HWND owner = MakeWindow(WS_POPUP | WS_VISIBLE, {20, 40, 220, 300});
    struct Case {
        DWORD style;
        LONG left, top;
    };
    // The same template position of (15, 33) pixels is read in three ways. The centred one ignores
    // it: (240 - 150) / 2 = 45 across, and 26 + (294 - 98) / 2 = 124 down.
    const Case cases[] = {
        {0, 20 + 15, 40 + 33},                              // in the owner's client area
        {DS_ABSALIGN, 15, 33},                              // on the screen
        {DS_CENTER, (240 - 150) / 2, 26 + (294 - 98) / 2},  // below the navigation bar
    };
    for (const Case& c : cases) {
        // Without WS_BORDER the dialog measures exactly 150 x 98 pixels, as the centring sums
        // assume.
        const DialogTemplate placed{WS_POPUP | c.style, 0, 10, 20, 100, 60, nullptr, nullptr, 0};
        HWND dialog = CreateDialogIndirectParamW(nullptr, &placed, owner, PassiveProc, 0);
        ASSERT_NE(dialog, nullptr);
        RECT rect;
        GetWindowRect(dialog, &rect);
        EXPECT_EQ(rect.left, c.left) << "style " << c.style;
        EXPECT_EQ(rect.top, c.top) << "style " << c.style;
        DestroyWindow(dialog);
    }
}

// A parent that colours its static controls, as the program's dialogs do.
HBRUSH colourBrush = nullptr;
INT_PTR CALLBACK ColouringProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_CTLCOLORSTATIC || GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) != 100)
        return FALSE;
    // The message carries the device context in wParam and the control in lParam. The text colour
    // is set on the context, while the background brush is the return value.
    SetTextColor(reinterpret_cast<HDC>(wParam), RGB(153, 0, 0));
    // For the colour messages the brush is returned directly and not through DWL_MSGRESULT.
    // Returning FALSE instead asks for the default colours.
    return reinterpret_cast<INT_PTR>(colourBrush);
}

TEST_F(DialogTest, ControlColoursComeFromTheParentOrTheDefault) {
    colourBrush = CreateSolidBrush(RGB(0, 128, 0));
    HWND dialog = CreateDialogIndirectParamW(nullptr, &kDialog, nullptr, ColouringProc, 0);
    ASSERT_NE(dialog, nullptr);
    windows_.push_back(dialog);
    HWND coloured = GetDlgItem(dialog, 100);
    HDC dc = GetDC(coloured);
    EXPECT_EQ(device::ControlColors(coloured, dc, WM_CTLCOLORSTATIC), colourBrush);
    // SetTextColor returns the colour it replaces, which is how the test reads what ColouringProc
    // had set.
    EXPECT_EQ(SetTextColor(dc, 0), RGB(153, 0, 0));
    ReleaseDC(coloured, dc);

    HWND plain = GetDlgItem(dialog, 101);
    dc = GetDC(plain);
    // ColouringProc answers FALSE for control 101, so the default applies: a white brush and black
    // text.
    EXPECT_EQ(device::ControlColors(plain, dc, WM_CTLCOLORSTATIC), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SetTextColor(dc, 0), RGB(0, 0, 0));
    ReleaseDC(plain, dc);
    DeleteObject(colourBrush);
}

TEST_F(DialogTest, APopupControlKeepsItsIdentifierAndAsksItsOwnerForColours) {
    colourBrush = CreateSolidBrush(RGB(0, 128, 0));
    HWND owner = CreateDialogIndirectParamW(nullptr, &kDialog, nullptr, ColouringProc, 0);
    ASSERT_NE(owner, nullptr);
    windows_.push_back(owner);
    // As the year view makes its day number: a visible bordered popup owned by the window.
    HWND popup = CreateWindowExW(0, u"STATICLIKE", u"12", WS_POPUP | WS_VISIBLE | WS_BORDER, 20, 60,
                                 30, 20, owner, reinterpret_cast<HMENU>(100), nullptr, nullptr);
    ASSERT_NE(popup, nullptr);
    windows_.push_back(popup);
    // CreateWindowExW takes a menu or an identifier in the same argument. For this popup the 100
    // must be kept as an identifier, since ColouringProc recognises the control by it.
    EXPECT_EQ(GetDlgCtrlID(popup), 100);
    EXPECT_EQ(GetWindowLongW(popup, GWL_ID), 100);
    HDC dc = GetDC(popup);
    // The popup is not a child of the dialog, so the colour question has to reach the window that
    // owns it.
    EXPECT_EQ(device::ControlColors(popup, dc, WM_CTLCOLORSTATIC), colourBrush);
    ReleaseDC(popup, dc);
    DeleteObject(colourBrush);
}

// A held stylus opens a modal popup, as the long press on a day and the tap
// on a row's notes do. The popup's own timer still sees the stylus down. The
// owner is disabled, so the lift reaches the popup only when the popup lies
// under the stylus; a popup beside it stays open until a tap in it.
constexpr UINT_PTR kLongPressTimer = 3;
constexpr UINT_PTR kPopupPressTimer = 2;
constexpr POINT kPressPoint{100, 60};

struct PressCase {
    // Decides whether the popup covers the stylus. At 10 it spans 16 to 114 pixels and includes
    // the height 60; at 60 it spans 98 to 196 and does not.
    short popupTop;  // dialog units
    // Must lie inside the popup in screen pixels, because in the second case this tap is what
    // closes it.
    POINT tapInside;
    POINT firstLift;  // screen coordinates of the first lift the popup gets
};
const PressCase kPressCases[] = {
    {10, {100, 100}, kPressPoint},  // under the stylus: the lift closes it
    {60, {100, 150}, {100, 150}},   // below the stylus: the lift is nobody's
};

// Filled by the owner's and the popup's procedures during a case, and reset before the next.
struct PressTrace {
    const PressCase* pressCase = nullptr;
    DialogTemplate popup{};
    bool downInPopupTimer = false;
    int popupResult = 0;
    POINT firstLift{};
};
PressTrace press;

INT_PTR CALLBACK PressPopupProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // The short timer fires inside the popup's own modal loop, which is where the state of
            // the stylus is to be read.
            SetTimer(dialog, kPopupPressTimer, 10, nullptr);
            return FALSE;
        case WM_TIMER: {
            // Timers repeat, so each is stopped on its first message.
            KillTimer(dialog, kPopupPressTimer);
            // The top bit means that the stylus is down, and the lowest bit only that it was
            // pressed since an earlier call. Of the masked values, 0x8000 passes and 0x0001 alone
            // does not.
            press.downInPopupTimer = (GetAsyncKeyState(VK_LBUTTON) & 0xFFFF) > 1;
            const POINT inside = press.pressCase->tapInside;
            // Posts the lift of the held press, then a full tap inside. In the first case the lift
            // already closes the popup and the tap falls to the owner; in the second the lift is
            // lost and the tap closes it.
            device::PostInput({device::InputKind::PenUp, kPressPoint.x, kPressPoint.y});
            device::PostInput({device::InputKind::PenDown, inside.x, inside.y});
            device::PostInput({device::InputKind::PenUp, inside.x, inside.y});
            return TRUE;
        }
        case WM_LBUTTONUP:
            press.firstLift = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Mouse positions come relative to the client area, while the expected points are
            // screen coordinates.
            ClientToScreen(dialog, &press.firstLift);
            EndDialog(dialog, 1);
            return TRUE;
        default:
            return FALSE;
    }
}

LRESULT CALLBACK PressOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The press only starts the timer and then goes on to the default handling.
    if (message == WM_LBUTTONDOWN) SetTimer(window, kLongPressTimer, 10, nullptr);
    if (message != WM_TIMER) return DefWindowProcW(window, message, wParam, lParam);
    KillTimer(window, kLongPressTimer);
    // Only a stylus still down opens it: the second tap of a case lands here too.
    if ((GetAsyncKeyState(VK_LBUTTON) & 0xFFFF) <= 1) return 0;
    // Runs the popup's modal loop from within the timer message, so the owner's handler returns
    // only after the popup has closed.
    press.popupResult = DialogBoxIndirectParamW(nullptr, &press.popup, window, PressPopupProc, 0);
    return 0;
}

TEST_F(DialogTest, AModalPopupOpenedByAHeldStylusGetsTheLiftOnlyUnderIt) {
    WNDCLASSW ownerClass{};
    ownerClass.lpfnWndProc = PressOwnerProc;
    ownerClass.lpszClassName = u"PressOwner";
    RegisterClassW(&ownerClass);
    // The owner covers the screen below the navigation bar, from 26 to 320, so kPressPoint falls
    // on it.
    HWND owner = CreateWindowExW(0, u"PressOwner", u"", WS_POPUP | WS_VISIBLE, 0, 26, 240, 294,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    windows_.push_back(owner);
    for (const PressCase& c : kPressCases) {
        press = {};
        // The popup's procedure reads the case through this pointer, so it must be set before the
        // press is posted.
        press.pressCase = &c;
        press.popup = {
            WS_POPUP | WS_VISIBLE | DS_ABSALIGN, 0, 20, c.popupTop, 100, 60, nullptr, nullptr, 0};
        // Only the press is posted here. The lift comes from the popup's timer, which keeps the
        // stylus down while the popup opens.
        Post({device::InputKind::PenDown, kPressPoint.x, kPressPoint.y});
        ASSERT_TRUE(Settle());
        // Shows that the popup really opened under a held stylus. Without this the later checks
        // could pass for an ordinary tap.
        EXPECT_TRUE(press.downInPopupTimer);
        EXPECT_EQ(press.popupResult, 1);
        EXPECT_EQ(press.firstLift.x, c.firstLift.x) << "popup at " << c.popupTop;
        EXPECT_EQ(press.firstLift.y, c.firstLift.y) << "popup at " << c.popupTop;
        // The stylus must be up again, or the next case would begin with a press already held.
        EXPECT_FALSE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    }
}

}  // namespace
}  // namespace window_test
