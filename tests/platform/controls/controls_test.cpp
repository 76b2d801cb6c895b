/*
 * Tests static controls and buttons by what reaches the screen and what reaches the parent. A test
 * places controls in the parent window, lets the display settle, then reads pixels or counts those
 * of one colour; taps and keys are checked through the commands the parent recorded. Children are
 * placed in the parent's client area while pixels and pen positions are on the screen, so kTop is
 * added to the rows, in OnScreen or by hand. One test runs a modal dialog, with its checks queued
 * beforehand to run inside the dialog's loop.
 */
#include "platform/controls/controls.h"

#include "platform/base/resources.h"
#include "tests/platform/controls/control_test_support.h"

namespace control_test {
namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kTop = 26;  // the parent's client area starts below the navigation bar

// Screen rectangle of a child placed at `rect` in the parent.
RECT OnScreen(RECT rect) { return {rect.left, rect.top + kTop, rect.right, rect.bottom + kTop}; }

using StaticTest = ControlTest;

// One text alignment, with the screen columns where the first and last inked pixels are expected.
struct AlignmentCase {
    DWORD style;
    int expectedLeft, expectedRight;  // the text's ink must lie within a pixel or two of these
    const char* name;
};

TEST_F(StaticTest, AlignsItsTextLeftCentredOrRight) {
    MakeParent();
    const RECT place{20, 20, 220, 40};
    HWND label = MakeChild(u"STATIC", u"MMMM", SS_LEFT, place, 1);
    ASSERT_TRUE(Settle());
    // Left-aligned text is drawn first to measure how wide its ink is, and the expected columns of
    // the cases follow from that. With a width of 40, centred text in columns 20 to 219 would run
    // from 100 to 139, and right-aligned text from 180 to 219.
    const auto [left, right] = ColumnsWith(OnScreen(place), kBlack);
    ASSERT_GE(left, 0) << "no text drawn";
    const int width = right - left + 1;
    // Removed before the cases draw in the same place, or its ink would be measured with theirs.
    DestroyWindow(label);

    const AlignmentCase cases[] = {
        {SS_LEFT, 20, 20 + width - 1, "left"},
        {SS_CENTER, 120 - width / 2, 120 + (width - 1) / 2, "centre"},
        {SS_RIGHT, 220 - width, 219, "right"},
    };
    for (const AlignmentCase& c : cases) {
        HWND aligned = MakeChild(u"STATIC", u"MMMM", c.style, place, 1);
        ASSERT_TRUE(Settle());
        const auto [inkLeft, inkRight] = ColumnsWith(OnScreen(place), kBlack);
        EXPECT_NEAR(inkLeft, c.expectedLeft, 2) << c.name;
        EXPECT_NEAR(inkRight, c.expectedRight, 2) << c.name;
        DestroyWindow(aligned);
    }
}

TEST_F(StaticTest, PaintsWithTheColoursFontAndBrushItsParentAnswers) {
    const COLORREF text = RGB(153, 0, 0);
    const COLORREF background = RGB(0, 200, 0);
    HBRUSH brush = CreateSolidBrush(background);
    const LOGFONTW boldFont{14, 0, 0, 0, FW_BOLD, 0, 0, 0, 255, 0, 0, 0, 0x10, u"Tahoma"};
    HFONT bold = CreateFontIndirectW(&boldFont);
    MakeParent();
    const RECT plain{10, 10, 230, 30};
    const RECT coloured{10, 40, 230, 60};
    MakeChild(u"STATIC", u"Pellucan", SS_LEFT, plain, 1);
    HWND asked = MakeChild(u"STATIC", u"Pellucan", SS_LEFT, coloured, 1001);
    colours = [&](HDC dc, HWND control) -> HBRUSH {
        // Null for the other label, which must then paint in the default colours checked below.
        if (GetDlgCtrlID(control) != 1001) return nullptr;
        SetTextColor(dc, text);
        SelectObject(dc, bold);
        return brush;
    };
    // The callback was set after the control was made, so a fresh paint is asked for to be sure it
    // is used.
    InvalidateRect(asked, nullptr, TRUE);
    ASSERT_TRUE(Settle());

    // Two pixels in from the right edge, beyond the end of the short text, so the point shows the
    // background.
    EXPECT_EQ(ScreenPixel(coloured.right - 2, coloured.top + kTop + 1), background);
    EXPECT_GT(CountPixels(OnScreen(coloured), text), 0);
    // Black here would mean that some of the text ignored the colour the parent chose.
    EXPECT_EQ(CountPixels(OnScreen(coloured), kBlack), 0);
    // The default: black text on white.
    EXPECT_EQ(ScreenPixel(plain.right - 2, plain.top + kTop + 1), kWhite);
    EXPECT_GT(CountPixels(OnScreen(plain), kBlack), 0);
    // The parent's bold 14-pixel font draws wider than the default font.
    const auto [plainLeft, plainRight] = ColumnsWith(OnScreen(plain), kBlack);
    const auto [boldLeft, boldRight] = ColumnsWith(OnScreen(coloured), text);
    EXPECT_GT(boldRight - boldLeft, plainRight - plainLeft);

    // The windows go first, so nothing can still paint with the font and brush when they are
    // deleted.
    DestroyWindow(parent_);
    DeleteObject(bold);
    DeleteObject(brush);
}

// The year view's day number: a bordered popup static owned by the main
// window, coloured by the owner's answer.
TEST_F(StaticTest, OwnedPopupAsksItsOwnerForColoursAndRepaintsWithNewText) {
    const COLORREF dayColour = RGB(153, 0, 0);
    MakeParent();
    colours = [&](HDC dc, HWND) -> HBRUSH {
        SetTextColor(dc, dayColour);
        return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    };
    HWND day = CreateWindowExW(0, u"STATIC", u"00", 0x90800001, 100, 100, 20, 20, parent_,
                               reinterpret_cast<HMENU>(223), nullptr, nullptr);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(GetActiveWindow(), parent_) << "the owner stays active";
    // The 20-pixel window without its one-pixel border. A popup is placed in screen coordinates,
    // so kTop is not added.
    const RECT inside{101, 101, 119, 119};
    ASSERT_TRUE(Settle());
    EXPECT_GT(CountPixels(inside, dayColour), 0);

    // Empty text draws nothing, so this checks that the old digits are erased.
    SetWindowTextW(day, u"");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(CountPixels(inside, dayColour), 0);
    // Text set just before the window is hidden and shown again must still appear, and showing the
    // popup must not take activation from its owner.
    SetWindowTextW(day, u"17");
    ShowWindow(day, SW_HIDE);
    ShowWindow(day, SW_SHOW);
    ASSERT_TRUE(Settle());
    EXPECT_GT(CountPixels(inside, dayColour), 0);
    EXPECT_EQ(GetActiveWindow(), parent_);
    DestroyWindow(day);
}

// A 3 x 2 picture: red, green, blue over white, black, magenta.
const char* const kPictureXpm[] = {"3 2 6 1",     "r c #FF0000", "g c #00FF00",
                                   "b c #0000FF", "w c #FFFFFF", "k c #000000",
                                   "m c #FF00FF", "rgb",         "wkm"};
const device::XpmImage kPicture{kPictureXpm};

TEST_F(StaticTest, PictureFromTheTemplateTakesTheBitmapsSizeAndSetImageReplacesIt) {
    device::RegisterResource(device::ResourceType::Bitmap, 9133, &kPicture);
    MakeParent();
    // The place given is 30 x 30, but the control is expected to shrink to the picture's 3 x 2.
    HWND picture = MakeChild(u"STATIC", MAKEINTRESOURCE(9133), SS_BITMAP, {30, 30, 60, 60}, 1);
    ASSERT_TRUE(Settle());
    RECT size;
    GetClientRect(picture, &size);
    EXPECT_EQ(size.right, 3);
    EXPECT_EQ(size.bottom, 2);
    // The top left pixel is red and the bottom right one, two columns along and one row down, is
    // magenta.
    EXPECT_EQ(ScreenPixel(30, 30 + kTop), RGB(255, 0, 0));
    EXPECT_EQ(ScreenPixel(32, 31 + kTop), RGB(255, 0, 255));
    HBITMAP fromTemplate =
        reinterpret_cast<HBITMAP>(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(fromTemplate, nullptr);

    HDC screen = GetDC(nullptr);
    HBITMAP black = CreateCompatibleBitmap(screen, 5, 4);  // a compatible bitmap is black
    ReleaseDC(nullptr, screen);
    // STM_SETIMAGE answers with the picture it replaces, here the one loaded from the resource.
    EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP,
                                                     reinterpret_cast<LPARAM>(black))),
              fromTemplate);
    ASSERT_TRUE(Settle());
    GetClientRect(picture, &size);
    EXPECT_EQ(size.right, 5);
    // The control has grown to the new picture: 5 x 4 makes 20 black pixels.
    EXPECT_EQ(CountPixels({30, 30 + kTop, 35, 34 + kTop}, kBlack), 20);
    // The control is destroyed before the bitmaps are deleted, so neither is still on show.
    DestroyWindow(picture);
    EXPECT_TRUE(DeleteObject(fromTemplate)) << "the replaced picture is the caller's";
    EXPECT_TRUE(DeleteObject(black)) << "a picture given with STM_SETIMAGE stays the caller's";
}

