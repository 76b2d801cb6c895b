// The list view's contents and settings, apart from any window: its
// columns, its rows with their texts, item data and states, its colours and
// its scroll position. The window procedure (list_view.cpp) turns the
// platform's messages into these calls; painting (list_view_paint.cpp) and
// geometry (list_view_layout.h) read them.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/control_paint.h"
#include "platform/controls/list_view.h"

namespace device {

struct ListColumn {
    std::u16string title;
    int format = LVCFMT_LEFT;
    int width = 0;
};

struct ListRow {
    std::vector<std::u16string> texts;  // by column; missing ones are empty
    LPARAM data = 0;
    UINT state = 0;  // LVIS_*
};

class ListModel {
public:
    // Columns.
    int InsertColumn(int index, const LVCOLUMNW& column);
    bool SetColumn(int index, const LVCOLUMNW& column);
    bool GetColumn(int index, LVCOLUMNW& column) const;
    bool DeleteColumn(int index);
    bool SetColumnWidth(int index, int width);
    int columnCount() const { return static_cast<int>(columns_.size()); }
    const ListColumn& column(int index) const { return columns_[index]; }
    int totalWidth() const;

    // Rows.
    int InsertRow(const LVITEMW& item);
    bool SetItem(const LVITEMW& item);
    bool GetItem(LVITEMW& item) const;
    // Copies the cell's text into the buffer; the characters copied.
    int CopyText(int row, int column, LPWSTR buffer, int size) const;
    bool DeleteRow(int row);
    void DeleteAllRows();
    int rowCount() const { return static_cast<int>(rows_.size()); }
    bool HasRow(int row) const { return row >= 0 && row < rowCount(); }
    const std::u16string& Text(int row, int column) const;
    LPARAM Data(int row) const { return rows_[row].data; }

    // States. `row` -1 sets them on every row. Selecting with single
    // selection, or focusing, takes the state from every other row.
    bool SetState(int row, UINT state, UINT mask);
    UINT State(int row, UINT mask) const;
    int NextRow(int after, UINT flags) const;
    // Selects and focuses the row alone; -1 only clears the selection.
    void SelectOnly(int row);

    bool singleSelection = false;

private:
    void ApplyState(int row, UINT state, UINT mask);

    std::vector<ListColumn> columns_;
    std::vector<ListRow> rows_;
};

}  // namespace device
