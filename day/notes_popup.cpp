#include "day/notes_popup.h"

#include <algorithm>
#include <string_view>

#include "core/app_state.h"
#include "core/drawing.h"
#include "core/store_connection.h"
#include "day/list_control.h"
#include "platform/base/text.h"
#include "platform/controls/list_view.h"
#include "platform/gdi/gdi.h"
#include "platform/pim/pim.h"
#include "resources/day_resources.h"

namespace {

constexpr COLORREF kBubbleColor = RGB(255, 255, 128);
constexpr COLORREF kOutlineColor = RGB(0, 0, 0);
constexpr const WCHAR* kNoNotesText = u"(No Notes)";
constexpr int kFontHeight = 12;
constexpr std::size_t kCutNotesLength = kNotesLength - 1;  // notes this long end in "..."
constexpr std::size_t kEllipsisAt = 594;
// The text's measuring rectangle; the bubble's margins and widths.
constexpr RECT kMeasureRect = {5, 5, 205, 10};
constexpr int kMargin = 5;
constexpr int kNarrowText = 80;
constexpr int kWideText = 215;
constexpr int kNarrowBubble = 85;
constexpr int kBubblePadding = 15;
constexpr int kRowOverlap = 4;     // the tail reaches this far into the row
constexpr int kCaptionMargin = 2;  // a bubble above must start this far below the caption
constexpr int kBottomTextTop = 7;

// The open popup's state: made by OpenNotesPopup for one opening and kept
// in the popup's DWL_USER from WM_INITDIALOG on.
struct NotesPopupState {
    HWND list = nullptr;  // the daily view's list, which gets the focus back
    int row = 0;
    PopupMode popupMode = BubbleBelow;
    bool ignoreNextClose = false;  // set when the bubble went to the bottom of the screen
    bool penDownSeen = false;      // the lift of the tap that opened it closes nothing
    HBRUSH bubbleBrush = nullptr;
    HPEN outlinePen = nullptr;
    HFONT textFont = nullptr;
};

NotesPopupState* StateOf(HWND popup) {
    return reinterpret_cast<NotesPopupState*>(GetWindowLongW(popup, DWL_USER));
}

// The notes of the row's appointment into `text`; false when the store does
// not give the appointment.
bool ReadNotes(HWND list, int row, WCHAR (&text)[kNotesLength]) {
    if (!StoreConnection.isOpen) return false;
    IDispatch* item = nullptr;
    if (FAILED(StoreConnection.application->GetItemFromOid(GetRowAppointment(list, row), &item)) ||
        item == nullptr)
        return false;
    auto* appointment = static_cast<IAppointment*>(item);
    BSTR body = nullptr;
    appointment->get_Body(&body);
    const std::u16string_view notes = body != nullptr ? body : u"";
    device::CopyText(notes, text, kNotesLength);
    TrimTrailingBlanks(text);
    if (text[0] == 0) {
        device::CopyText(kNoNotesText, text, kNotesLength);
    } else if (notes.size() >= kCutNotesLength) {
        // Cut notes always end in "...", also where blanks stood at the cut.
        const std::size_t end = std::min<std::size_t>(device::TextLength(text), kEllipsisAt);
        device::CopyText(u"...", text + end, kNotesLength - end);
    }
    StoreConnection.application->SysFreeString(body);
    appointment->Release();
    return true;
}

SIZE MeasureNotes(HWND popup, LPCWSTR text) {
    HDC dc = GetDC(popup);
    HFONT font = MakeFont(kFontHeight, false);
    HGDIOBJ previous = SelectObject(dc, font);
    RECT box = kMeasureRect;
    DrawTextW(dc, text, -1, &box, DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
    SelectObject(dc, previous);
    DeleteObject(font);
    ReleaseDC(popup, dc);
    return {box.right - box.left, box.bottom - box.top};
}

void ShapeWindow(HWND popup, PopupMode mode, int width, int height) {
    HRGN region = CreateRectRgn(0, 0, width, height);
    CutBubbleRegion(popup, mode, region);
    SetWindowRgn(popup, region, TRUE);  // the window owns the region now
}

// Above the row when there is room below the caption, else below it; at
// the bottom of the screen, without a tail, when it would leave the screen.
void PlaceBubble(HWND popup, NotesPopupState& state, int rowTop, int width, int height) {
    HWND text = GetDlgItem(popup, IDC_NOTES_TEXT);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    POINT place = {kMargin, rowTop - height + kRowOverlap};
    ClientToScreen(state.list, &place);
    state.popupMode = BubbleAbove;
    if (place.y < caption + kCaptionMargin) {
        place.y += height;
        state.popupMode = BubbleBelow;
    }
    MoveWindow(popup, place.x, place.y, width, height, TRUE);
    const int textTop = state.popupMode == BubbleAbove ? kMargin : kMargin + kTailHeight;
    MoveWindow(text, kMargin, textTop, width - 2 * kMargin, height - 2 * kTailHeight, TRUE);
    state.bubbleBrush = CreateSolidBrush(kBubbleColor);
    state.outlinePen = CreatePen(PS_SOLID, 1, kOutlineColor);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (place.y + caption + height + kCaptionMargin <= screenHeight) {
        ShapeWindow(popup, state.popupMode, width, height);
        return;
    }
    MoveWindow(popup, place.x, screenHeight - height, width, height, TRUE);
    ShapeWindow(popup, BubbleAtBottom, width, height);
    state.ignoreNextClose = true;
    state.popupMode = BubbleAtBottom;
    MoveWindow(text, kMargin, kBottomTextTop, width - 2 * kMargin, height - kTailHeight, TRUE);
}

// A pen-up or the loss of the focus, once swallowed after a placement at the
// bottom of the screen.
INT_PTR OnCloseEvent(HWND popup, NotesPopupState& state) {
    if (state.ignoreNextClose) {
        state.ignoreNextClose = false;
        return TRUE;
    }
    ReleaseCapture();
    EndDialog(popup, 0);
    SetFocus(state.list);
    return TRUE;
}

INT_PTR OnInitDialog(HWND popup, NotesPopupState& state) {
    SetWindowLongW(popup, DWL_USER, reinterpret_cast<LONG_PTR>(&state));
    SetCapture(popup);
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    SendMessageW(state.list, LVM_GETITEMRECT, static_cast<WPARAM>(state.row),
                 reinterpret_cast<LPARAM>(&bounds));
    WCHAR notes[kNotesLength];
    if (!ReadNotes(state.list, state.row, notes)) return FALSE;
    SetDlgItemTextW(popup, IDC_NOTES_TEXT, notes);
    const SIZE text = MeasureNotes(popup, notes);
    PlaceBubble(popup, state, bounds.top, BubbleWidth(text.cx), text.cy + 2 * kTailHeight);
    return FALSE;
}

// Any tap closes the popup, also one beside it: it keeps the stylus.
INT_PTR OnPenUp(HWND popup, NotesPopupState& state) {
    if (state.penDownSeen) return OnCloseEvent(popup, state);
    // The opening tap's lift is the one a bubble at the bottom swallows.
    state.ignoreNextClose = false;
    return TRUE;
}

INT_PTR OnTextColor(NotesPopupState& state, WPARAM wParam, LPARAM lParam) {
    if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) != IDC_NOTES_TEXT) return FALSE;
    if (state.textFont == nullptr) state.textFont = MakeFont(kFontHeight, false);
    HDC dc = reinterpret_cast<HDC>(wParam);
    SelectObject(dc, state.textFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kOutlineColor);
    return reinterpret_cast<INT_PTR>(state.bubbleBrush);
}

