// The COMBOBOX class as a drop-down list: the box, and the list that opens
// in a popup window of its own ("ComboLBox") above everything, holding the
// stylus until the user chooses or closes it.
#include "platform/controls/combo_box.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/text.h"
#include "platform/controls/control_classes.h"
#include "platform/controls/controls.h"
#include "platform/controls/drop_list_scroll_bar.h"
#include "platform/display/display.h"
#include "platform/window/window_device.h"

namespace device {
namespace {

// Runs a drop-down control through two window procedures that share one Combo record: ComboProc
// finds it in a window slot of the box, ListProc through the box handle kept in the list's user
// data. Open tells the parent, works out the place, creates the popup and gives it the capture, so
// pen messages then arrive at ListProc until Close takes the list down and reports the outcome. A
// non-null `list` is what marks the list as open, and the closing paths clear it before destroying
// the window, so messages sent meanwhile find the list already closed. Notifications are sent
// synchronously, so the parent can change or destroy the box before they return.
constexpr WCHAR kListClass[] = u"ComboLBox";
constexpr int kBoxHeight = 20;
// An open list is its rows plus a one-pixel frame above and below: 4 rows make 4 * 16 + 2 = 66
// pixels.
constexpr int kRowHeight = 16;
constexpr int kButtonWidth = 13;  // the arrow at the right end of the box
constexpr int kTextPadding = 3;
// ListPlace measures the room above and below the box against this line and the next.
constexpr int kListTop = kNavigationBarHeight;
constexpr int kListBottom = kScreenHeight - kMenuBarHeight;

struct Entry {
    std::u16string text;
    LPARAM data = 0;
};

// The state of one box. The indices use -1 for none. The view and pen fields from `rows` to
// `thumbGrip` belong to an open list, and Open sets them afresh each time.
struct Combo {
    std::vector<Entry> entries;
    int selection = -1;
    // ListPlace derives the number of rows from this: 100 gives (100 - 20 - 2) / 16 = 4 rows.
    int droppedHeight = 0;  // the box with its list, as the box was created or sized
    HWND list = nullptr;    // while open
    int rows = 0;           // rows the open list shows
    int first = 0;          // the top row in view
    // Apart from `selection` while the list is open: moving it changes nothing for the parent
    // until Close is given the row.
    int highlighted = -1;
    bool openingPen = false;      // the pen that opened the list is still down
    bool penDownInList = false;   // its release chooses the row under it
    bool dismissing = false;      // a tap outside: the list closes when that pen comes up
    int thumbGrip = -1;           // while the thumb is dragged: the pen's offset in it
    HWND edit = nullptr;          // the typing field of a CBS_DROPDOWN box
    WNDPROC fieldProc = nullptr;  // the typing field's own procedure
};

// The first slot after those common to the controls. The class must be registered with kSlotCount
// slots, or this one would lie outside the window's extra bytes.
constexpr int kStateSlot = SlotOffset(kCommonSlotCount);
constexpr int kSlotCount = kCommonSlotCount + 1;

Combo* ComboOf(HWND box) { return reinterpret_cast<Combo*>(GetWindowLongW(box, kStateSlot)); }
HWND BoxOfList(HWND list) { return reinterpret_cast<HWND>(GetWindowLongW(list, GWL_USERDATA)); }

int Count(const Combo& combo) { return static_cast<int>(combo.entries.size()); }
// WPARAM is unsigned, so an index of -1 from a caller becomes a huge number and fails this one
// test too.
bool IsIndex(const Combo& combo, WPARAM index) { return index < combo.entries.size(); }

// SendMessageW returns only after the parent has handled the code. The parent may have destroyed
// the box by then, so code that goes on to use the box or its Combo has to check IsWindow first.
void Notify(HWND box, WORD code) {
    SendMessageW(GetParent(box), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(box)), code),
                 reinterpret_cast<LPARAM>(box));
}

// Letter case folded for the exact search: the cased letters of Latin,
// Greek and Cyrillic.
char16_t Folded(char16_t c) {
    // Capital and small letter lie 0x20 apart here, as in 0x41 and 0x61. 0xD7 is the
    // multiplication sign in the middle of the letters and has no small form.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    // Latin Extended-A: pairs of capital and small letter, the capital first.
    const bool evenCapitals =
        (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    // In these ranges the capitals have odd codes, so the `c | 1` used for the even ones would
    // leave them unchanged.
    const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // Setting the lowest bit takes 0x100 to 0x101 and leaves 0x101 as it is.
    if (evenCapitals) return c | 1;
    // 0x139 becomes 0x13A, while the even 0x13A is already the small letter.
    if (oddCapitals) return c % 2 ? c + 1 : c;
    // 0x3A2 is an unassigned code within the Greek capitals.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    // This Cyrillic row lies 0x50 before its small letters: 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

// The sizes are compared first because std::equal takes the length from `a` alone and would read
// past a shorter `b`.
bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return Folded(x) == Folded(y); });
}

