#include "day/notes_popup.h"

#include <algorithm>
#include <string_view>

#include "core/app_state.h"
#include "core/drawing.h"
#include "core/store_connection.h"
#include "day/daily_view.h"
#include "day/list_control.h"
#include "platform/base/text.h"
#include "platform/controls/list_view.h"
#include "platform/gdi/gdi.h"
#include "platform/pim/pim.h"
#include "resources/day_resources.h"

NotesPopupStateRecord NotesPopupState;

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

// The notes of the row's appointment into `text`; false when the store does
// not give the appointment.
bool ReadNotes(HWND list, int row, WCHAR (&text)[kNotesLength]) {
    if (StoreConnection.isOpen != 1) return false;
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
    HFONT font = MakeFont(kFontHeight, 0);
    HGDIOBJ previous = SelectObject(dc, font);
    RECT box = kMeasureRect;
    DrawTextW(dc, text, -1, &box, DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
    SelectObject(dc, previous);
    DeleteObject(font);
    ReleaseDC(popup, dc);
    return {box.right - box.left, box.bottom - box.top};
}

void ShapeWindow(HWND popup, LONG mode, int width, int height) {
    HRGN region = CreateRectRgn(0, 0, width, height);
    CutBubbleRegion(popup, mode, region);
    SetWindowRgn(popup, region, TRUE);  // the window owns the region now
}

// Above the row when there is room below the caption, else below it; at
// the bottom of the screen, without a tail, when it would leave the screen.
void PlaceBubble(HWND popup, HWND list, int rowTop, int width, int height) {
    HWND text = GetDlgItem(popup, IDC_NOTES_TEXT);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    POINT place = {kMargin, rowTop - height + kRowOverlap};
    ClientToScreen(list, &place);
    NotesPopupState.popupMode = BubbleAbove;
    if (place.y < caption + kCaptionMargin) {
        place.y += height;
        NotesPopupState.popupMode = BubbleBelow;
    }
    MoveWindow(popup, place.x, place.y, width, height, TRUE);
    const int textTop = NotesPopupState.popupMode == BubbleAbove ? kMargin : kMargin + kTailHeight;
    MoveWindow(text, kMargin, textTop, width - 2 * kMargin, height - 2 * kTailHeight, TRUE);
    NotesPopupState.bubbleBrush = CreateSolidBrush(kBubbleColor);
    NotesPopupState.outlinePen = CreatePen(PS_SOLID, 1, kOutlineColor);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (place.y + caption + height + kCaptionMargin <= screenHeight) {
        ShapeWindow(popup, NotesPopupState.popupMode, width, height);
        return;
    }
    MoveWindow(popup, place.x, screenHeight - height, width, height, TRUE);
    ShapeWindow(popup, BubbleAtBottom, width, height);
    NotesPopupState.ignoreNextClose = 1;
    NotesPopupState.popupMode = BubbleAtBottom;
    MoveWindow(text, kMargin, kBottomTextTop, width - 2 * kMargin, height - kTailHeight, TRUE);
}

// Whether the stylus went down since the popup opened: the lift of the tap
// that opened it closes nothing.
bool penDownSeen = false;

// A pen-up or the loss of the focus, once swallowed after a placement at the
// bottom of the screen.
INT_PTR OnCloseEvent(HWND popup) {
    if (NotesPopupState.ignoreNextClose == 1) {
        NotesPopupState.ignoreNextClose = 0;
        return TRUE;
    }
    ReleaseCapture();
    EndDialog(popup, 0);
    SetFocus(DayViewState.listControl);
    return TRUE;
}

INT_PTR OnInitDialog(HWND popup, LPARAM lParam) {
    HWND list = DayViewState.listControl;
    const int row = static_cast<int>(lParam);
    penDownSeen = false;
    SetCapture(popup);
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&bounds));
    WCHAR notes[kNotesLength];
    if (!ReadNotes(list, row, notes)) return FALSE;
    SetDlgItemTextW(popup, IDC_NOTES_TEXT, notes);
    const SIZE text = MeasureNotes(popup, notes);
    PlaceBubble(popup, list, bounds.top, BubbleWidth(text.cx), text.cy + 2 * kTailHeight);
    return FALSE;
}

