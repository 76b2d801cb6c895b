// MessageBoxW: a modal dialog built at run time, laid out in pixels around
// the text it has to show: a title band, the wrapped text, and OK.
#include <algorithm>

#include "platform/controls/controls.h"
#include "platform/shell/shell_internal.h"

namespace device {
namespace {

constexpr int kBoxWidth = 220;  // the client area; the border adds a pixel each side
constexpr int kTitleHeight = 18;
constexpr int kMargin = 8;
constexpr int kButtonWidth = 56;
constexpr int kButtonHeight = 22;
constexpr int kTextId = 100;
// The tallest text with which the whole box, its 2 border pixels included, still fits between the
// two bars.
constexpr int kLongestText =
    kMenuBarTop - kNavigationBarHeight - 2 - kTitleHeight - kButtonHeight - 3 * kMargin;

// Lives on MessageBoxW's stack while the dialog keeps a pointer to it, which works because the
// modal call returns only after the dialog has ended.
struct MessageBoxLayout {
    std::u16string title;
    int textHeight;
    bool yesNo = false;
};

// The bands from top to bottom, each followed by a margin except the title's own: 18 + 8 + text +
// 8 + 22 + 8, so a text 30 high gives 94. Arrange counts the button's place back from this total.
int ClientHeight(const MessageBoxLayout& layout) {
    return kTitleHeight + kMargin + layout.textHeight + kMargin + kButtonHeight + kMargin;
}

// Measures at the same width that Arrange gives the text control; the two must change together.
// The clamp gives an empty text the height of one line and stops a long one from pushing the
// button off the screen.
int MeasureText(const std::u16string& text) {
    HDC dc = GetDC(nullptr);
    GdiObject font(CreateTahomaFont(kSystemFontHeight, FW_NORMAL));
    int height;
    {
        Selection selected(dc, font.get());
        height = WrappedTextHeight(dc, text, kBoxWidth - 2 * kMargin, DT_NOPREFIX);
    }
    ReleaseDC(nullptr, dc);
    return std::clamp(height, static_cast<int>(kSystemFontHeight), kLongestText);
}

// Places the box centred between the bars, and its text and button.
void Arrange(HWND box, const MessageBoxLayout& layout) {
    // The 2 is the border, a pixel on each side: a client height of 94 makes a window of 96.
    const int height = ClientHeight(layout) + 2;
    const int top = kNavigationBarHeight + (kMenuBarTop - kNavigationBarHeight - height) / 2;
    MoveWindow(box, (kScreenWidth - kBoxWidth - 2) / 2, top, kBoxWidth + 2, height, FALSE);
    MoveWindow(GetDlgItem(box, kTextId), kMargin, kTitleHeight + kMargin, kBoxWidth - 2 * kMargin,
               layout.textHeight, FALSE);
    const int buttonTop = ClientHeight(layout) - kMargin - kButtonHeight;
    if (!layout.yesNo) {
        MoveWindow(GetDlgItem(box, IDOK), (kBoxWidth - kButtonWidth) / 2, buttonTop, kButtonWidth,
                   kButtonHeight, FALSE);
        return;
    }
    // The pair sits either side of the centre with one margin between: Yes from 50 to 106 and No
    // from 114 to 170 in a width of 220.
    MoveWindow(GetDlgItem(box, IDYES), kBoxWidth / 2 - kMargin / 2 - kButtonWidth, buttonTop,
               kButtonWidth, kButtonHeight, FALSE);
    MoveWindow(GetDlgItem(box, IDNO), kBoxWidth / 2 + kMargin / 2, buttonTop, kButtonWidth,
               kButtonHeight, FALSE);
}

void PaintTitle(HWND box, const MessageBoxLayout& layout) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(box, &paint);
    FillSolid(dc, {0, 0, kBoxWidth, kTitleHeight}, kShellBlue);
    // Declared outside the block so that the font outlives its selection into the DC.
    GdiObject font(CreateTahomaFont(kSystemFontHeight, FW_BOLD));
    {
        Selection selected(dc, font.get());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kPaper);
        RECT band{kMargin - 3, 0, kBoxWidth - kMargin, kTitleHeight};
        DrawTextW(dc, layout.title.c_str(), static_cast<int>(layout.title.size()), &band,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    EndPaint(box, &paint);
}

INT_PTR CALLBACK MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // Kept with the window because the later messages don't carry the pointer; painting
            // and the commands read it back from here.
            SetWindowLongW(box, DWL_USER, lParam);
            Arrange(box, *reinterpret_cast<const MessageBoxLayout*>(lParam));
            return TRUE;
        case WM_PAINT:
            PaintTitle(box,
                       *reinterpret_cast<const MessageBoxLayout*>(GetWindowLongW(box, DWL_USER)));
            return TRUE;
        case WM_COMMAND: {
            // The dialog may also get IDOK or IDCANCEL from the keyboard, whichever buttons it
            // has. A yes/no box takes them as Yes and No; the plain box ends with IDOK for both.
            const bool yesNo =
                reinterpret_cast<const MessageBoxLayout*>(GetWindowLongW(box, DWL_USER))->yesNo;
            switch (LOWORD(wParam)) {
                case IDOK:
                    EndDialog(box, yesNo ? IDYES : IDOK);
                    break;
                case IDCANCEL:
                    EndDialog(box, yesNo ? IDNO : IDOK);
                    break;
                case IDYES:
                case IDNO:
                    EndDialog(box, LOWORD(wParam));
                    break;
            }
            return TRUE;
        }
    }
    return FALSE;
}

}  // namespace
}  // namespace device

// Of the button sets only MB_YESNO is told apart, by the low four bits of `type`; any other value
// gets a single OK. A null title becomes "Error" and a null text an empty one.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR title, UINT type) {
    using namespace device;
    MessageBoxLayout layout{title ? std::u16string(title) : std::u16string(u"Error"), 0,
                            (type & 0xF) == MB_YESNO};
    // This copy and `layout.title` must outlive the dialog call, since the templates below hold
    // bare pointers into them.
    const std::u16string message = text ? std::u16string(text) : std::u16string();
    layout.textHeight = MeasureText(message);
    // Sizes here are rough dialog units; the dialog arranges itself in pixels.
    constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
    const DialogItemTemplate okItems[] = {
        {u"STATIC", message.c_str(), kTextId, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 10, 10},
        {u"BUTTON", u"OK", IDOK, kButton | BS_DEFPUSHBUTTON, 0, 0, 0, 10, 10},
    };
    const DialogItemTemplate yesNoItems[] = {
        okItems[0],
        {u"BUTTON", u"Yes", IDYES, kButton | BS_DEFPUSHBUTTON, 0, 0, 0, 10, 10},
        {u"BUTTON", u"No", IDNO, kButton, 0, 0, 0, 10, 10},
    };
    const DialogTemplate box{WS_POPUP | WS_VISIBLE | WS_BORDER | DS_MODALFRAME | DS_SETFOREGROUND,
                             0,
                             0,
                             0,
                             static_cast<short>(kBoxWidth * 2 / 3),
                             static_cast<short>(ClientHeight(layout) * 8 / 13),
                             layout.title.c_str(),
                             layout.yesNo ? yesNoItems : okItems,
                             layout.yesNo ? 3 : 2};
    const int result = DialogBoxIndirectParamW(nullptr, &box, owner, MessageBoxProc,
                                               reinterpret_cast<LPARAM>(&layout));
    // Any result other than a button's, such as the -1 of a dialog that could not be created, is
    // returned as 0.
    if (layout.yesNo) return result == IDYES || result == IDNO ? result : 0;
    return result == IDOK ? IDOK : 0;
}