TEST_F(StaticTest, OnlyNotifyingStaticsReportTaps) {
    MakeParent();
    MakeChild(u"STATIC", u"quiet", SS_LEFT, {10, 10, 100, 30}, 7);
    MakeChild(u"STATIC", u"loud", SS_LEFT | SS_NOTIFY, {10, 50, 100, 70}, 8);
    ASSERT_TRUE(Settle());
    // Both labels are tapped, the quiet one first; a report from it would make two commands.
    Tap(20, 20 + kTop);
    Tap(20, 60 + kTop);
    const std::vector<Command> got = TakeCommands();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, 8);
    EXPECT_EQ(got[0].code, STN_CLICKED);
}

using ButtonTest = ControlTest;

TEST_F(ButtonTest, ClicksWhenReleasedInsideAndShowsPressedWhileDown) {
    MakeParent();
    const RECT place{60, 100, 140, 124};
    HWND button = MakeChild(u"BUTTON", u"OK", BS_PUSHBUTTON, place, 1000);
    ASSERT_TRUE(Settle());
    // A point on the button's face near its top left corner, clear of both the frame and the
    // centred text.
    const int faceX = place.left + 4, faceY = place.top + kTop + 3;
    EXPECT_EQ(ScreenPixel(faceX, faceY), kWhite);
    EXPECT_EQ(ScreenPixel(place.left, faceY), kBlack) << "framed";

    Press(100, 112 + kTop);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ScreenPixel(faceX, faceY), kBlack) << "inverted while pressed";
    EXPECT_EQ(GetCapture(), button);
    Release(100, 112 + kTop);
    // TakeCommands waits until the release has been handled, so the face colour can be read below
    // without another Settle.
    std::vector<Command> got = TakeCommands();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, 1000);
    EXPECT_EQ(got[0].code, BN_CLICKED);
    EXPECT_EQ(got[0].source, reinterpret_cast<LPARAM>(button));
    EXPECT_EQ(ScreenPixel(faceX, faceY), kWhite);

    // Sliding off before lifting the stylus cancels the click.
    Press(100, 112 + kTop);
    ASSERT_TRUE(Settle());
    // This point is far outside the button, which still hears of the move because it captured the
    // pen on the press.
    Move(200, 200 + kTop);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ScreenPixel(faceX, faceY), kWhite) << "released look once the stylus left";
    Release(200, 200 + kTop);
    EXPECT_TRUE(TakeCommands().empty());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ButtonTest, BitmapButtonShowsItsPictureCentred) {
    device::RegisterResource(device::ResourceType::Bitmap, 9133, &kPicture);
    MakeParent();
    HWND button = MakeChild(u"BUTTON", MAKEINTRESOURCE(9133), BS_PUSHBUTTON | BS_BITMAP,
                            {30, 30, 50, 50}, 1042);
    ASSERT_TRUE(Settle());
    // The 3 x 2 picture in the middle of the 20 x 20 button.
    EXPECT_EQ(ScreenPixel(38, 39 + kTop), RGB(255, 0, 0));
    // The picture starts (20 - 3) / 2 = 8 columns and (20 - 2) / 2 = 9 rows into the button, at 38
    // and 39 in the parent. Its third column, at 40, is blue.
    EXPECT_EQ(ScreenPixel(40, 39 + kTop), RGB(0, 0, 255));
    EXPECT_EQ(ScreenPixel(30, 39 + kTop), kBlack) << "framed";
    EXPECT_NE(SendMessageW(button, BM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    Tap(35, 35 + kTop);
    EXPECT_EQ(TakeCommands().size(), 1u);
}

// A check box style, with the state expected after each tap in turn.
struct CheckCase {
    DWORD style;
    std::vector<WPARAM> checksAfterTaps;
    const char* name;
};

TEST_F(ButtonTest, AutomaticCheckBoxesToggleOnTapsOthersWaitForTheirParent) {
    const CheckCase cases[] = {
        {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}, "automatic"},
        {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED}, "manual"},
    };
    MakeParent();
    for (const CheckCase& c : cases) {
        HWND box = MakeChild(u"BUTTON", u"Show week number", c.style, {9, 10, 189, 28}, 1020);
        for (WPARAM expected : c.checksAfterTaps) {
            // Column 60 is on the label, not on the small box at the left, so a tap on the text
            // must count as well.
            Tap(60, 19 + kTop);
            // The command comes whether or not the box changed itself. With BS_CHECKBOX it is all
            // that happens, as setting the check is left to the parent.
            EXPECT_EQ(TakeCommands().size(), 1u) << c.name;
            EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(expected))
                << c.name;
        }
        DestroyWindow(box);
    }
}