// Searches from the entry behind `after` to the end, then wraps round and tries `after` itself
// last. An `after` that is no index, such as -1, starts at the first entry.
LRESULT FindExact(const Combo& combo, WPARAM after, LPCWSTR text) {
    if (!text) return CB_ERR;
    const int count = Count(combo);
    const int start = IsIndex(combo, after) ? static_cast<int>(after) + 1 : 0;
    for (int step = 0; step < count; ++step) {
        // With 3 entries and `after` 1, start is 2 and the order is 2, 0, 1. An empty list never
        // gets here, so the remainder is not taken by zero.
        const int index = (start + step) % count;
        if (EqualIgnoringCase(combo.entries[static_cast<std::size_t>(index)].text, text))
            return index;
    }
    return CB_ERR;
}

LRESULT CopyEntry(const Combo& combo, WPARAM index, LPWSTR buffer) {
    if (!IsIndex(combo, index) || !buffer) return CB_ERR;
    const std::u16string& text = combo.entries[index].text;
    // CB_GETLBTEXT carries no buffer size, so the sender must provide room for the whole text and
    // its terminator, one more than CB_GETLBTEXTLEN answers.
    return static_cast<LRESULT>(CopyText(text, buffer, text.size() + 1));
}

std::u16string SelectedText(const Combo& combo) {
    return combo.selection >= 0 ? combo.entries[static_cast<std::size_t>(combo.selection)].text
                                : std::u16string();
}

// The typing field shows the selected entry; its text selected, so that
// typing replaces it.
void ShowSelectionInField(const Combo& combo) {
    if (!combo.edit || combo.selection < 0) return;
    SetWindowTextW(combo.edit, SelectedText(combo).c_str());
    // The range 0 to -1 is the edit control's way of saying the whole text.
    SendMessageW(combo.edit, EM_SETSEL, 0, -1);
}

// ---------------------------------------------------------------------------
// The open list

bool HasScrollBar(const Combo& combo) { return Count(combo) > combo.rows; }

// Built anew from the present count, rows and top row at each use, so painting and hit testing
// agree with the list after a scroll or an insertion. The rectangle lies just inside the frame.
DropListScrollBar ScrollBarOf(HWND list, const Combo& combo) {
    const RECT client = ClientRectOf(list);
    return DropListScrollBar(
        {client.right - 1 - kScrollBarWidth, 1, client.right - 1, client.bottom - 1}, Count(combo),
        combo.rows, combo.first);
}

// The first x behind the rows. PaintList, EntryAt and the scroll bar test share it, so what is
// drawn and what can be tapped have the same edge.
int RowsRight(HWND list, const Combo& combo) {
    return ClientRectOf(list).right - 1 - (HasScrollBar(combo) ? kScrollBarWidth : 0);
}

// The entry under a point of the list, -1 when none.
int EntryAt(HWND list, const Combo& combo, int x, int y) {
    // The one-pixel frame belongs to no row, which is also why 1 is taken off y below: y 16 is
    // still row 0, y 17 is row 1.
    if (x < 1 || x >= RowsRight(list, combo) || y < 1) return -1;
    const int row = (y - 1) / kRowHeight;
    if (row >= combo.rows) return -1;
    const int index = combo.first + row;
    // An empty list still shows one blank row, and a tap on it must not yield an index.
    return index < Count(combo) ? index : -1;
}

void ScrollTo(Combo& combo, int first) {
    // With 10 entries and 4 rows the top row ranges from 0 to 6. The inner max keeps the upper
    // bound from going below 0, which std::clamp does not allow.
    combo.first = std::clamp(first, 0, std::max(0, Count(combo) - combo.rows));
}

// Scrolls no further than needed to bring the entry into view. An index of -1 passes both tests
// without scrolling and just clears the highlight.
void Highlight(HWND list, Combo& combo, int index) {
    if (index >= 0 && index < combo.first) ScrollTo(combo, index);
    // With 4 rows from entry 0, highlighting entry 5 makes 5 - 4 + 1 = 2 the top row, so 5 is the
    // last one in view.
    if (index >= combo.first + combo.rows) ScrollTo(combo, index - combo.rows + 1);
    combo.highlighted = index;
    InvalidateRect(list, nullptr, FALSE);
}