void DrawTail(HDC dc, HBRUSH brush, const POINT (&edge)[3], const RECT& fill) {
    FillRect(dc, &fill, brush);
    Polyline(dc, edge, 3);
}

INT_PTR OnPaint(HWND popup, const NotesPopupState& state) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(popup, &paint);
    RECT client{};
    GetClientRect(popup, &client);
    const int r = client.right;
    const int b = client.bottom;
    HGDIOBJ previousPen = SelectObject(dc, state.outlinePen);
    HGDIOBJ previousBrush = SelectObject(dc, state.bubbleBrush);
    FillRect(dc, &client, state.bubbleBrush);
    const int tailRight = kTailLeft + kTailHeight + 1;
    if (state.popupMode == BubbleAbove) {
        DrawBubbleOutline(dc, 0, 0, r, b - kTailHeight - 1);
        DrawTail(dc, state.bubbleBrush,
                 {{kTailLeft, b - 11}, {kTailLeft, b - 1}, {tailRight, b - 12}},
                 {kTailLeft, b - 12, tailRight, b});
    } else if (state.popupMode == BubbleBelow) {
        DrawBubbleOutline(dc, 0, kTailHeight, r, b - 1);
        DrawTail(dc, state.bubbleBrush, {{kTailLeft, 10}, {kTailLeft, 0}, {tailRight, 11}},
                 {kTailLeft, 0, tailRight, 12});
    } else {
        DrawBubbleOutline(dc, 0, 0, r, b - 1);
    }
    SelectObject(dc, previousPen);
    SelectObject(dc, previousBrush);
    EndPaint(popup, &paint);
    return TRUE;
}

