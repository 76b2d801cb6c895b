// The Category page: every category of the device with the colour the
// daily view gives it; a tap on a colour opens the colour picker, and
// applying the sheet stores every category's colour.
#include "core/app_state.h"
#include "core/category_lookup.h"
#include "core/category_props.h"
#include "options/colour_picker.h"
#include "options/option_pages.h"
#include "platform/base/local_memory.h"
#include "platform/controls/list_view.h"
#include "resources/options_resources.h"

namespace {

constexpr int kSwatchColumnWidth = 25;
constexpr int kNameColumn = 0;
constexpr int kColorColumn = 1;
// This column gets a title and rules but no picture; the icon of a choice passes from the merge to
// Apply unchanged.
constexpr int kIconColumn = 2;
constexpr COLORREF kRowTextColor = RGB(255, 0, 0);
constexpr COLORREF kRowBackground = RGB(247, 255, 247);
constexpr COLORREF kRowRuleColor = RGB(181, 198, 222);

// What the page shows and what apply stores, from the page's opening on.
struct CategoryPageState {
    // The page owns all three arrays and frees them with LocalFree, so whatever fills them must
    // hand over local memory or null.
    CategoryName* categories;
    // Bounds both categories and choices.
    int categoryCount;
    CategoryProps* records;  // the page's own copy of the stored records
    int recordCount;
    CategoryChoice* choices;  // one per category, in list order
    WNDPROC listProcedure;    // the list's own procedure, under the tap handler
};
CategoryPageState categoryPage;

// Runs after Apply and again when the page is destroyed; LocalFree accepts null, so the second run
// does no harm. With the count at 0, the tap and paint handlers pass over rows still in the list.
// listProcedure is kept, because the list needs it for its remaining messages.
void ReleasePageState() {
    LocalFree(categoryPage.categories);
    LocalFree(categoryPage.records);
    LocalFree(categoryPage.choices);
    categoryPage.categories = nullptr;
    categoryPage.records = nullptr;
    categoryPage.choices = nullptr;
    categoryPage.categoryCount = categoryPage.recordCount = 0;
}

int ColumnWidth(HWND list, int column) {
    return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
}

// A tap on a row's colour opens the picker on it; no tap selects a row.
LRESULT OnListPenDown(HWND list, LPARAM point) {
    LVHITTESTINFO hit = {};
    hit.pt = {GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    const auto item = SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    const int nameWidth = ColumnWidth(list, kNameColumn);
    const int colorWidth = ColumnWidth(list, kColorColumn);
    // Both edges are excluded: with a name column of 190 and a colour column of 25, x from 191 to
    // 214 opens the picker. A tap that meets no row gives item -1 and ends here.
    if (item < 0 || item >= categoryPage.categoryCount || hit.pt.x <= nameWidth ||
        hit.pt.x >= nameWidth + colorWidth)
        return 0;
    const RECT swatch = ListCellRect(list, static_cast<int>(item), kColorColumn);
    CategoryChoice& choice = categoryPage.choices[item];
    // Only the page's choice changes; the store sees the colour when Apply runs, so cancelling
    // drops it.
    choice.color = ColorPicker(GetParent(list), choice.color);
    InvalidateRect(list, &swatch, FALSE);
    return 0;
}

LRESULT CALLBACK CategoryListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    // The list's own procedure never sees the tap, which is what keeps it from selecting the row.
    if (message == WM_LBUTTONDOWN) return OnListPenDown(list, lParam);
    return CallWindowProcW(categoryPage.listProcedure, list, message, wParam, lParam);
}

void InsertColumn(HWND list, int column, LPCWSTR title) {
    LVCOLUMNW info = {};
    info.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    info.pszText = const_cast<LPWSTR>(title);
    // A starting width for every column; OnInitDialog sets the final ones once it has measured the
    // list.
    info.cx = kSwatchColumnWidth;
    info.iSubItem = column;
    SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&info));
}

// Row i shows category i, and choices uses the same index. The tap and paint handlers rely on
// this, so the rows must not be reordered. Only the name is text; the colour is painted over the
// row later.
void AddCategoryRows(HWND list) {
    for (int i = 0; i < categoryPage.categoryCount; ++i) {
        LVITEMW row = {};
        row.mask = LVIF_TEXT;
        row.iItem = i;
        row.pszText = categoryPage.categories[i];
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
    }
}

