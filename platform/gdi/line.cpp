// Lines: Polyline with the selected pen.
#include <cstdlib>

#include "platform/gdi/canvas.h"

namespace device {
namespace {

// One segment from `from` up to, not including, `to` (Bresenham; at a tie
// the minor coordinate keeps its value). Each pixel is widened across the
// major direction to the pen's width.
void DrawSegment(const Canvas& canvas, POINT from, POINT to, const PenObject& pen) {
    const int dx = std::abs(to.x - from.x), dy = std::abs(to.y - from.y);
    const int stepX = to.x < from.x ? -1 : 1, stepY = to.y < from.y ? -1 : 1;
    const bool alongX = dx >= dy;
    const int major = alongX ? dx : dy, minor = alongX ? dy : dx;
    const int before = pen.width / 2, after = (pen.width - 1) / 2;
    int x = from.x, y = from.y;
    int error = 2 * minor - major;
    for (int i = 0; i < major; ++i) {
        for (int k = -before; k <= after; ++k)
            canvas.put(alongX ? x : x + k, alongX ? y + k : y, pen.colour);
        if (error > 0) {
            (alongX ? y : x) += alongX ? stepY : stepX;
            error -= 2 * major;
        }
        error += 2 * minor;
        (alongX ? x : y) += alongX ? stepX : stepY;
    }
}

}  // namespace
}  // namespace device

using namespace device;

BOOL Polyline(HDC handle, const POINT* points, int count) {
    auto dc = LookupDC(handle);
    if (!dc || !points || count < 2) return FALSE;
    const PenObject& pen = dc->pen();
    if (!pen.visible) return TRUE;
    Canvas canvas(*dc);
    DrawingLock lock(canvas.surface());
    for (int i = 0; i + 1 < count; ++i) DrawSegment(canvas, points[i], points[i + 1], pen);
    return TRUE;
}
