/*
 * Shows a modal balloon popup for choosing the icon of one slot. IconPicker fills the file-wide
 * state and blocks on the dialog; a press writes the chosen icon straight into
 * Settings.displayicon, the following release closes the popup, and IconPicker puts the old icon
 * back unless the dialog ended with IDOK. The window region, the outline, the grid and the hit
 * test are computed separately from the same constants, so a change of geometry has to be carried
 * through all of them. The brush and pens live from WM_INITDIALOG to WM_DESTROY.
 */
#include "options/icon_picker.h"

#include "core/app_state.h"
#include "core/drawing.h"
#include "core/settings.h"
#include "resources/options_resources.h"

namespace {

constexpr int kPointerWidth = 25;  // the strip beside the balloon body that holds the pointer
constexpr int kRowPitch = 23;      // slot rows on the Icons page
constexpr int kCellPitch = 20;
constexpr int kCellSize = 18;
constexpr int kGridLeft = 29;
constexpr int kGridTop = 4;
constexpr int kButtonRowBottom = 185;  // releases below it belong to the scroll buttons
// Where the popup sits on the page: its pointer over the slot's icon box.
constexpr POINT kPopupOnPage = {95, 18};
constexpr POINT kScrollUpAt = {42, 187};
constexpr POINT kScrollDownAt = {76, 187};
constexpr SIZE kScrollButton = {21, 14};
constexpr COLORREF kBalloonColor = RGB(255, 255, 140);
constexpr COLORREF kCellFrameColor = RGB(128, 128, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The open popup.
struct IconPickerState {
    int slot;
    int column;
    int row;
    int scroll;
    // Set when the popup opens, on a press on a cell without an icon, and on a scroll while the
    // stylus is down. OnPenUp clears it, so it swallows a single release.
    int ignoreRelease;  // the next stylus release is not a choice
    HBRUSH background;
    HPEN thinPen;
    HPEN thickPen;
};
IconPickerState iconPicker;

int IconGridRowCount() {
    // Rounds up so that a partly filled last row counts: 41 icons give (41 + 3) / 4 = 11 rows.
    return (Settings.availableIconCount + kIconGridColumns - 1) / kIconGridColumns;
}

// The white box in the pointer that shows the slot's current icon.
RECT CurrentIconBox() {
    // For row 2 the top is 23 * 2 + 8 = 54, two pixels below the pointer's upper line at 52. The
    // left is 2 in column 0 and 115 in column 1.
    const int top = kRowPitch * iconPicker.row + 8;
    const int left = iconPicker.column == 0 ? 2 : kIconPickerWidth - 23;
    return {left, top, left + 19, top + 19};
}

void RemoveRect(HRGN region, int left, int top, int right, int bottom) {
    HRGN part = CreateRectRgn(left, top, right, bottom);
    // CombineRgn may write to one of its sources and keeps no hold on the other, so the part can
    // be deleted straight away.
    CombineRgn(region, region, part, RGN_DIFF);
    DeleteObject(part);
}

// The five rows cut from each corner of the balloon body, widest first.
void RoundBodyCorners(HRGN region) {
    // Each entry is the width of a strip one pixel high. The first cuts 6 pixels, x 25 to 30 on
    // the left and 107 to 112 on the right, from both the top row 0 and the bottom row 204.
    constexpr int kCutWidths[] = {6, 4, 3, 2, 2};
    const int bodyLeft = kPointerWidth;
    const int bodyRight = kIconPickerWidth - kPointerWidth;
    for (int row = 0; row < 5; ++row) {
        const int width = kCutWidths[row];
        const int bottomRow = kIconPickerHeight - 1 - row;
        RemoveRect(region, bodyLeft, row, bodyLeft + width, row + 1);
        RemoveRect(region, bodyRight - width, row, bodyRight, row + 1);
        RemoveRect(region, bodyLeft, bottomRow, bodyLeft + width, bottomRow + 1);
        RemoveRect(region, bodyRight - width, bottomRow, bodyRight, bottomRow + 1);
    }
}

void PlaceScrollButtons(HWND dialog) {
    MoveWindow(GetDlgItem(dialog, IDC_SCROLL_UP), kScrollUpAt.x, kScrollUpAt.y, kScrollButton.cx,
               kScrollButton.cy, FALSE);
    MoveWindow(GetDlgItem(dialog, IDC_SCROLL_DOWN), kScrollDownAt.x, kScrollDownAt.y,
               kScrollButton.cx, kScrollButton.cy, FALSE);
}

INT_PTR OnInitDialog(HWND dialog) {
    iconPicker.background = CreateSolidBrush(kBalloonColor);
    iconPicker.thinPen = CreatePen(PS_SOLID, 1, kBlack);
    iconPicker.thickPen = CreatePen(PS_SOLID, 2, kBlack);
    POINT origin = kPopupOnPage;
    // The popup is placed in screen coordinates, while kPopupOnPage is measured from the client
    // area of the Icons page.
    ClientToScreen(GetParent(dialog), &origin);
    MoveWindow(dialog, origin.x, origin.y, kIconPickerWidth, kIconPickerHeight, FALSE);
    PlaceScrollButtons(dialog);
    // The system owns the region after this call, so it must not be deleted or used again here.
    SetWindowRgn(dialog, CreateBalloonRegion(iconPicker.column, iconPicker.row), TRUE);
    // FALSE tells the dialog manager not to set the default keyboard focus.
    return FALSE;
}

void DrawBalloonOutline(HDC dc) {
    const int w = kIconPickerWidth;
    const int h = kIconPickerHeight;
    const int pointerTop = kRowPitch * iconPicker.row + 6;
    // One less than the bottom in CreateBalloonRegion, whose edge is exclusive: for row 2 this
    // line is at y 75 and the region ends before 76. A line any lower would be clipped away.
    const int pointerBottom = kRowPitch * iconPicker.row + 29;
    // The edge with the pointer is open where the pointer joins the body.
    const int pointerEdge = iconPicker.column == 0 ? 26 : w - 26;
    const int plainEdge = iconPicker.column == 0 ? w - 26 : 26;
    HGDIOBJ previous = SelectObject(dc, iconPicker.thickPen);
    DrawRoundCorners(dc, 26, 0, w - 26, h - 2);
    DrawLine(dc, 30, 1, 106, 1);
    DrawLine(dc, 30, h - 1, 106, h - 1);
    // This line and the next leave a gap between pointerTop + 1 and pointerBottom, so that the
    // pointer opens into the body. The opposite edge is drawn in one piece.
    DrawLine(dc, pointerEdge, 5, pointerEdge, pointerTop + 1);
    DrawLine(dc, pointerEdge, pointerBottom, pointerEdge, h - 5);
    DrawLine(dc, plainEdge, 5, plainEdge, h - 5);
    SelectObject(dc, iconPicker.thinPen);
    const int outer = iconPicker.column == 0 ? 0 : w - 1;
    const int inner = iconPicker.column == 0 ? 25 : w - 27;
    DrawLine(dc, outer, pointerTop, inner, pointerTop);
    DrawLine(dc, outer, pointerBottom, inner, pointerBottom);
    DrawLine(dc, outer, pointerTop, outer, pointerBottom + 1);
    // Putting the first pen back leaves neither of the popup's pens selected, which they must not
    // be when DeleteDrawingObjects deletes them.
    SelectObject(dc, previous);
}

void DrawIconGrid(HDC dc) {
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    for (int g = 0; g < kIconGridRows; ++g) {
        for (int c = 0; c < kIconGridColumns; ++c) {
            // Scrolled by 2 rows, the cell in row 1 and column 3 shows icon 4 * 3 + 3 = 15.
            // IconCellAt uses the same formula, so a tap picks the icon that is drawn there.
            const int icon = kIconGridColumns * (iconPicker.scroll + g) + c;
            // Cells past the last icon are left as plain balloon background.
            if (icon >= Settings.availableIconCount) continue;
            const int x = kGridLeft + kCellPitch * c;
            const int y = kGridTop + kCellPitch * g;
            const RECT cell = {x, y, x + kCellSize, y + kCellSize};
            FillRect(dc, &cell, white);
            DrawBox(dc, x, y, kCellSize, kCellSize, kCellFrameColor);
            DrawIcon(dc, icon, x + 5, y + 5);
        }
    }
}

void DrawCurrentIcon(HDC dc) {
    const RECT box = CurrentIconBox();
    FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawBox(dc, box.left, box.top, 19, 19, kBlack);
    // Reads the live setting, so a newly tapped icon appears here as soon as the box is repainted.
    DrawIcon(dc, Settings.displayicon[iconPicker.slot], box.left + 5, box.top + 6);
}

INT_PTR OnPaint(HWND dialog) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    RECT client;
    GetClientRect(dialog, &client);
    // Must come first and cover the whole client area: WM_ERASEBKGND paints nothing, and this fill
    // is also what removes the cells of the previous scroll position.
    FillRect(dc, &client, iconPicker.background);
    DrawBalloonOutline(dc);
    DrawIconGrid(dc);
    DrawCurrentIcon(dc);
    EndPaint(dialog, &paint);
    return TRUE;
}

INT_PTR OnPenDown(HWND dialog, int x, int y) {
    // These limits are the extent of the grid: x from 29 + 1 to 29 + 4 * 20 - 1 = 108, y from 4 +
    // 1 to 4 + 9 * 20 - 1 = 183.
    if (x < 30 || x > 108 || y < 5 || y > 183) return TRUE;
    const int icon = IconCellAt(x, y, iconPicker.scroll);
    if (icon == kNoIconCell) return TRUE;
    if (icon >= Settings.availableIconCount) {
        // Keeps the popup open after a tap on an empty cell, as the release would otherwise close
        // it.
        iconPicker.ignoreRelease = 1;
        return TRUE;
    }
    // Written before the choice is final; IconPicker holds the earlier value and restores it on a
    // cancel.
    Settings.displayicon[iconPicker.slot] = icon;
    const RECT box = CurrentIconBox();
    InvalidateRect(dialog, &box, FALSE);
    return TRUE;
}

INT_PTR OnPenUp(HWND dialog, int y) {
    if (iconPicker.ignoreRelease == 1) {
        iconPicker.ignoreRelease = 0;
        return TRUE;
    }
    // Closing waits for the release, so the chosen icon can be seen in the pointer while the
    // stylus is still down. Releases lower than this are left to the scroll buttons.
    if (y <= kButtonRowBottom) EndDialog(dialog, IDOK);
    return TRUE;
}

void ShowControl(HWND dialog, int id, bool shown) {
    ShowWindow(GetDlgItem(dialog, id), shown ? SW_SHOW : SW_HIDE);
}

// Only the sign of `step` counts; the grid moves by one row either way.
void ScrollGrid(HWND dialog, int step) {
    // A release still to come belongs to the button, not to the grid.
    if ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0) iconPicker.ignoreRelease = 1;
    const int rows = IconGridRowCount();
    if (step < 0) {
        iconPicker.scroll = iconPicker.scroll > 0 ? iconPicker.scroll - 1 : 0;
        ShowControl(dialog, IDC_SCROLL_UP, iconPicker.scroll != 0);
        // After a step up there are rows below the view whenever the icons need more than the nine
        // visible rows.
        ShowControl(dialog, IDC_SCROLL_DOWN, rows >= kIconGridRows + 1);
    } else {
        iconPicker.scroll += 1;
        // Hiding the button at the last position is what ends the scrolling, as the step itself
        // has no upper limit. With 11 rows it stays at scroll 1 and goes at scroll 2, when rows 2
        // to 10 are in view.
        ShowControl(dialog, IDC_SCROLL_DOWN, iconPicker.scroll < rows - kIconGridRows);
        ShowControl(dialog, IDC_SCROLL_UP, true);
    }
    // Covers x 29 to 128 and y 4 to 203, which takes in all the cells, so those that become empty
    // are repainted too.
    const RECT grid = {kGridLeft, kGridTop, kGridLeft + 100, kGridTop + 200};
    InvalidateRect(dialog, &grid, FALSE);
}

