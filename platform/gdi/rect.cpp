// Filled and framed rectangles: PatBlt, FillRect, Rectangle and RoundRect.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/canvas.h"

namespace device {
namespace {

// The columns [left, right) a shape covers on one row; empty when left >= right.
struct Extent {
    LONG left = 0;
    LONG right = 0;
    bool empty() const { return left >= right; }
};

RECT Normalized(int left, int top, int right, int bottom) {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right),
            std::max(top, bottom)};
}

// Row extents of the rounded rectangle for its rows [first, end): a pixel
// belongs to a corner when its centre lies inside the corner's ellipse.
std::vector<Extent> RoundedRows(const RECT& box, int first, int end, int ellipseWidth,
                                int ellipseHeight) {
    const int width = box.right - box.left, height = box.bottom - box.top;
    const double a = std::min(ellipseWidth, width) / 2.0;
    const double b = std::min(ellipseHeight, height) / 2.0;
    std::vector<Extent> rows(std::max(end - first, 0), Extent{box.left, box.right});
    if (a <= 0 || b <= 0) return rows;
    for (int row = first; row < end; ++row) {
        const double centre = row + 0.5;
        const double dy = std::max({b - centre, centre - (height - b), 0.0});
        if (dy == 0) continue;
        const double inset = a - a * std::sqrt(std::max(0.0, 1 - (dy / b) * (dy / b)));
        const LONG cut = static_cast<LONG>(std::ceil(inset - 0.5));
        rows[row - first] = {box.left + cut, box.right - cut};
    }
    return rows;
}

// The pixels of the shape whose four neighbours all belong to it.
std::vector<Extent> Eroded(const std::vector<Extent>& rows) {
    std::vector<Extent> inner(rows.size());
    for (std::size_t y = 1; y + 1 < rows.size(); ++y) {
        inner[y] = {std::max({rows[y].left + 1, rows[y - 1].left, rows[y + 1].left}),
                    std::min({rows[y].right - 1, rows[y - 1].right, rows[y + 1].right})};
    }
    return inner;
}

bool operator==(const Extent& a, const Extent& b) { return a.left == b.left && a.right == b.right; }

// Fills the rounded rectangle with the brush and frames it inside with the
// pen; runs of rows that look alike are filled at once. Only the rows that
// can reach the clip are laid out (a call may name a huge rectangle), with
// the pen's width more on each side so that the frame erodes as on the
// whole shape.
void DrawShape(const DeviceContext& dc, const RECT& box, int ellipseWidth, int ellipseHeight) {
    const PenObject& pen = dc.pen();
    const BrushObject& brush = dc.brush();
    const int frame = pen.visible ? pen.width : 0;
    const RECT clip = dc.clip.bounds();
    const int height = box.bottom - box.top;
    const int drawFrom = std::clamp(clip.top - dc.origin.y - box.top, 0, height);
    const int drawTo = std::clamp(clip.bottom - dc.origin.y - box.top, drawFrom, height);
    const int first = std::max(0, drawFrom - frame), end = std::min(height, drawTo + frame);
    const std::vector<Extent> outer = RoundedRows(box, first, end, ellipseWidth, ellipseHeight);
    std::vector<Extent> inner = outer;
    for (int i = 0; i < frame; ++i) inner = Eroded(inner);
    Canvas canvas(dc);
    DrawingLock lock(canvas.surface());
    for (int row = drawFrom - first, next = 0; row < drawTo - first; row = next) {
        const Extent& all = outer[row];
        const Extent& in = inner[row];
        next = row + 1;
        while (next < drawTo - first && outer[next] == all && inner[next] == in) ++next;
        const LONG top = box.top + first + row;
        const LONG bottom = box.top + first + next;
        if (in.empty()) {
            if (!all.empty()) canvas.fill({all.left, top, all.right, bottom}, pen.colour);
            continue;
        }
        if (!brush.hollow) canvas.fill({in.left, top, in.right, bottom}, brush.colour);
        if (in.left > all.left) canvas.fill({all.left, top, in.left, bottom}, pen.colour);
        if (all.right > in.right) canvas.fill({in.right, top, all.right, bottom}, pen.colour);
    }
}

