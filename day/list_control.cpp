/*
 * Packs arguments into the list view's structures and sends them as messages. It keeps no state of
 * its own: the control holds the columns, rows and item data. A row starts with its column 0,
 * because that call inserts it and the later columns only fill it. Striking a cell builds on the
 * readers: text and rectangle come from the control, and the text's place is worked out again from
 * its measured width and the column's alignment.
 */
#include "day/list_control.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/controls/list_view.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window.h"

namespace {

constexpr int kStrikeReadLength = 300;  // characters of a cell read to measure it

// The text's box in a cell as the list lays it out: inside the padding, and
// within the list's client area.
RECT TextBoxOf(HWND list, RECT cell) {
    // A column can reach past the list's right edge, so the box is cut there.
    RECT client{};
    GetClientRect(list, &client);
    cell.left += device::kListCellPadding;
    cell.right = std::min(cell.right - device::kListCellPadding, client.right);
    return cell;
}

// The mask drops the other format bits, so callers can compare the result directly. A failed query
// leaves the zeroed format, which reads as LVCFMT_LEFT.
int ColumnAlignment(HWND list, int column) {
    LVCOLUMNW shape{};
    shape.mask = LVCF_FMT;
    SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&shape));
    return shape.fmt & LVCFMT_JUSTIFYMASK;
}

}  // namespace

void InsertListColumn(HWND list, int format, int column, LPCWSTR title) {
    LVCOLUMNW entry{};
    entry.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    entry.fmt = format;
    entry.cx = kInitialColumnWidth;
    entry.pszText = const_cast<LPWSTR>(title);
    entry.iSubItem = column;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&entry));
}

void SetListColumnFormat(HWND list, int column, int format) {
    LVCOLUMNW entry{};
    entry.mask = LVCF_FMT;
    entry.fmt = format;
    SendMessageW(list, LVM_SETCOLUMNW, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&entry));
}

void SetListCell(HWND list, int row, int column, LPCWSTR text, LPARAM itemData) {
    LVITEMW item{};
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = const_cast<LPWSTR>(text);
    // Calling this twice for column 0 adds a second row and pushes the first down. Item data
    // belongs to the whole row, so it is ignored for other columns.
    if (column == 0) {
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.lParam = itemData;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return;
    }
    item.mask = LVIF_TEXT;
    SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void SetListColors(HWND list, COLORREF color) {
    SendMessageW(list, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(color));
    SendMessageW(list, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color));
}

void SetListRedraw(HWND list, BOOL on) { SendMessageW(list, WM_SETREDRAW, on, 0); }

LONG GetRowAppointment(HWND list, int row) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    // A row whose item data is 0 looks the same as a missing row.
    if (!SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return 0;
    return static_cast<LONG>(item.lParam);
}

int AddTwoColumnRow(HWND list, int row, LPCWSTR text0, LPCWSTR text1, LPARAM itemData) {
    SetListCell(list, row, 0, text0, itemData);
    SetListCell(list, row, 1, text1, 0);
    return row;
}

int ListRowCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

int ListColumnWidth(HWND list, int column) {
    return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

void SetListColumnWidth(HWND list, int column, int width) {
    SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), width);
}

void GetListCell(HWND list, int row, int column, LPWSTR text, int capacity) {
    // Emptied first, so a failed read gives an empty text; `capacity` must be at least 1.
    text[0] = 0;
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = capacity;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

bool GetListCellRect(HWND list, int row, int column, RECT& cell) {
    cell = {};
    // The message takes its input through the rectangle: the column in `top`, the wanted part in
    // `left`. After a failure it holds no usable position.
    cell.top = column;
    cell.left = LVIR_LABEL;
    return SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(&cell)) != 0;
}

void StrikeListCell(HWND list, HDC dc, int row, int column) {
    WCHAR text[kStrikeReadLength];
    GetListCell(list, row, column, text, kStrikeReadLength);
    const int length = static_cast<int>(device::TextLength(text));
    RECT cell{};
    SIZE size{};
    if (length == 0 || !GetListCellRect(list, row, column, cell) ||
        !GetTextExtentPoint32W(dc, text, length, &size))
        return;
    const RECT box = TextBoxOf(list, cell);
    // A column narrower than its padding, or beyond the right edge, leaves nothing to strike.
    if (box.right <= box.left) return;
    int left = box.left;
    const int alignment = ColumnAlignment(list, column);
    // In a box from 10 to 110, a text 40 wide is struck from 70 to 110 when right-aligned, 40 to
    // 80 when centred and 10 to 50 otherwise. One 130 wide, right-aligned, would start at -20; the
    // clamps below make it 10 to 110.
    if (alignment == LVCFMT_RIGHT) left = box.right - size.cx;
    if (alignment == LVCFMT_CENTER) left = box.left + (box.right - box.left - size.cx) / 2;
    left = std::max(left, static_cast<int>(box.left));
    const int right = std::min(left + static_cast<int>(size.cx), static_cast<int>(box.right));
    // The text is centred in the row: the line goes through its middle.
    const int y = box.top + (box.bottom - box.top) / 2;
    const POINT line[] = {{left, y}, {right, y}};
    HPEN pen = CreatePen(PS_SOLID, 1, GetTextColor(dc));
    HGDIOBJ previous = SelectObject(dc, pen);
    Polyline(dc, line, 2);
    // The DC belongs to the caller: its own pen goes back first, as a pen still selected must not
    // be deleted.
    SelectObject(dc, previous);
    DeleteObject(pen);
}