void PaintRow(HDC dc, const Combo& combo, int index, const RECT& row) {
    const bool highlighted = index == combo.highlighted;
    if (highlighted) FillSolid(dc, row, kShellBlue);
    SetTextColor(dc, highlighted ? kPaper : kInk);
    const std::u16string& text = combo.entries[static_cast<std::size_t>(index)].text;
    // Rows start at x 1, so the text starts at 1 + 3 - 1 = 3, the same column as in the box above
    // or below.
    RECT box{row.left + kTextPadding - 1, row.top, row.right - 1, row.bottom};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void PaintList(HWND list, const Combo& combo, HWND box) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(list, &paint);
    const RECT client = ClientRectOf(list);
    FillSolid(dc, client, kPaper);
    FrameSolid(dc, client, 1, kInk);
    {
        // The braces end this object's life before EndPaint gives the device context back.
        ControlFont font(dc, FontOf(box));
        SetBkMode(dc, TRANSPARENT);
        const int right = RowsRight(list, combo);
        for (int row = 0; row < combo.rows && combo.first + row < Count(combo); ++row) {
            const int top = 1 + row * kRowHeight;
            PaintRow(dc, combo, combo.first + row, {1, top, right, top + kRowHeight});
        }
    }
    if (HasScrollBar(combo)) ScrollBarOf(list, combo).paint(dc);
    EndPaint(list, &paint);
}

// Where the list goes on the screen: below the box when it fits, else above
// it, else on the side with more room, with fewer rows.
RECT ListPlace(HWND box, Combo& combo) {
    RECT boxRect;
    GetWindowRect(box, &boxRect);
    // The 2 is the frame. A box created too low for a row still gets one.
    const int wanted = std::max(1, (combo.droppedHeight - kBoxHeight - 2) / kRowHeight);
    // A short list shrinks to its entries, and an empty one keeps a single blank row.
    combo.rows = std::min(wanted, std::max(1, Count(combo)));
    const int below = kListBottom - boxRect.bottom;
    const int above = boxRect.top - kListTop;
    int height = combo.rows * kRowHeight + 2;
    // Down when it fits there, or when it fits on neither side and there is at least as much room
    // below. For a height of 66 with 40 below and 50 above, it goes up.
    const bool down = height <= below || (height > above && below >= above);
    const int room = down ? below : above;
    if (height > room) {
        // Rows are cut to whole ones: 50 pixels of room give (50 - 2) / 16 = 3 rows. One row
        // remains even where the room is smaller than that.
        combo.rows = std::max(1, (room - 2) / kRowHeight);
        height = combo.rows * kRowHeight + 2;
    }
    const int top = down ? boxRect.bottom : boxRect.top - height;
    return {boxRect.left, top, boxRect.right, top + height};
}

void InvalidateBox(HWND box) { InvalidateRect(box, nullptr, FALSE); }

// Does nothing when the list is already open. The place is worked out after the parent has
// answered, because the number of entries decides the number of rows.
void Open(HWND box, Combo& combo) {
    if (combo.list) return;
    Notify(box, CBN_DROPDOWN);  // the parent may fill the list now
    // In its answer the parent may have destroyed the box, or opened the list itself with
    // CB_SHOWDROPDOWN.
    if (!IsWindow(box) || combo.list) return;
    const RECT place = ListPlace(box, combo);
    combo.highlighted = combo.selection;
    combo.first = 0;
    // Puts the selection near the middle: entry 7 with 4 rows asks for top row 5. ScrollTo
    // corrects values out of range, such as the -3 that no selection gives here.
    ScrollTo(combo, combo.selection - combo.rows / 2);
    // The high bit tells whether the button is down at this moment. It separates a list opened by
    // a press, whose pen may slide on to an entry, from one opened with no pen down.
    combo.openingPen = GetAsyncKeyState(VK_LBUTTON) & 0x8000;
    combo.penDownInList = combo.dismissing = false;
    combo.thumbGrip = -1;
    // The box goes along as the creation parameter, from which ListProc stores it at WM_CREATE.
    // Until this call returns `combo.list` is null, so ListProc gives the other messages default
    // handling.
    combo.list = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kListClass, u"", WS_POPUP,
                                 place.left, place.top, place.right - place.left,
                                 place.bottom - place.top, TopLevelOf(box), nullptr, nullptr, box);
    if (!combo.list) return;
    // Shown without activation, so the keyboard focus stays with the box or its field; losing it
    // would close the list.
    ShowWindow(combo.list, SW_SHOWNA);
    // The capture brings the list the pen messages from outside it as well, which is how a tap
    // elsewhere can dismiss it.
    SetCapture(combo.list);
    InvalidateBox(box);
}

