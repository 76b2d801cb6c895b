#include "day/list_control.h"

#include "platform/controls/list_view.h"
#include "platform/window/window.h"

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
    if (!SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return 0;
    return static_cast<LONG>(item.lParam);
}

int AddTwoColumnRow(HWND list, int row, LPCWSTR text0, LPCWSTR text1) {
    SetListCell(list, row, 0, text0, 0);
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
    text[0] = 0;
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = capacity;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}