TEST_F(ButtonTest, CheckedBoxShowsATickInsideItsFrame) {
    MakeParent();
    HWND box = MakeChild(u"BUTTON", u"ClearType text", BS_AUTOCHECKBOX, {9, 10, 189, 27}, 1010);
    ASSERT_TRUE(Settle());
    // The 13 x 13 box, centred in the 17 rows: rows 12..24 of the parent.
    const RECT inner = OnScreen({10, 13, 21, 24});
    // The box starts (17 - 13) / 2 = 2 rows below the control's top, in row 12. This is its top
    // left corner, part of the frame that inner leaves out.
    EXPECT_EQ(ScreenPixel(9, 12 + kTop), kBlack);
    EXPECT_EQ(CountPixels(inner, kBlack), 0);
    SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    ASSERT_TRUE(Settle());
    // Some of the 121 inner pixels must be inked; the low bound leaves the exact shape of the tick
    // open.
    EXPECT_GT(CountPixels(inner, kBlack), 15);
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
}

TEST_F(ButtonTest, ReturnAndSpaceClickTheFocusedButton) {
    MakeParent();
    HWND button = MakeChild(u"BUTTON", u"OK", BS_DEFPUSHBUTTON, {60, 100, 140, 124}, 1000);
    SetFocus(button);
    for (UINT key : {VK_RETURN, VK_SPACE}) {
        Key(key);
        EXPECT_EQ(TakeCommands().size(), 1u) << key;
    }
    // Another key on the focused button must not click it.
    Key(VK_LEFT);
    EXPECT_TRUE(TakeCommands().empty());
}