// Closes the list; `chosen` (-1: none) becomes the selection. The parent
// hears CBN_CLOSEUP, then CBN_SELCHANGE when the selection changed; it may
// destroy the box in its answers.
void Close(HWND box, Combo& combo, int chosen) {
    HWND list = combo.list;
    if (!list) return;
    // Cleared before the capture is released: that sends WM_CAPTURECHANGED to the list, and
    // ListProc would otherwise call Close a second time.
    combo.list = nullptr;
    if (GetCapture() == list) ReleaseCapture();
    DestroyWindow(list);
    // Compared before the selection is overwritten. Choosing the entry already selected closes the
    // list without CBN_SELCHANGE.
    const bool changed = chosen >= 0 && chosen != combo.selection;
    if (changed) combo.selection = chosen;
    // Done even for an unchanged selection, since the field may hold the same entry typed in other
    // letter case.
    if (chosen >= 0) ShowSelectionInField(combo);
    InvalidateBox(box);
    Notify(box, CBN_CLOSEUP);
    // `combo` may be gone along with the box after CBN_CLOSEUP. `changed` is a local, so it can be
    // tested before the window is.
    if (changed && IsWindow(box)) Notify(box, CBN_SELCHANGE);
}

void ScrollBy(HWND list, Combo& combo, int rows) {
    ScrollTo(combo, combo.first + rows);
    InvalidateRect(list, nullptr, FALSE);
}

void OnScrollBarDown(HWND list, Combo& combo, int y) {
    const DropListScrollBar bar = ScrollBarOf(list, combo);
    // The caller has already found x to be on the bar, so the bar's left edge is passed and y
    // alone picks the part.
    switch (bar.partAt(RowsRight(list, combo), y)) {
        case DropListScrollBar::Part::LineUp:
            return ScrollBy(list, combo, -1);
        case DropListScrollBar::Part::LineDown:
            return ScrollBy(list, combo, 1);
        case DropListScrollBar::Part::PageUp:
            return ScrollBy(list, combo, -combo.rows);
        case DropListScrollBar::Part::PageDown:
            return ScrollBy(list, combo, combo.rows);
        case DropListScrollBar::Part::Thumb:
            // Remembers where on the thumb the pen went down: y 40 on a thumb with its top at 30
            // gives 10. OnListPenMove subtracts it, so the thumb does not jump to the pen.
            combo.thumbGrip = y - bar.thumb().top;
            return;
        case DropListScrollBar::Part::None:
            return;
    }
}

void OnListPenDown(HWND list, Combo& combo, int x, int y) {
    // A new press means the pen that opened the list has been lifted.
    combo.openingPen = false;
    const RECT client = ClientRectOf(list);
    if (!Contains(client, x, y)) {
        combo.dismissing = true;  // the rest of this tap belongs to the list
        // Hidden at once but not yet closed: `combo.list` stays set until OnListPenUp receives the
        // release of this tap and closes the list.
        ShowWindow(list, SW_HIDE);
        return;
    }
    if (HasScrollBar(combo) && x >= RowsRight(list, combo)) {
        OnScrollBarDown(list, combo, y);
        return;
    }
    combo.penDownInList = true;
    // On the frame or a blank row this is -1 and takes the highlight away.
    Highlight(list, combo, EntryAt(list, combo, x, y));
}

void OnListPenMove(HWND list, Combo& combo, int x, int y) {
    if (combo.thumbGrip >= 0) {
        combo.first = ScrollBarOf(list, combo).firstForThumbTop(y - combo.thumbGrip);
        InvalidateRect(list, nullptr, FALSE);
        // While the thumb is dragged, the rows under the pen are not highlighted.
        return;
    }
    const int index = EntryAt(list, combo, x, y);
    // The pen that opened the list may slide onto an entry and choose it.
    if (combo.openingPen && index >= 0) combo.penDownInList = true;
    // Leaving the rows keeps the last highlight, and staying within one row causes no repaint.
    if (combo.penDownInList && index >= 0 && index != combo.highlighted)
        Highlight(list, combo, index);
}

void OnListPenUp(HWND box, HWND list, Combo& combo, int x, int y) {
    if (combo.dismissing) return Close(box, combo, -1);
    combo.openingPen = false;
    combo.thumbGrip = -1;
    // The release of the tap that opened the list ends here when the pen never reached an entry.
    // The list then stays open for a second tap; a release after scrolling ends here too.
    if (!combo.penDownInList) return;
    combo.penDownInList = false;
    const int index = EntryAt(list, combo, x, y);
    // A pen released away from the entries chooses nothing and leaves the list open.
    if (index >= 0) Close(box, combo, index);
}

LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto& creation = *reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongW(list, GWL_USERDATA, reinterpret_cast<LONG_PTR>(creation.lpCreateParams));
        return 0;
    }
    HWND box = BoxOfList(list);
    Combo* combo = box && IsWindow(box) ? ComboOf(box) : nullptr;
    // Lets the list act only while its box lives and still names it as the open list. Messages
    // sent during creation and destruction therefore get default handling.
    if (!combo || combo->list != list) return DefWindowProcW(list, message, wParam, lParam);
    // These macros keep the sign. With the capture held, points left of or above the list have
    // negative coordinates.
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
        case WM_PAINT:
            PaintList(list, *combo, box);
            return 0;
        case WM_ERASEBKGND:
            // PaintList fills the whole client area, so erasing it first would only flicker.
            return 1;
        case WM_LBUTTONDOWN:
            OnListPenDown(list, *combo, x, y);
            return 0;
        case WM_MOUSEMOVE:
            OnListPenMove(list, *combo, x, y);
            return 0;
        case WM_LBUTTONUP:
            OnListPenUp(box, list, *combo, x, y);
            return 0;
        case WM_CAPTURECHANGED:
            // lParam is the window that gains the capture. When another one takes it, the list
            // could no longer see taps outside it, so it closes with nothing chosen.
            if (reinterpret_cast<HWND>(lParam) != list) Close(box, *combo, -1);
            return 0;
    }
    return DefWindowProcW(list, message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// The box

// A solid triangle pointing down, centred in the box.
void DrawDropArrow(HDC dc, const RECT& box, COLORREF colour) {
    const int middle = (box.left + box.right) / 2;
    const int top = (box.top + box.bottom) / 2 - 2;
    // The rows are 7, 5, 3 and 1 pixels wide, each one pixel further in on both sides.
    for (int row = 0; row < 4; ++row)
        FillSolid(dc, {middle - 3 + row, top + row, middle + 4 - row, top + row + 1}, colour);
}

// The arrow at the box's right end, and the room left of it for the text.
RECT ButtonRect(const RECT& client) {
    // For a client 100 wide the arrow covers x 86 to 98, inside the frame.
    return {client.right - 1 - kButtonWidth, 1, client.right - 1, client.bottom - 1};
}
RECT TextRect(const RECT& client) {
    return {kTextPadding, 2, ButtonRect(client).left - 2, client.bottom - 2};
}

void PaintBox(HWND box, const Combo& combo) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(box, &paint);
    RECT client;
    GetClientRect(box, &client);
    const bool enabled = IsWindowEnabled(box);
    const COLORREF ink = enabled ? kInk : kGreyedInk;
    FillSolid(dc, client, kPaper);
    FrameSolid(dc, client, 1, ink);
    const RECT button = ButtonRect(client);
    FillSolid(dc, {button.left, 1, button.left + 1, client.bottom - 1}, ink);
    // While the list is open the button is drawn inverted, dark with a light arrow.
    if (combo.list) FillSolid(dc, {button.left + 1, 1, button.right, button.bottom}, kInk);
    DrawDropArrow(dc, {button.left + 1, button.top, button.right, button.bottom},
                  combo.list ? kPaper : ink);
    // A typing field paints its own text.
    if (combo.edit) {
        EndPaint(box, &paint);
        return;
    }
    const RECT field{2, 2, button.left - 1, client.bottom - 2};
    // With the list open its highlighted row shows where the keys act, so the box drops its own
    // focus colour.
    const bool focused = GetFocus() == box && !combo.list && enabled;
    if (focused) FillSolid(dc, field, kShellBlue);
    {
        ControlFont font(dc, FontOf(box));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, focused ? kPaper : ink);
        const std::u16string text = SelectedText(combo);
        RECT textBox = TextRect(client);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textBox,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    EndPaint(box, &paint);
}