INT_PTR OnCommand(HWND dialog, WORD command) {
    if (command == IDC_SCROLL_UP || command == IDC_SCROLL_DOWN) {
        ScrollGrid(dialog, command == IDC_SCROLL_UP ? -1 : 1);
        return TRUE;
    }
    if (command != IDOK && command != IDCANCEL) return FALSE;
    EndDialog(dialog, command);
    return TRUE;
}

void DeleteDrawingObjects() {
    DeleteObject(iconPicker.background);
    DeleteObject(iconPicker.thinPen);
    DeleteObject(iconPicker.thickPen);
    iconPicker.background = nullptr;
    iconPicker.thinPen = iconPicker.thickPen = nullptr;
}

}  // namespace

int SlotNumber(int slotPage, int column, int row) {
    // Page 2, column 1, row 3 is slot 16 + 8 + 3 = 27. Pages 1 to 3 give the slots 0 to 47, column
    // by column.
    return kSlotsPerPage * (slotPage - 1) + kSlotRows * column + row;
}

int IconCellAt(int x, int y, int scroll) {
    for (int g = 0; g < kIconGridRows; ++g) {
        const int top = kGridTop + kCellPitch * g;
        // The comparisons are strict, so the first pixel line of each cell belongs to none. With
        // scroll 2, the point (60, 30) lies in row 1 and column 1 and gives 4 * 3 + 1 = 13.
        if (y <= top || y >= top + kCellPitch) continue;
        for (int c = 0; c < kIconGridColumns; ++c) {
            const int left = kGridLeft + kCellPitch * c;
            if (x > left && x < left + kCellPitch) return kIconGridColumns * (scroll + g) + c;
        }
    }
    return kNoIconCell;
}