// The options page's look: a dialog of check boxes and buttons.
INT_PTR CALLBACK CheckBoxPage(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SendDlgItemMessageW(dialog, 1009, BM_SETCHECK, BST_CHECKED, 0);
        SendDlgItemMessageW(dialog, 1017, BM_SETCHECK, BST_CHECKED, 0);
        // TRUE leaves it to the dialog to set the first focus.
        return TRUE;
    }
    // The value given to EndDialog is what DialogBoxIndirectParamW returns to the test.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) EndDialog(dialog, IDOK);
    return FALSE;
}

TEST_F(ButtonTest, CheckBoxDialogScreenshot) {
    constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    const DialogItemTemplate items[] = {
        {u"BUTTON", u"Show all dates", 1009, kCheck, 0, 6, 6, 73, 11},
        {u"BUTTON", u"ClearType text", 1010, kCheck, 0, 6, 18, 73, 11},
        {u"BUTTON", u"Color expired appointments", 1011, kCheck, 0, 6, 30, 112, 11},
        {u"BUTTON", u"Schedule indicator with All Day \"Free\" Appointments", 1017,
         kCheck | BS_MULTILINE, 0, 6, 42, 152, 17},
        {u"BUTTON", u"OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 22, 69, 40, 19},
        {u"BUTTON", u"Single\nOccurance", 1054, WS_VISIBLE | BS_MULTILINE, 0, 74, 69, 40, 19},
        {u"STATIC", u"Do you want to delete this appointment?", 1053, WS_VISIBLE | SS_CENTER, 0, 6,
         92, 140, 17},
    };
    // The 7 at the end is the number of entries in items and has to change with them.
    const DialogTemplate page{
        WS_POPUP | WS_VISIBLE | WS_BORDER | DS_CENTER, 0, 0, 0, 156, 120, u"Options", items, 7};
    MakeParent();
    // Queued before the dialog opens, because the call that opens it does not return until the
    // dialog ends. The action runs from the dialog's own message loop, and its tap on OK is what
    // closes the dialog.
    Later([] {
        SaveScreenshot("controls_check_box_dialog");
        HWND dialog = GetActiveWindow();
        // The procedure set this check in WM_INITDIALOG, so finding it shows that the dialog was
        // set up before the action ran.
        EXPECT_EQ(SendDlgItemMessageW(dialog, 1017, BM_GETCHECK, 0, 0),
                  static_cast<LRESULT>(BST_CHECKED));
        RECT ok;
        // The rectangle comes in screen coordinates, which is what Tap takes, so the middle of the
        // button needs no conversion.
        GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
        Tap((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &page, parent_, CheckBoxPage, 0), IDOK);
}

TEST(CommonControls, InitialisationRefusesABadStructure) {
    const INITCOMMONCONTROLSEX good{sizeof(INITCOMMONCONTROLSEX), ICC_DATE_CLASSES};
    // A size of 4 covers no more than the size field itself, so the structure must be refused
    // although its class flags are the same as the good one's.
    const INITCOMMONCONTROLSEX small{4, ICC_DATE_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&good));
    EXPECT_FALSE(InitCommonControlsEx(&small));
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
}

}  // namespace
}  // namespace control_test