// The box keeps its own height; any other height it is given is the height
// of the box with its open list.
void KeepBoxHeight(HWND box, Combo& combo, int width, int height) {
    // Resizing below sends WM_SIZE, which calls this again with the box's own height. Returning
    // here ends that round and keeps `droppedHeight` from being overwritten with 20.
    if (height == kBoxHeight) return;
    // A box created 100 high remembers 100 and becomes 20 high.
    combo.droppedHeight = height;
    SetWindowPos(box, nullptr, 0, 0, width, kBoxHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// For changes by key, which the parent hears about, unlike CB_SETCURSEL. Callers may pass an index
// one step beyond either end: Up on entry 0 gives -1 and is ignored, so the selection does not
// wrap.
void SelectByUser(HWND box, Combo& combo, int index) {
    if (index < 0 || index >= Count(combo) || index == combo.selection) return;
    combo.selection = index;
    ShowSelectionInField(combo);
    InvalidateBox(box);
    Notify(box, CBN_SELCHANGE);
}

void OnKeyDown(HWND box, Combo& combo, WPARAM key) {
    const int step = key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0;
    if (!combo.list) {
        // With nothing selected, both Up and Down take the first entry.
        if (step != 0) SelectByUser(box, combo, combo.selection < 0 ? 0 : combo.selection + step);
        return;
    }
    if (step != 0 && Count(combo) > 0) {
        // With no highlight the start lies just outside the list, so Down lands on the first entry
        // and Up on the last.
        const int from = combo.highlighted < 0 ? (step > 0 ? -1 : Count(combo)) : combo.highlighted;
        Highlight(combo.list, combo, std::clamp(from + step, 0, Count(combo) - 1));
    }
    // With no row highlighted this passes -1 and closes without a choice.
    if (key == VK_RETURN) Close(box, combo, combo.highlighted);
    if (key == VK_ESCAPE) Close(box, combo, -1);
}

// A typed character moves to the next entry that starts with it, ignoring
// letter case: the selection of the closed box, the highlight of the open list.
void OnCharacter(HWND box, Combo& combo, WPARAM character) {
    // Keys such as Return and Escape also arrive as characters, below the space.
    if (character < u' ') return;
    const int count = Count(combo);
    const int from = combo.list ? combo.highlighted : combo.selection;
    for (int step = 1; step <= count; ++step) {
        // Starts behind the current entry and comes back to it last, so typing the same letter
        // again walks through the entries that share it. With none current, -1 + 1 begins at entry
        // 0.
        const int index = (std::max(from, -1) + step) % count;
        const std::u16string& text = combo.entries[static_cast<std::size_t>(index)].text;
        if (text.empty() || Folded(text[0]) != Folded(static_cast<char16_t>(character))) continue;
        if (combo.list)
            Highlight(combo.list, combo, index);
        else
            SelectByUser(box, combo, index);
        return;
    }
}

// A negative position appends, which is how CB_ADDSTRING uses it; a position equal to the count
// appends too. Anything beyond that is refused.
LRESULT Insert(Combo& combo, WPARAM at, LPCWSTR text) {
    if (!text) return CB_ERR;
    const std::size_t index =
        static_cast<INT_PTR>(at) < 0 ? combo.entries.size() : static_cast<std::size_t>(at);
    if (index > combo.entries.size()) return CB_ERR;
    combo.entries.insert(combo.entries.begin() + static_cast<std::ptrdiff_t>(index),
                         Entry{std::u16string(text)});
    // Keeps the same entry selected: with entry 2 selected, an insertion at 1 moves the selection
    // to 3. No selection, -1, is never shifted.
    if (combo.selection >= static_cast<int>(index)) ++combo.selection;
    // The open list keeps its number of rows, so an entry too many for them brings up the scroll
    // bar at this repaint.
    if (combo.list) InvalidateRect(combo.list, nullptr, FALSE);
    return static_cast<LRESULT>(index);
}

// Deleting the selected entry leaves none selected. Deleting one before it moves the index down,
// so with 3 selected, removing 1 leaves 2. Answers the number of entries left.
LRESULT Delete(HWND box, Combo& combo, WPARAM at) {
    if (!IsIndex(combo, at)) return CB_ERR;
    const int index = static_cast<int>(at);
    combo.entries.erase(combo.entries.begin() + index);
    if (combo.selection == index) combo.selection = -1;
    if (combo.selection > index) --combo.selection;
    if (combo.list) Close(box, combo, -1);
    InvalidateBox(box);
    return Count(combo);
}

void Reset(HWND box, Combo& combo) {
    // Closed before the entries go, so the parent still finds them when it handles CBN_CLOSEUP.
    if (combo.list) Close(box, combo, -1);
    combo.entries.clear();
    combo.selection = -1;
    InvalidateBox(box);
}

// Selection by the program: the parent gets no CBN_SELCHANGE. Any index outside the list, -1
// included, clears the selection and answers CB_ERR.
LRESULT SetSelection(HWND box, Combo& combo, WPARAM index) {
    combo.selection = IsIndex(combo, index) ? static_cast<int>(index) : -1;
    ShowSelectionInField(combo);
    InvalidateBox(box);
    return combo.selection >= 0 ? combo.selection : CB_ERR;
}

LRESULT GetText(const Combo& combo, WPARAM size, LPWSTR buffer) {
    if (combo.edit) return GetWindowTextW(combo.edit, buffer, static_cast<int>(size));
    if (!buffer || size == 0) return 0;
    return static_cast<LRESULT>(CopyText(SelectedText(combo), buffer, size));
}

// The typing field leaves the list's keys to its box: Up and Down step
// through the entries (or the open list's highlight), Return and Escape end
// the open list. A tap that gives it the focus selects its whole text, so
// that typing replaces it; a tap into the focused field places the caret.
LRESULT CALLBACK FieldProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND box = GetParent(edit);
    // The field has no state of its own and works on that of its parent box.
    Combo* combo = ComboOf(box);
    if (!combo) return DefWindowProcW(edit, message, wParam, lParam);
    if (message == WM_LBUTTONDOWN && GetFocus() != edit) {
        SetFocus(edit);
        // Taking the focus notifies the parent, which may have destroyed the field. The tap is not
        // passed on, as the edit control would place the caret and undo this selection.
        if (IsWindow(edit)) SendMessageW(edit, EM_SETSEL, 0, -1);
        return 0;
    }
    // Return and Escape are taken only while the list is open; otherwise they go to the edit
    // control like other keys.
    const bool listKey = wParam == VK_UP || wParam == VK_DOWN ||
                         (combo->list && (wParam == VK_RETURN || wParam == VK_ESCAPE));
    if (message == WM_KEYDOWN && listKey) {
        OnKeyDown(box, *combo, wParam);
        return 0;
    }
    return CallWindowProcW(combo->fieldProc, edit, message, wParam, lParam);
}

// A CBS_DROPDOWN box's typing field covers the box but for its frame and arrow.
void CreateTypingField(HWND box, Combo& combo, int width) {
    // Two pixels in from the left: in a box 100 wide the field is 100 - 13 - 4 = 83 wide and ends
    // at x 85, just before the arrow's border at 86.
    combo.edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 2, 2,
                                 width - kButtonWidth - 4, kBoxHeight - 4, box,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kComboEditId)),
                                 nullptr, nullptr);
    if (!combo.edit) return;
    // The call returns the procedure it replaces. FieldProc hands on to it what it does not
    // handle, and WM_DESTROY puts it back.
    combo.fieldProc = reinterpret_cast<WNDPROC>(
        SetWindowLongW(combo.edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FieldProc)));
}