INT_PTR OnDestroy(NotesPopupState& state) {
    for (HGDIOBJ object :
         {static_cast<HGDIOBJ>(state.textFont), static_cast<HGDIOBJ>(state.outlinePen),
          static_cast<HGDIOBJ>(state.bubbleBrush)})
        if (object != nullptr) DeleteObject(object);
    state.textFont = nullptr;
    state.outlinePen = nullptr;
    state.bubbleBrush = nullptr;
    return FALSE;
}

}  // namespace

void OpenNotesPopup(HWND list, int row) {
    NotesPopupState state;
    state.list = list;
    state.row = row;
    DialogBoxParamW(AppState.instance, MAKEINTRESOURCE(IDD_NOTES_POPUP), list, NotesPopupProc,
                    reinterpret_cast<LPARAM>(&state));
}

INT_PTR CALLBACK NotesPopupProc(HWND popup, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG)
        return OnInitDialog(popup, *reinterpret_cast<NotesPopupState*>(lParam));
    NotesPopupState* state = StateOf(popup);
    if (state == nullptr) return FALSE;  // before WM_INITDIALOG
    switch (message) {
        case WM_CTLCOLORSTATIC:
            return OnTextColor(*state, wParam, lParam);
        case WM_PAINT:
            return OnPaint(popup, *state);
        case WM_LBUTTONDOWN:
            state->penDownSeen = true;
            return TRUE;
        case WM_LBUTTONUP:
            return OnPenUp(popup, *state);
        case WM_KILLFOCUS:
            return OnCloseEvent(popup, *state);
        case WM_DESTROY:
            return OnDestroy(*state);
        default:
            return FALSE;
    }
}

// A text of 60 gives 85, one of 120 gives 135, and the full measuring width of 200 gives 215.
int BubbleWidth(int textWidth) {
    if (textWidth < kNarrowText) return kNarrowBubble;
    if (textWidth < kWideText) return textWidth + kBubblePadding;
    return kWideText;
}

// Writes a terminator over each blank from the end until another character, a tab included, stops
// it. The test `end > 1` spares the first character and also skips the loop for an empty text.
void TrimTrailingBlanks(LPWSTR text) {
    for (std::size_t end = device::TextLength(text); end > 1; --end) {
        const WCHAR last = text[end - 1];
        if (last != u' ' && last != u'\n' && last != u'\r') return;
        text[end - 1] = 0;
    }
}