// A rectangle without corners: the pen's frame as four bands around the
// brush's inside, the pixels DrawShape gives it, without its row tables.
void DrawBox(const DeviceContext& dc, const RECT& box) {
    const PenObject& pen = dc.pen();
    const BrushObject& brush = dc.brush();
    const LONG frame = pen.visible ? pen.width : 0;
    const RECT inside{box.left + frame, box.top + frame, box.right - frame, box.bottom - frame};
    Canvas canvas(dc);
    DrawingLock lock(canvas.surface());
    if (inside.left >= inside.right || inside.top >= inside.bottom) {
        if (pen.visible) canvas.fill(box, pen.colour);
        return;
    }
    if (!brush.hollow) canvas.fill(inside, brush.colour);
    if (!pen.visible) return;
    canvas.fill({box.left, box.top, box.right, inside.top}, pen.colour);
    canvas.fill({box.left, inside.bottom, box.right, box.bottom}, pen.colour);
    canvas.fill({box.left, inside.top, inside.left, inside.bottom}, pen.colour);
    canvas.fill({inside.right, inside.top, box.right, inside.bottom}, pen.colour);
}

BOOL DrawRoundedRect(HDC handle, int left, int top, int right, int bottom, int ellipseWidth,
                     int ellipseHeight) {
    auto dc = LookupDC(handle);
    if (!dc) return FALSE;
    const RECT box = Normalized(left, top, right, bottom);
    if (ellipseWidth <= 0 || ellipseHeight <= 0)
        DrawBox(*dc, box);
    else
        DrawShape(*dc, box, ellipseWidth, ellipseHeight);
    return TRUE;
}

}  // namespace
}  // namespace device

using namespace device;

BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop) {
    auto dc = LookupDC(handle);
    if (!dc || RopUsesSource(rop)) return FALSE;
    const BrushObject& brush = dc->brush();
    if (RopUsesPattern(rop) && brush.hollow) return TRUE;  // the null brush paints nothing
    const RECT area = Normalized(x, y, x + width, y + height);
    Canvas canvas(*dc);
    DrawingLock lock(canvas.surface());
    if (!RopUsesDestination(rop)) {
        canvas.fill(area, ApplyRop(rop, brush.colour, 0, 0));
        return TRUE;
    }
    canvas.forEachPiece(area, [&](const RECT& piece) {
        for (int row = piece.top; row < piece.bottom; ++row) {
            Pixel* pixels = canvas.surface().row(row);
            for (int column = piece.left; column < piece.right; ++column)
                pixels[column] = ApplyRop(rop, brush.colour, 0, pixels[column]);
        }
    });
    return TRUE;
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
    auto dc = LookupDC(handle);
    auto brush = LookupObjectAs<BrushObject>(brushHandle);
    if (!dc || !brush || !rect) return 0;
    if (brush->hollow) return 1;
    Canvas canvas(*dc);
    DrawingLock lock(canvas.surface());
    canvas.fill(*rect, brush->colour);
    return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    return DrawRoundedRect(dc, left, top, right, bottom, 0, 0);
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int ellipseWidth,
               int ellipseHeight) {
    return DrawRoundedRect(dc, left, top, right, bottom, ellipseWidth, ellipseHeight);
}

COLORREF GetPixel(HDC handle, int x, int y) {
    auto dc = LookupDC(handle);
    if (!dc) return CLR_INVALID;
    Canvas canvas(*dc);
    std::lock_guard lock(canvas.surface().lock());
    const int sx = x + dc->origin.x, sy = y + dc->origin.y;
    if (!canvas.inClip(sx, sy)) return CLR_INVALID;
    return ColorFromPixel(canvas.surface().at(sx, sy));
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF colour) {
    auto dc = LookupDC(handle);
    if (!dc) return CLR_INVALID;
    Canvas canvas(*dc);
    DrawingLock lock(canvas.surface());
    if (!canvas.inClip(x + dc->origin.x, y + dc->origin.y)) return CLR_INVALID;
    canvas.put(x, y, PixelFromColor(colour));
    return RGB(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}
