// The list view's painting, with custom draw: the parent is asked before
// the paint, before each row (its colours and font) and after each row, as
// its answers request. Only the rows within the update area are visited.
#include <algorithm>

#include "platform/controls/control_classes.h"
#include "platform/controls/list_view_internal.h"

namespace device {
namespace {

constexpr COLORREF kHighlight = kShellBlue;
constexpr COLORREF kHighlightText = kPaper;

UINT TextFormat(int columnFormat) {
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (columnFormat == LVCFMT_RIGHT) format |= DT_RIGHT;
    if (columnFormat == LVCFMT_CENTER) format |= DT_CENTER;
    return format;
}

// Sends the custom-draw notification; the parent's answer (a dialog's
// DWL_MSGRESULT reaches us through its default procedure).
LRESULT Notify(HWND list, NMLVCUSTOMDRAW& draw) {
    draw.nmcd.hdr = {list, static_cast<UINT_PTR>(GetDlgCtrlID(list)), NM_CUSTOMDRAW};
    return SendMessageW(GetParent(list), WM_NOTIFY, draw.nmcd.hdr.idFrom,
                        reinterpret_cast<LPARAM>(&draw));
}

// One paint of the list: the layout and the parent's first answer.
struct Painter {
    HWND list;
    HDC dc;
    RECT area;  // the update area
    ListLayout layout;
    bool itemNotifications;
    HGDIOBJ listFont;
};

void DrawCells(const Painter& paint, const ListView& view, int row, COLORREF text,
               COLORREF background) {
    const RECT bounds = RowBounds(paint.layout, view, row);
    FillSolid(
        paint.dc,
        {bounds.left, bounds.top, std::min(bounds.right, paint.layout.rows.right), bounds.bottom},
        background);
    SetTextColor(paint.dc, text);
    int left = 0;
    for (int column = 0; column < view.model.columnCount(); ++column) {
        const ListColumn& shape = view.model.column(column);
        RECT box{left + kListCellPadding, bounds.top,
                 std::min<int>(left + shape.width - kListCellPadding, paint.layout.rows.right),
                 bounds.bottom};
        left += shape.width;
        if (box.right <= box.left || box.right <= paint.area.left) continue;
        if (box.left >= paint.area.right) break;
        const std::u16string& cell = view.model.Text(row, column);
        if (!cell.empty())
            DrawTextW(paint.dc, cell.c_str(), static_cast<int>(cell.size()), &box,
                      TextFormat(shape.format));
    }
}

// Paints one row, asking the parent before and after when it wants to be
// asked. False when the list went away meanwhile.
bool PaintRow(const Painter& paint, int row) {
    ListView* view = ListViewOf(paint.list);
    if (!view || !view->model.HasRow(row)) return false;
    const UINT state = view->model.State(row, LVIS_SELECTED | LVIS_FOCUSED);
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.nmcd.hdc = paint.dc;
    draw.nmcd.rc = RowBounds(paint.layout, *view, row);
    draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
    draw.nmcd.uItemState =
        ((state & LVIS_SELECTED) ? CDIS_SELECTED : 0) | ((state & LVIS_FOCUSED) ? CDIS_FOCUS : 0);
    draw.nmcd.lItemlParam = view->model.Data(row);
    draw.clrText = view->text;
    draw.clrTextBk = view->textBackground;
    // Every row starts from the list's font, whatever the last row left.
    SelectObject(paint.dc, paint.listFont);
    LRESULT answer = CDRF_DODEFAULT;
    if (paint.itemNotifications) {
        answer = Notify(paint.list, draw);
        view = ListViewOf(paint.list);
        if (!view || !view->model.HasRow(row)) return false;
    }
    if (!(answer & CDRF_SKIPDEFAULT)) {
        const bool selected = draw.nmcd.uItemState & CDIS_SELECTED;
        const COLORREF background = draw.clrTextBk == CLR_NONE ? view->background : draw.clrTextBk;
        DrawCells(paint, *view, row, selected ? kHighlightText : draw.clrText,
                  selected ? kHighlight : background);
    }
    if (paint.itemNotifications && (answer & CDRF_NOTIFYPOSTPAINT)) {
        draw.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
        Notify(paint.list, draw);
        if (!ListViewOf(paint.list)) return false;
    }
    return true;
}

// The parts of the row area that no row covers.
void FillBackground(const Painter& paint, const ListView& view) {
    const int rowsEnd = std::min<int>(paint.layout.rows.bottom,
                                      (view.model.rowCount() - view.top) * paint.layout.rowHeight);
    const int columnsEnd = std::min<int>(paint.layout.rows.right, view.model.totalWidth());
    FillSolid(paint.dc, {columnsEnd, 0, paint.layout.rows.right, rowsEnd}, view.background);
    FillSolid(paint.dc,
              {0, std::max(0, rowsEnd), paint.layout.rows.right, paint.layout.rows.bottom},
              view.background);
}

// Paints the rows from the top of the update area down.
void PaintRows(const Painter& paint) {
    const int first = std::max<int>(0, paint.area.top) / paint.layout.rowHeight;
    const int end = std::min(paint.area.bottom, paint.layout.rows.bottom);
    for (int shown = first; shown * paint.layout.rowHeight < end; ++shown) {
        const ListView* view = ListViewOf(paint.list);
        if (!view || !PaintRow(paint, view->top + shown)) return;
    }
}

void PaintContents(HWND list, HDC dc, const RECT& area) {
    const HFONT given = FontOf(list);
    GdiObject systemFont(given ? nullptr : CreateTahomaFont(kSystemFontHeight, FW_NORMAL));
    const HGDIOBJ listFont = given ? given : systemFont.get();
    Selection selected(dc, listFont);
    ListView* view = ListViewOf(list);
    Painter paint{list, dc, area, LayoutOf(list, *view), false, listFont};
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    draw.nmcd.hdc = dc;
    draw.nmcd.rc = paint.layout.client;
    const LRESULT answer = Notify(list, draw);
    if (!(view = ListViewOf(list)) || (answer & CDRF_SKIPDEFAULT)) return;
    SetBkMode(dc, TRANSPARENT);
    FillBackground(paint, *view);
    paint.itemNotifications = answer & CDRF_NOTIFYITEMDRAW;
    PaintRows(paint);
    if (!ListViewOf(list)) return;
    if (answer & CDRF_NOTIFYPOSTPAINT) {
        draw.nmcd.dwDrawStage = CDDS_POSTPAINT;
        Notify(list, draw);
    }
}

}  // namespace

void PaintListView(HWND list) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(list, &ps);
    const ListView* view = ListViewOf(list);
    if (view && view->redraw) PaintContents(list, dc, ps.rcPaint);
    EndPaint(list, &ps);
}

}  // namespace device
