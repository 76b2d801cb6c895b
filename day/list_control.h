// Thin wrappers over the list view's messages, shared by the daily view, the
// day preview and the Category page.
#pragma once

#include "platform/base/types.h"

constexpr int kInitialColumnWidth = 75;

// Inserts a column of that title and alignment (LVCFMT_*), 75 pixels wide.
void InsertListColumn(HWND list, int format, int column, LPCWSTR title);
// Sets a column's alignment; the first column takes none at insertion.
void SetListColumnFormat(HWND list, int column, int format);
// Column 0 inserts a new row at `row` with the text and the item data; any
// other column sets the text of that cell of the existing row.
void SetListCell(HWND list, int row, int column, LPCWSTR text, LPARAM itemData);
// Both the background behind the rows' texts and the list's own.
void SetListColors(HWND list, COLORREF color);
void SetListRedraw(HWND list, BOOL on);
// The row's item data; 0 when there is no such row.
LONG GetRowAppointment(HWND list, int row);
// Column 0 (with the item data) and column 1 of a new row; answers the row.
int AddTwoColumnRow(HWND list, int row, LPCWSTR text0, LPCWSTR text1, LPARAM itemData);

// Helpers of the day list's passes.
int ListRowCount(HWND list);
int ListColumnWidth(HWND list, int column);
void SetListColumnWidth(HWND list, int column, int width);
// Reads a cell's text into `text`, which holds `capacity` characters.
void GetListCell(HWND list, int row, int column, LPWSTR text, int capacity);
// The cell's rectangle in the list's client area; false when there is no
// such cell.
bool GetListCellRect(HWND list, int row, int column, RECT& cell);

// Draws a line through the text of a cell that the list has painted, in the
// colour it wrote the text with (the DC's text colour and font), as a
// cancelled appointment is shown. An empty cell gets none.
void StrikeListCell(HWND list, HDC dc, int row, int column);