// What the typing field tells its box: the parent hears it as the box's.
void OnFieldCommand(HWND box, Combo& combo, WORD code) {
    if (code == EN_CHANGE) {
        // Only the first 255 characters of the typed text take part in the search.
        WCHAR text[256] = {};
        GetWindowTextW(combo.edit, text, 256);
        const LRESULT found = FindExact(combo, static_cast<WPARAM>(-1), text);
        // The selection follows the typing: text equal to an entry, ignoring case, selects it, and
        // other text selects none. This comes before CBN_EDITCHANGE, so a parent that asks for
        // CB_GETCURSEL in its answer gets the new state.
        combo.selection = found == CB_ERR ? -1 : static_cast<int>(found);
        Notify(box, CBN_EDITCHANGE);
    } else if (code == EN_SETFOCUS) {
        Notify(box, CBN_SETFOCUS);
    } else if (code == EN_KILLFOCUS) {
        // The parent hears that the list closed before it hears that the focus went.
        Close(box, combo, -1);
        Notify(box, CBN_KILLFOCUS);
    }
}

// The combo-box messages; false for any other.
bool HandleComboMessage(HWND box, Combo& combo, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT& result) {
    const auto text = reinterpret_cast<LPCWSTR>(lParam);
    switch (message) {
        case CB_ADDSTRING:
            result = Insert(combo, static_cast<WPARAM>(-1), text);
            return true;
        case CB_INSERTSTRING:
            result = Insert(combo, wParam, text);
            return true;
        case CB_DELETESTRING:
            result = Delete(box, combo, wParam);
            return true;
        case CB_RESETCONTENT:
            Reset(box, combo);
            result = TRUE;
            return true;
        case CB_GETCOUNT:
            result = Count(combo);
            return true;
        case CB_GETCURSEL:
            result = combo.selection >= 0 ? combo.selection : CB_ERR;
            return true;
        case CB_SETCURSEL:
            result = SetSelection(box, combo, wParam);
            return true;
        case CB_GETLBTEXT:
            result = CopyEntry(combo, wParam, reinterpret_cast<LPWSTR>(lParam));
            return true;
        case CB_GETLBTEXTLEN:
            result = IsIndex(combo, wParam)
                         ? static_cast<LRESULT>(combo.entries[wParam].text.size())
                         : CB_ERR;
            return true;
        case CB_GETITEMDATA:
            // Stored data of -1 cannot be told from CB_ERR by the answer alone.
            result = IsIndex(combo, wParam) ? combo.entries[wParam].data : CB_ERR;
            return true;
        case CB_SETITEMDATA:
            // The comma expression stores the value, then yields TRUE as the answer.
            result = IsIndex(combo, wParam) ? (combo.entries[wParam].data = lParam, TRUE) : CB_ERR;
            return true;
        case CB_FINDSTRINGEXACT:
            result = FindExact(combo, wParam, text);
            return true;
        case CB_SHOWDROPDOWN:
            // Both calls do nothing when the list is already in the wanted state, so repeating the
            // message sends no second notification.
            if (wParam)
                Open(box, combo);
            else
                Close(box, combo, -1);
            result = TRUE;
            return true;
        case CB_GETDROPPEDSTATE:
            result = combo.list != nullptr;
            return true;
    }
    return false;
}