HRGN CreateBalloonRegion(int column, int row) {
    const int w = kIconPickerWidth;
    const int h = kIconPickerHeight;
    const int pointerTop = kRowPitch * row + 6;
    const int pointerBottom = kRowPitch * row + 30;
    // Starts as the full rectangle and is cut down: the whole side strip without the pointer, the
    // parts of the other strip above and below it, then the corners. The caller owns the result.
    HRGN region = CreateRectRgn(0, 0, w, h);
    const int plainLeft = column == 0 ? w - kPointerWidth : 0;
    const int pointerLeft = column == 0 ? 0 : w - kPointerWidth;
    RemoveRect(region, plainLeft, 0, plainLeft + kPointerWidth, h);
    RemoveRect(region, pointerLeft, 0, pointerLeft + kPointerWidth, pointerTop);
    RemoveRect(region, pointerLeft, pointerBottom, pointerLeft + kPointerWidth, h);
    RoundBodyCorners(region);
    return region;
}

void DrawRoundCorners(HDC dc, int left, int top, int right, int bottom) {
    // Each corner runs from one straight edge to the next. `right` is exclusive, with the last
    // points at right - 1, while `bottom` is itself drawn on.
    const POINT corners[4][6] = {
        {{left + 5, top},
         {left + 4, top + 1},
         {left + 3, top + 1},
         {left + 1, top + 3},
         {left + 1, top + 4},
         {left, top + 5}},
        {{left, bottom - 5},
         {left + 1, bottom - 4},
         {left + 1, bottom - 3},
         {left + 3, bottom - 1},
         {left + 4, bottom - 1},
         {left + 5, bottom}},
        {{right - 6, bottom},
         {right - 5, bottom - 1},
         {right - 4, bottom - 1},
         {right - 2, bottom - 3},
         {right - 2, bottom - 4},
         {right - 1, bottom - 5}},
        {{right - 1, top + 5},
         {right - 2, top + 4},
         {right - 2, top + 3},
         {right - 4, top + 1},
         {right - 5, top + 1},
         {right - 6, top}},
    };
    for (const auto& corner : corners) Polyline(dc, corner, 6);
}