INT_PTR OnInitDialog(HWND page) {
    HWND list = GetDlgItem(page, IDC_CATEGORY_LIST);
    // The old procedure has to be stored before the next message is sent, since CategoryListProc
    // forwards everything but the tap to it.
    categoryPage.listProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(CategoryListProc)));
    SendMessageW(list, CCM_SETVERSION, COMCTL32_VERSION, 0);
    InsertColumn(list, kNameColumn, u"Category");
    InsertColumn(list, kColorColumn, u"Color");
    InsertColumn(list, kIconColumn, u"Icon");
    RECT client;
    GetClientRect(list, &client);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, kColorColumn, kSwatchColumnWidth);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, kIconColumn, kSwatchColumnWidth);
    // The names take what the two narrow columns leave: a client width of 240 gives 240 - 50 =
    // 190.
    SendMessageW(list, LVM_SETCOLUMNWIDTH, kNameColumn, client.right - 2 * kSwatchColumnWidth);
    categoryPage.categories = ReadDeviceCategories(&categoryPage.categoryCount);
    AddCategoryRows(list);
    categoryPage.records = LoadCategoryProps(&categoryPage.recordCount);
    // The choices must exist before the first paint or tap: categoryCount is already set, and both
    // handlers index choices for any row below it.
    categoryPage.choices = MergeCategoryProps(categoryPage.categories, categoryPage.categoryCount,
                                              categoryPage.records, categoryPage.recordCount);
    return TRUE;
}

// The row's swatch in the colour column, and light rules above and below
// each of its cells.
void DrawRowDecoration(HWND list, HDC dc, int item) {
    const RECT cell = ListCellRect(list, item, kColorColumn);
    // The swatch keeps 2 pixels free on each side: a cell from 190 to 215 is coloured from 192 to
    // 213.
    DrawColorSwatch(dc, {cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2},
                    categoryPage.choices[item].color);
    HPEN pen = CreatePen(PS_SOLID, 1, kRowRuleColor);
    HGDIOBJ previousPen = SelectObject(dc, pen);
    HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (int column : {kNameColumn, kColorColumn, kIconColumn}) {
        const RECT cell = ListCellRect(list, item, column);
        // The rules lie just outside the cell, at top - 1 and at bottom, so they do not cross the
        // swatch.
        const POINT top[2] = {{cell.left - 1, cell.top - 1}, {cell.right, cell.top - 1}};
        const POINT bottom[2] = {{cell.left - 1, cell.bottom}, {cell.right - 1, cell.bottom}};
        Polyline(dc, top, 2);
        Polyline(dc, bottom, 2);
    }
    SelectObject(dc, previousBrush);
    // The pen must be deselected before it is deleted; the stock brush needs no deleting.
    SelectObject(dc, previousPen);
    DeleteObject(pen);
}

// The stages depend on each other's answers: the first asks for a notice per row, and the row's
// notice sets the colours and asks for another after painting. Without either answer
// DrawRowDecoration would not be reached, and it must come last to draw over the finished row.
LRESULT OnCustomDraw(NMLVCUSTOMDRAW* draw) {
    switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            draw->clrText = kRowTextColor;
            draw->clrTextBk = kRowBackground;
            return CDRF_NOTIFYPOSTPAINT;
        case CDDS_ITEMPOSTPAINT: {
            const int item = static_cast<int>(draw->nmcd.dwItemSpec);
            // Also keeps rows from being decorated once ReleasePageState has freed the choices.
            if (item >= 0 && item < categoryPage.categoryCount)
                DrawRowDecoration(draw->nmcd.hdr.hwndFrom, draw->nmcd.hdc, item);
            return CDRF_DODEFAULT;
        }
        default:
            return CDRF_DODEFAULT;
    }
}

// Stores every category, changed or not, and then reloads the shared records, so that AppState
// holds what the store now has. The page's arrays are released last because the loop reads them.
void Apply() {
    for (int i = 0; i < categoryPage.categoryCount; ++i) {
        CategoryProps record = {};
        // Stops at the terminator or at kCategoryNameLength, whichever comes first; the record
        // starts zeroed, so the rest of a shorter name is zeros.
        for (int c = 0; c < kCategoryNameLength && categoryPage.categories[i][c] != 0; ++c)
            record.name[c] = categoryPage.categories[i][c];
        record.color = categoryPage.choices[i].color;
        record.icon = categoryPage.choices[i].icon;
        SaveCategoryProp(record);
    }
    LocalFree(AppState.categoryProps);
    AppState.categoryProps = LoadCategoryProps(&AppState.categoryCount);
    ReleasePageState();
}

INT_PTR OnNotify(HWND page, LPARAM lParam) {
    const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
    if (notice->idFrom == IDC_CATEGORY_LIST && notice->code == NM_CUSTOMDRAW) {
        // A dialog procedure's return value only says that the message was handled; the list reads
        // its custom draw answer from DWL_MSGRESULT.
        SetWindowLongW(page, DWL_MSGRESULT,
                       OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(lParam)));
        return TRUE;
    }
    const PageNotice pageNotice = ReadPageNotice(lParam);
    if (pageNotice == PageNotice::Applied) Apply();
    return AnswerPageNotice(page, pageNotice, 0);
}

}  // namespace

INT_PTR CALLBACK CategoryPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(page);
        case WM_NOTIFY:
            return OnNotify(page, lParam);
        // The page gets this message before its child list is destroyed, so CategoryListProc still
        // runs afterwards and forwards to the kept procedure.
        case WM_DESTROY:
            // A cancelled sheet never applied: nothing of the page outlives it.
            ReleasePageState();
            return TRUE;
        default:
            return FALSE;
    }
}