LRESULT CALLBACK ComboProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    Combo* combo = ControlState<Combo>(box, message, kStateSlot);
    if (!combo) return DefWindowProcW(box, message, wParam, lParam);
    LRESULT result = 0;
    if (HandleComboMessage(box, *combo, message, wParam, lParam, result)) return result;
    // The font as every control keeps it; a combo box has no image.
    if ((message == WM_SETFONT || message == WM_GETFONT) &&
        HandleCommonMessage(box, message, wParam, lParam, 0, 0, result)) {
        // The typing field draws its own text, so it needs the same font as the box.
        if (message == WM_SETFONT && combo->edit)
            SendMessageW(combo->edit, message, wParam, lParam);
        return result;
    }
    switch (message) {
        case WM_CREATE: {
            const auto& creation = *reinterpret_cast<const CREATESTRUCTW*>(lParam);
            KeepBoxHeight(box, *combo, creation.cx, creation.cy);
            // CBS_DROPDOWNLIST is 3 and contains the bit of CBS_DROPDOWN, 2, so both bits are
            // masked and compared. Testing the one bit would give a plain drop-down list a typing
            // field.
            if ((creation.style & CBS_DROPDOWNLIST) == CBS_DROPDOWN)
                CreateTypingField(box, *combo, creation.cx);
            return 0;
        }
        case WM_COMMAND:
            // Only commands from the box's own field are translated; the handle in lParam tells
            // the sender.
            if (combo->edit && reinterpret_cast<HWND>(lParam) == combo->edit)
                OnFieldCommand(box, *combo, HIWORD(wParam));
            return 0;
        case WM_SETTEXT:
            // Without a typing field the text is that of the selected entry and cannot be set.
            return combo->edit ? SendMessageW(combo->edit, WM_SETTEXT, wParam, lParam) : FALSE;
        case WM_SIZE:
            KeepBoxHeight(box, *combo, LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_PAINT:
            PaintBox(box, *combo);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_LBUTTONDOWN:
            // The focus comes first: with a typing field it passes through the box and on to the
            // field, and the loss of focus on the way would close a list that was already open.
            SetFocus(box);
            Open(box, *combo);
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(box, *combo, wParam);
            return 0;
        case WM_CHAR:
            OnCharacter(box, *combo, wParam);
            return 0;
        case WM_KILLFOCUS:
            Close(box, *combo, -1);
            InvalidateBox(box);
            return 0;
        case WM_SETFOCUS:
            // The box hands the focus on, so typing goes to the field.
            if (combo->edit) SetFocus(combo->edit);
            InvalidateBox(box);
            return 0;
        case WM_ENABLE:
            if (combo->edit) EnableWindow(combo->edit, static_cast<BOOL>(wParam));
            InvalidateBox(box);
            return 0;
        case WM_GETTEXT:
            return GetText(*combo, wParam, reinterpret_cast<LPWSTR>(lParam));
        case WM_GETTEXTLENGTH:
            if (combo->edit) return GetWindowTextLengthW(combo->edit);
            return static_cast<LRESULT>(SelectedText(*combo).size());
        case WM_DESTROY:
            // Cleared first, so that ListProc no longer acts on the state while its window is
            // destroyed. The parent gets no CBN_CLOSEUP here.
            if (HWND list = std::exchange(combo->list, nullptr)) DestroyWindow(list);
            // Child windows are destroyed after their parent's WM_DESTROY. With its own procedure
            // back, the field handles its last messages without reaching for the state of the box.
            if (combo->edit)
                SetWindowLongW(combo->edit, GWL_WNDPROC,
                               reinterpret_cast<LONG_PTR>(combo->fieldProc));
            return 0;
    }
    return DefWindowProcW(box, message, wParam, lParam);
}

}  // namespace

}  // namespace device

BOOL GetComboBoxInfo(HWND box, COMBOBOXINFO* info) {
    device::Combo* combo = box && IsWindow(box) ? device::ComboOf(box) : nullptr;
    // The caller has to fill in cbSize beforehand; a structure of another size is refused
    // untouched.
    if (!combo || !info || info->cbSize != sizeof(COMBOBOXINFO)) return FALSE;
    RECT client;
    GetClientRect(box, &client);
    info->rcItem = device::TextRect(client);
    info->rcButton = device::ButtonRect(client);
    info->stateButton = 0;
    info->hwndCombo = box;
    // Without a typing field the box itself shows the item.
    info->hwndItem = combo->edit ? combo->edit : box;
    // Null while the list is closed, since its window exists only while open.
    info->hwndList = combo->list;
    return TRUE;
}

namespace device {

// Must run before the first box opens its list, because Open creates the popup from the second
// class registered here.
void RegisterComboBoxClass() {
    RegisterControlClass(u"COMBOBOX", ComboProc, kSlotCount);
    // Zeroed, so the list class has no extra bytes; the box handle goes into GWL_USERDATA, which
    // every window has.
    WNDCLASSW listClass{};
    listClass.lpfnWndProc = ListProc;
    listClass.lpszClassName = kListClass;
    RegisterClassW(&listClass);
}

}  // namespace device