void DrawLine(HDC dc, int x1, int y1, int x2, int y2) {
    const POINT line[2] = {{x1, y1}, {x2, y2}};
    Polyline(dc, line, 2);
}

bool IconPicker(HWND owner, int slotPage, int column, int row) {
    // Clears the scroll position and flags left by the previous popup, so it has to come before
    // the fields are set.
    iconPicker = {};
    iconPicker.slot = SlotNumber(slotPage, column, row);
    iconPicker.column = column;
    iconPicker.row = row;
    iconPicker.ignoreRelease = 1;  // the release of the tap that opened the popup
    const LONG before = Settings.displayicon[iconPicker.slot];
    const bool picked = DialogBoxParamW(AppState.instance, MAKEINTRESOURCE(IDD_ICON_PICKER), owner,
                                        IconPickerProc, 0) == IDOK;
    // This also covers a dialog that could not be created, since DialogBoxParamW then answers -1
    // and not IDOK.
    if (!picked) Settings.displayicon[iconPicker.slot] = before;
    return picked;
}

INT_PTR CALLBACK IconPickerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case WM_PAINT:
            return OnPaint(dialog);
        case WM_ERASEBKGND:
            // Reports the background as erased to avoid flicker, because OnPaint fills all of it
            // anyway.
            return TRUE;
        case WM_LBUTTONDOWN:
            return OnPenDown(dialog, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        case WM_LBUTTONUP:
            return OnPenUp(dialog, GET_Y_LPARAM(lParam));
        case WM_COMMAND:
            return OnCommand(dialog, LOWORD(wParam));
        case WM_ACTIVATE:
            // Losing activation to another window cancels the popup.
            if (LOWORD(wParam) == WA_INACTIVE) EndDialog(dialog, IDCANCEL);
            return FALSE;
        case WM_DESTROY:
            DeleteDrawingObjects();
            return TRUE;
        default:
            return FALSE;
    }
}
