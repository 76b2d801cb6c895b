// Repainting the daily view's list: 240 x 237 pixels, 18 rows shown of 3
// columns, each row coloured by its parent through custom draw (one in
// bold) and lined after it is painted; with 18 rows in the list and with
// 1 000, of which still only the rows shown may cost anything.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/base/text.h"
#include "platform/controls/control_paint.h"
#include "platform/controls/controls.h"
#include "platform/display/display.h"
#include "tests/support/temporary_folder.h"

namespace {

// Each measured round invalidates the list and updates it, upon which the list sends custom draw
// notices to its parent window. ParentProc hands these to OnCustomDraw, which colours a row before
// it is painted and calls OnItemPostPaint once it is done. A changed font is carried between those
// two stages in savedFont. The Device must exist before a list is made, because it registers the
// parent's class, starts the display and creates the fonts.
constexpr int kListId = 222;
constexpr COLORREF kLine = RGB(181, 198, 222);

// Created and deleted by Device; the draw code only borrows it.
HFONT boldFont = nullptr;
// The font that the bold one displaced, kept from a row's pre-paint to its post-paint. It is null
// for rows that changed nothing.
HGDIOBJ savedFont = nullptr;

LRESULT OnItemPostPaint(const NMLVCUSTOMDRAW& draw) {
    HDC dc = draw.nmcd.hdc;
    HPEN pen = CreatePen(PS_SOLID, 1, kLine);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    for (int column = 0; column < 3; ++column) {
        // The message reads its question from the rectangle, the wanted part in left and the
        // column in top, then overwrites it with the answer. It must therefore be filled anew for
        // each column.
        RECT cell{LVIR_LABEL, column, 0, 0};
        if (!SendMessageW(draw.nmcd.hdr.hwndFrom, LVM_GETSUBITEMRECT, draw.nmcd.dwItemSpec,
                          reinterpret_cast<LPARAM>(&cell)))
            break;
        // The lines lie just outside the cell: one spanning y 20 to 40 gets them at y 19 and y 40.
        const POINT top[] = {{cell.left - 1, cell.top - 1}, {cell.right, cell.top - 1}};
        const POINT bottom[] = {{cell.left - 1, cell.bottom}, {cell.right - 1, cell.bottom}};
        Polyline(dc, top, 2);
        Polyline(dc, bottom, 2);
    }
    // The pen has to leave the device context before it can be deleted.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    if (savedFont) SelectObject(dc, savedFont);
    savedFont = nullptr;
    return CDRF_DODEFAULT;
}

LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            // Without this answer the list would send no notices for single rows.
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT: {
            const auto row = static_cast<int>(draw.nmcd.dwItemSpec);
            draw.clrText = row % 2 ? RGB(0, 0, 160) : RGB(0, 0, 0);
            draw.clrTextBk = row % 3 ? RGB(214, 222, 239) : RGB(255, 255, 255);
            // True for rows 5, 23, 41 and so on, so any 18 consecutive rows hold exactly one bold
            // row, wherever the list is scrolled.
            if (row % 18 == 5) savedFont = SelectObject(draw.nmcd.hdc, boldFont);
            // Asks for the post-paint notice, which draws the lines and puts the old font back.
            return CDRF_NOTIFYPOSTPAINT;
        }
        case CDDS_ITEMPOSTPAINT:
            return OnItemPostPaint(draw);
    }
    return CDRF_DODEFAULT;
}

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == NM_CUSTOMDRAW)
        return OnCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
    return DefWindowProcW(window, message, wParam, lParam);
}

void SetCell(HWND list, int row, int column, const std::u16string& text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<LPWSTR>(text.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

// The row is inserted with its first column's text before SetCell fills the others, which need an
// existing row.
void AddRow(HWND list, int row) {
    const std::u16string time = device::FromUtf8(std::to_string(8 + row % 12) + ":30a-9:00a");
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = const_cast<LPWSTR>(time.c_str());
    item.lParam = 1000 + row;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    SetCell(list, row, 1, u"  ");
    SetCell(list, row, 2, device::FromUtf8("Project review " + std::to_string(row)));
}

void InsertColumn(HWND list, int index, LPCWSTR title, int format) {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = format;
    column.cx = 75;
    column.pszText = const_cast<LPWSTR>(title);
    SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
}

void RegisterParentClass() {
    WNDCLASSW parentClass{};
    parentClass.lpfnWndProc = ParentProc;
    parentClass.lpszClassName = u"ListBenchParent";
    RegisterClassW(&parentClass);
}

// The device in a temporary folder, removed at exit, and the parent window.
struct Device {
    // Members are destroyed after the destructor's body, so the folder outlasts the display.
    testdevice::TemporaryFolder folder{"pellucan-controls-bench"};
    HWND parent = nullptr;
    HFONT listFont = nullptr;
    Device() {
        setenv("PELLUCAN_HOME", folder.path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
        device::StartDisplay(true);
        const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_DATE_CLASSES};
        InitCommonControlsEx(&classes);
        RegisterParentClass();
        parent = CreateWindowExW(0, u"ListBenchParent", u"", WS_VISIBLE, 0, 26, 240, 268, nullptr,
                                 nullptr, nullptr, nullptr);
        listFont = device::CreateTahomaFont(12, FW_NORMAL);
        boldFont = device::CreateTahomaFont(12, FW_BOLD);
    }
    ~Device() {
        // The window goes first, and its lists with it, as they still use the font.
        DestroyWindow(parent);
        DeleteObject(listFont);
        DeleteObject(boldFont);
        device::StopDisplay();
    }

    // A list like the daily view's, filled with `rows` rows.
    HWND MakeList(int rows) const {
        HWND list = CreateWindowExW(
            0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER, 0, 0,
            240, 237, parent, reinterpret_cast<HMENU>(kListId), nullptr, nullptr);
        SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(listFont), TRUE);
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
        InsertColumn(list, 0, u"Time", LVCFMT_LEFT);
        InsertColumn(list, 1, u"Icon", LVCFMT_CENTER);
        InsertColumn(list, 2, u"Subject", LVCFMT_LEFT);
        // Redrawing stays off while rows are added and columns sized, so filling the list does not
        // repaint it each time.
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        for (int row = 0; row < rows; ++row) AddRow(list, row);
        SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE_USEHEADER);
        SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(10, 0));
        // Sized last: for the last column this value takes up the width the others leave.
        SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, LVSCW_AUTOSIZE_USEHEADER);
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        UpdateWindow(list);
        return list;
    }
};

Device& TheDevice() {
    static Device device;
    return device;
}

void BM_RepaintList(benchmark::State& state) {
    HWND list = TheDevice().MakeList(static_cast<int>(state.range(0)));
    // Scrolled into the middle, where rows lie above and below the view.
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(state.range(0) / 2), FALSE);
    for (auto _ : state) {
        InvalidateRect(list, nullptr, FALSE);
        // Invalidating only marks the area; this call paints at once, inside the measured round.
        UpdateWindow(list);
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
    DestroyWindow(list);
}
BENCHMARK(BM_RepaintList)->Arg(18)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
