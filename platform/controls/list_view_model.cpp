/*
 * Keeps the columns and rows of a list in two vectors, with each row's texts indexed by column. A
 * row may hold fewer texts than there are columns, and the missing ones read as empty, so adding a
 * column at the end needs no work on the rows. Inserting or deleting a column elsewhere shifts the
 * texts with it. Setting states goes through ApplyState, which keeps focus, and selection in
 * single-selection mode, on one row at most. Nothing here redraws; that is left to the caller.
 */
#include "platform/controls/list_view_model.h"

#include <algorithm>

namespace device {
namespace {

// Text returns a reference, so a missing cell needs an empty string that outlives the call.
const std::u16string kNoText;

std::u16string TextOf(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// Copies up to size - 1 characters and the terminator; the characters copied.
int CopyOut(const std::u16string& text, LPWSTR buffer, int size) {
    // With no buffer or no room nothing is written, not even a terminator.
    if (!buffer || size <= 0) return 0;
    // One place is kept for the terminator: 10 characters into a buffer of 8 copies 7.
    const int count = std::min<int>(static_cast<int>(text.size()), size - 1);
    std::copy_n(text.data(), count, buffer);
    buffer[count] = u'\0';
    return count;
}

}  // namespace

int ListModel::InsertColumn(int index, const LVCOLUMNW& column) {
    if (index < 0) return -1;
    // An index past the end appends, and the index returned is the one really used.
    index = std::min(index, columnCount());
    ListColumn added;
    if (column.mask & LVCF_TEXT) added.title = TextOf(column.pszText);
    // Widths are never negative, so column edges added up from the left never step back.
    if (column.mask & LVCF_WIDTH) added.width = std::max(0, column.cx);
    // As on the platform, the first column is left-aligned at insertion.
    if ((column.mask & LVCF_FMT) && index > 0) added.format = column.fmt & LVCFMT_JUSTIFYMASK;
    columns_.insert(columns_.begin() + index, std::move(added));
    // A row with texts A, B gets A, empty, B for an insertion at 1. A row too short to reach the
    // index is already right.
    for (ListRow& row : rows_)
        if (index < static_cast<int>(row.texts.size()))
            row.texts.insert(row.texts.begin() + index, std::u16string());
    return index;
}

bool ListModel::SetColumn(int index, const LVCOLUMNW& column) {
    if (index < 0 || index >= columnCount()) return false;
    ListColumn& changed = columns_[index];
    if (column.mask & LVCF_TEXT) changed.title = TextOf(column.pszText);
    if (column.mask & LVCF_WIDTH) changed.width = std::max(0, column.cx);
    // Unlike InsertColumn, this lets column 0 take any alignment.
    if (column.mask & LVCF_FMT) changed.format = column.fmt & LVCFMT_JUSTIFYMASK;
    return true;
}

bool ListModel::GetColumn(int index, LVCOLUMNW& column) const {
    if (index < 0 || index >= columnCount()) return false;
    const ListColumn& found = columns_[index];
    if (column.mask & LVCF_TEXT) CopyOut(found.title, column.pszText, column.cchTextMax);
    if (column.mask & LVCF_WIDTH) column.cx = found.width;
    if (column.mask & LVCF_FMT) column.fmt = found.format;
    if (column.mask & LVCF_SUBITEM) column.iSubItem = index;
    return true;
}

bool ListModel::DeleteColumn(int index) {
    if (index < 0 || index >= columnCount()) return false;
    columns_.erase(columns_.begin() + index);
    // Without this the later texts would appear one column too far right.
    for (ListRow& row : rows_)
        if (index < static_cast<int>(row.texts.size())) row.texts.erase(row.texts.begin() + index);
    return true;
}

bool ListModel::SetColumnWidth(int index, int width) {
    if (index < 0 || index >= columnCount()) return false;
    columns_[index].width = std::max(0, width);
    return true;
}

int ListModel::totalWidth() const {
    int total = 0;
    for (const ListColumn& column : columns_) total += column.width;
    return total;
}

int ListModel::InsertRow(const LVITEMW& item) {
    // A row is inserted through its first column only; the other cells are filled later by
    // SetItem.
    if (item.iSubItem != 0 || item.iItem < 0) return -1;
    const int index = std::min(item.iItem, rowCount());
    ListRow added;
    if (item.mask & LVIF_TEXT) added.texts.push_back(TextOf(item.pszText));
    if (item.mask & LVIF_PARAM) added.data = item.lParam;
    rows_.insert(rows_.begin() + index, std::move(added));
    // Applied once the row is in place, because ApplyState works by index and may take the state
    // from other rows.
    if (item.mask & LVIF_STATE) ApplyState(index, item.state, item.stateMask);
    return index;
}

bool ListModel::SetItem(const LVITEMW& item) {
    if (!HasRow(item.iItem)) return false;
    // Column 0 is accepted even before any column exists, so rows can be filled first.
    if (item.iSubItem < 0 || item.iSubItem >= std::max(1, columnCount())) return false;
    ListRow& row = rows_[item.iItem];
    if (item.mask & LVIF_TEXT) {
        if (static_cast<int>(row.texts.size()) <= item.iSubItem)
            row.texts.resize(item.iSubItem + 1);
        row.texts[item.iSubItem] = TextOf(item.pszText);
    }
    // Data and state belong to the whole row. For another column they are ignored and the call
    // still succeeds.
    if (item.iSubItem == 0) {
        if (item.mask & LVIF_PARAM) row.data = item.lParam;
        if (item.mask & LVIF_STATE) ApplyState(item.iItem, item.state, item.stateMask);
    }
    return true;
}

bool ListModel::GetItem(LVITEMW& item) const {
    if (!HasRow(item.iItem)) return false;
    const ListRow& row = rows_[item.iItem];
    if (item.mask & LVIF_TEXT) CopyText(item.iItem, item.iSubItem, item.pszText, item.cchTextMax);
    if (item.mask & LVIF_PARAM) item.lParam = row.data;
    // State bits outside stateMask come back as 0.
    if (item.mask & LVIF_STATE) item.state = row.state & item.stateMask;
    return true;
}

int ListModel::CopyText(int row, int column, LPWSTR buffer, int size) const {
    if (!HasRow(row)) return 0;
    return CopyOut(Text(row, column), buffer, size);
}

const std::u16string& ListModel::Text(int row, int column) const {
    // The row must exist, as it isn't checked here; a column out of range just gives the empty
    // text. The reference holds only until the rows or their texts change.
    const std::vector<std::u16string>& texts = rows_[row].texts;
    return column >= 0 && column < static_cast<int>(texts.size()) ? texts[column] : kNoText;
}

bool ListModel::DeleteRow(int row) {
    if (!HasRow(row)) return false;
    rows_.erase(rows_.begin() + row);
    return true;
}

void ListModel::DeleteAllRows() { rows_.clear(); }

void ListModel::ApplyState(int row, UINT state, UINT mask) {
    mask &= LVIS_FOCUSED | LVIS_SELECTED;
    // Only a state being switched on is exclusive; switching one off leaves the other rows alone.
    UINT exclusive = (mask & state & LVIS_FOCUSED);
    if (singleSelection) exclusive |= mask & state & LVIS_SELECTED;
    if (exclusive)
        for (ListRow& other : rows_) other.state &= ~exclusive;
    // The loop above may have cleared this row as well, so its own bits are set last. Bits outside
    // the mask stay as they were.
    rows_[row].state = (rows_[row].state & ~mask) | (state & mask);
}

bool ListModel::SetState(int row, UINT state, UINT mask) {
    if (row == -1) {
        // Where a state is exclusive, the last row keeps it.
        for (int each = 0; each < rowCount(); ++each) ApplyState(each, state, mask);
        return true;
    }
    if (!HasRow(row)) return false;
    ApplyState(row, state, mask);
    return true;
}

UINT ListModel::State(int row, UINT mask) const {
    return HasRow(row) ? rows_[row].state & mask : 0;
}

int ListModel::NextRow(int after, UINT flags) const {
    // With neither flag wanted, each row matches and the next one is returned; with both, a row
    // must have both. An `after` of -1 starts at row 0.
    const UINT wanted = flags & (LVNI_FOCUSED | LVNI_SELECTED);
    for (int row = std::max(-1, after) + 1; row < rowCount(); ++row) {
        const UINT state = rows_[row].state;
        const UINT have = ((state & LVIS_FOCUSED) ? LVNI_FOCUSED : 0) |
                          ((state & LVIS_SELECTED) ? LVNI_SELECTED : 0);
        if ((have & wanted) == wanted) return row;
    }
    return -1;
}

void ListModel::SelectOnly(int row) {
    // Cleared by hand because ApplyState takes the selection from other rows only in
    // single-selection mode. With no valid row the focus stays where it was.
    for (ListRow& each : rows_) each.state &= ~LVIS_SELECTED;
    if (HasRow(row)) ApplyState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

}  // namespace device