// Any tap closes the popup, also one beside it: it keeps the stylus.
INT_PTR OnPenUp(HWND popup) {
    if (penDownSeen) return OnCloseEvent(popup);
    // The opening tap's lift is the one a bubble at the bottom swallows.
    NotesPopupState.ignoreNextClose = 0;
    return TRUE;
}

INT_PTR OnTextColor(WPARAM wParam, LPARAM lParam) {
    if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) != IDC_NOTES_TEXT) return FALSE;
    if (NotesPopupState.textFont == nullptr) NotesPopupState.textFont = MakeFont(kFontHeight, 0);
    HDC dc = reinterpret_cast<HDC>(wParam);
    SelectObject(dc, NotesPopupState.textFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kOutlineColor);
    return reinterpret_cast<INT_PTR>(NotesPopupState.bubbleBrush);
}

void DrawTail(HDC dc, const POINT (&edge)[3], const RECT& fill) {
    FillRect(dc, &fill, NotesPopupState.bubbleBrush);
    Polyline(dc, edge, 3);
}

INT_PTR OnPaint(HWND popup) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(popup, &paint);
    RECT client{};
    GetClientRect(popup, &client);
    const int r = client.right;
    const int b = client.bottom;
    HGDIOBJ previousPen = SelectObject(dc, NotesPopupState.outlinePen);
    HGDIOBJ previousBrush = SelectObject(dc, NotesPopupState.bubbleBrush);
    FillRect(dc, &client, NotesPopupState.bubbleBrush);
    const int tailRight = kTailLeft + kTailHeight + 1;
    if (NotesPopupState.popupMode == BubbleAbove) {
        DrawBubbleOutline(dc, 0, 0, r, b - kTailHeight - 1);
        DrawTail(dc, {{kTailLeft, b - 11}, {kTailLeft, b - 1}, {tailRight, b - 12}},
                 {kTailLeft, b - 12, tailRight, b});
    } else if (NotesPopupState.popupMode == BubbleBelow) {
        DrawBubbleOutline(dc, 0, kTailHeight, r, b - 1);
        DrawTail(dc, {{kTailLeft, 10}, {kTailLeft, 0}, {tailRight, 11}},
                 {kTailLeft, 0, tailRight, 12});
    } else {
        DrawBubbleOutline(dc, 0, 0, r, b - 1);
    }
    SelectObject(dc, previousPen);
    SelectObject(dc, previousBrush);
    EndPaint(popup, &paint);
    return TRUE;
}

INT_PTR OnDestroy() {
    for (HGDIOBJ* object : {reinterpret_cast<HGDIOBJ*>(&NotesPopupState.textFont),
                            reinterpret_cast<HGDIOBJ*>(&NotesPopupState.outlinePen),
                            reinterpret_cast<HGDIOBJ*>(&NotesPopupState.bubbleBrush)}) {
        if (*object != nullptr) DeleteObject(*object);
        *object = nullptr;
    }
    return FALSE;
}

}  // namespace

void OpenNotesPopup(HWND list, int row) {
    DialogBoxParamW(AppState.instance, MAKEINTRESOURCE(IDD_NOTES_POPUP), list, NotesPopupProc, row);
}

INT_PTR CALLBACK NotesPopupProc(HWND popup, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(popup, lParam);
        case WM_CTLCOLORSTATIC:
            return OnTextColor(wParam, lParam);
        case WM_PAINT:
            return OnPaint(popup);
        case WM_LBUTTONDOWN:
            penDownSeen = true;
            return TRUE;
        case WM_LBUTTONUP:
            return OnPenUp(popup);
        case WM_KILLFOCUS:
            return OnCloseEvent(popup);
        case WM_DESTROY:
            return OnDestroy();
        default:
            return FALSE;
    }
}

int BubbleWidth(int textWidth) {
    if (textWidth < kNarrowText) return kNarrowBubble;
    if (textWidth < kWideText) return textWidth + kBubblePadding;
    return kWideText;
}

void TrimTrailingBlanks(LPWSTR text) {
    for (std::size_t end = device::TextLength(text); end > 1; --end) {
        const WCHAR last = text[end - 1];
        if (last != u' ' && last != u'\n' && last != u'\r') return;
        text[end - 1] = 0;
    }
}
