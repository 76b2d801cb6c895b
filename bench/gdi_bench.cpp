// One month picture's worth of drawing into a 240 x 268 memory bitmap, the
// way the month view draws it: a white fill, 42 framed cells, 49 numbers
// and 42 short lines, through the program's drawing helpers, which create
// their pens, brushes and font per call.
#include <benchmark/benchmark.h>

#include <string>

#include "core/drawing.h"
#include "platform/base/text.h"
#include "platform/gdi/gdi.h"

namespace {

void PaintMonth(HDC dc) {
    PatBlt(dc, 0, 0, 240, 268, WHITENESS);
    HFONT font = MakeFont(12, false);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    for (int cell = 0; cell < 42; ++cell) {
        const int x0 = 34 * (cell % 7) + 1, y0 = 57 + 34 * (cell / 7);
        FillFramedRect(dc, x0, y0, 35, 35, RGB(198, 190, 181),
                       cell / 7 % 2 ? RGB(247, 243, 231) : RGB(255, 255, 255));
        const std::u16string day = device::FromUtf8(std::to_string(cell % 31 + 1));
        RECT rect{x0, y0, x0 + 33, y0 + 35};
        DrawTextW(dc, day.c_str(), -1, &rect, DT_RIGHT);
        DrawColorLine(dc, x0 + 3, y0 + 32, x0 + 30, y0 + 32, RGB(0, 0, 200));
    }
    for (int row = 0; row < 7; ++row) {
        RECT rect{2, 57 + 34 * row, 17, 72 + 34 * row};
        DrawTextW(dc, u"52", -1, &rect, DT_LEFT);
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

void BM_MonthPicture(benchmark::State& state) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 240, 268);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PaintMonth(dc);  // opens the face and fills the glyph cache
    for (auto _ : state) PaintMonth(dc);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}
BENCHMARK(BM_MonthPicture)->Unit(benchmark::kMicrosecond);

// The main window's paint: the whole back buffer copied onto the screen,
// at the program's size (factor 1) and twice as large (factor 2).
void BM_BackBufferCopy(benchmark::State& state) {
    const int factor = static_cast<int>(state.range(0));
    HDC source = CreateCompatibleDC(nullptr);
    HBITMAP sourceBitmap = CreateCompatibleBitmap(source, 240, 268);
    HGDIOBJ oldSource = SelectObject(source, sourceBitmap);
    PaintMonth(source);
    HDC target = CreateCompatibleDC(nullptr);
    HBITMAP targetBitmap = CreateCompatibleBitmap(target, 240 * factor, 268 * factor);
    HGDIOBJ oldTarget = SelectObject(target, targetBitmap);
    for (auto _ : state)
        StretchBlt(target, 0, 0, 240 * factor, 268 * factor, source, 0, 0, 240, 268, SRCCOPY);
    SelectObject(target, oldTarget);
    SelectObject(source, oldSource);
    DeleteDC(target);
    DeleteDC(source);
    DeleteObject(targetBitmap);
    DeleteObject(sourceBitmap);
}
BENCHMARK(BM_BackBufferCopy)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
