// Copies between surfaces: BitBlt, StretchBlt and TransparentImage.
#include <algorithm>
#include <vector>

#include "platform/gdi/canvas.h"

namespace device {
namespace {

struct Source {
    std::shared_ptr<GdiObject> owner;  // keeps the pixels alive for the call
    const Surface* surface = nullptr;
    POINT origin{0, 0};
};

// A device context, or a bitmap (drawn from wherever it is selected).
Source SourceOf(HANDLE handle) {
    std::shared_ptr<GdiObject> object = LookupObject(handle);
    if (!object) return {};
    if (object->kind == ObjectKind::DeviceContext) {
        const auto& dc = static_cast<const DeviceContext&>(*object);
        return {object, dc.surface, dc.origin};
    }
    if (object->kind == ObjectKind::Bitmap)
        return {object, static_cast<const BitmapObject&>(*object).pixels.get(), {0, 0}};
    return {};
}

// Nearest-pixel map from the destination offsets [first, end) of a run of
// `destinationLength` pixels to source coordinates, sampling each
// destination pixel's centre.
std::vector<int> SampleMap(int first, int end, int destinationLength, int sourceStart,
                           int sourceLength) {
    std::vector<int> map(std::max(end - first, 0));
    for (int i = first; i < end; ++i)
        map[i - first] = sourceStart +
                         static_cast<int>((2LL * i + 1) * sourceLength / (2LL * destinationLength));
    return map;
}

// Copies `from` (source surface pixels) onto `to` (logical, not empty),
// combining each pair of pixels with put(destination&, source).
template <class Put>
void Copy(const DeviceContext& dc, const RECT& to, const Surface& source, const RECT& from,
          Put put) {
    Canvas canvas(dc);
    DrawingLock lock(canvas.surface(), source);
    const int width = to.right - to.left, height = to.bottom - to.top;
    // Copying within one surface reads a snapshot, so overlapping areas
    // move as they were.
    std::vector<Pixel> snapshot;
    const Pixel* sourcePixels = source.row(0);
    if (&source == &canvas.surface()) {
        snapshot.assign(sourcePixels, sourcePixels + std::size_t(source.width()) * source.height());
        sourcePixels = snapshot.data();
    }
    // Only the part of `to` on the target surface is sampled: a call may
    // name a rectangle far larger than any surface.
    const int left = to.left + canvas.origin().x, top = to.top + canvas.origin().y;
    const int firstColumn = std::max(0, -left), firstRow = std::max(0, -top);
    const std::vector<int> columns =
        SampleMap(firstColumn, std::min(width, canvas.surface().width() - left), width, from.left,
                  from.right - from.left);
    const std::vector<int> rows =
        SampleMap(firstRow, std::min(height, canvas.surface().height() - top), height, from.top,
                  from.bottom - from.top);
    canvas.forEachPiece(to, [&](const RECT& piece) {
        for (int y = piece.top; y < piece.bottom; ++y) {
            const int sourceY = rows[y - top - firstRow];
            if (sourceY < 0 || sourceY >= source.height()) continue;
            const Pixel* sourceRow = sourcePixels + std::size_t(sourceY) * source.width();
            Pixel* row = canvas.surface().row(y);
            for (int x = piece.left; x < piece.right; ++x) {
                const int sourceX = columns[x - left - firstColumn];
                if (sourceX >= 0 && sourceX < source.width()) put(row[x], sourceRow[sourceX]);
            }
        }
    });
}

// A plain copy whose destination is a whole multiple of its source in
// each direction (1 included) that lies on the source surface: each
// destination pixel repeats one source pixel, so rows are copied (at
// factor 1) or their pixels repeated, without sampling. The same pixels as
// Copy's sampling gives. False when the copy is not one of these.
bool CopyByWholeFactor(const DeviceContext& dc, const RECT& to, const Surface& source,
                       const RECT& from) {
    const int width = to.right - to.left, height = to.bottom - to.top;
    const int sourceWidth = from.right - from.left, sourceHeight = from.bottom - from.top;
    if (width % sourceWidth != 0 || height % sourceHeight != 0) return false;
    if (from.left < 0 || from.top < 0 || from.right > source.width() ||
        from.bottom > source.height())
        return false;
    Canvas canvas(dc);
    if (&source == &canvas.surface()) return false;  // overlapping areas need the snapshot
    const int factorX = width / sourceWidth, factorY = height / sourceHeight;
    DrawingLock lock(canvas.surface(), source);
    const int left = to.left + canvas.origin().x, top = to.top + canvas.origin().y;
    canvas.forEachPiece(to, [&](const RECT& piece) {
        for (int y = piece.top; y < piece.bottom; ++y) {
            Pixel* row = canvas.surface().row(y) + piece.left;
            const int width = piece.right - piece.left;
            const int sourceY = from.top + (y - top) / factorY;
            if (y > piece.top && sourceY == from.top + (y - 1 - top) / factorY) {
                std::copy_n(canvas.surface().row(y - 1) + piece.left, width, row);
                continue;
            }
            const int offset = piece.left - left;
            const Pixel* next = source.row(sourceY) + from.left + offset / factorX;
            if (factorX == 1) {
                std::copy_n(next, width, row);
                continue;
            }
            for (int x = 0, run = factorX - offset % factorX; x < width; run = factorX) {
                const Pixel pixel = *next++;
                for (const int end = std::min(x + run, width); x < end; ++x) row[x] = pixel;
            }
        }
    });
    return true;
}

bool Stretch(HDC destination, const RECT& to, HANDLE sourceHandle, int sourceX, int sourceY,
             int sourceWidth, int sourceHeight, DWORD rop, const COLORREF* transparent) {
    auto dc = LookupDC(destination);
    if (!dc) return false;
    const int width = to.right - to.left, height = to.bottom - to.top;
    if (width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0)
        return false;  // no mirroring
    if (!transparent && !RopUsesSource(rop))
        return PatBlt(destination, to.left, to.top, width, height, rop);
    const Source source = SourceOf(sourceHandle);
    if (!source.surface) return false;
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return true;
    const RECT from{sourceX + source.origin.x, sourceY + source.origin.y,
                    sourceX + source.origin.x + sourceWidth,
                    sourceY + source.origin.y + sourceHeight};
    if (transparent) {
        const Pixel key = PixelFromColor(*transparent);
        Copy(*dc, to, *source.surface, from, [key](Pixel& d, Pixel s) {
            if (s != key) d = s;
        });
    } else if (rop == SRCCOPY) {
        if (CopyByWholeFactor(*dc, to, *source.surface, from)) return true;
        Copy(*dc, to, *source.surface, from, [](Pixel& d, Pixel s) { d = s; });
    } else {
        const Pixel pattern = dc->brush().colour;
        Copy(*dc, to, *source.surface, from,
             [&](Pixel& d, Pixel s) { d = ApplyRop(rop, pattern, s, d); });
    }
    return true;
}

}  // namespace
}  // namespace device

using namespace device;

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop) {
    return Stretch(destination, {x, y, x + width, y + height}, source, sourceX, sourceY, width,
                   height, rop, nullptr);
}

BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                int sourceY, int sourceWidth, int sourceHeight, DWORD rop) {
    return Stretch(destination, {x, y, x + width, y + height}, source, sourceX, sourceY,
                   sourceWidth, sourceHeight, rop, nullptr);
}

BOOL TransparentImage(HDC destination, int x, int y, int width, int height, HANDLE source,
                      int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                      COLORREF transparent) {
    return Stretch(destination, {x, y, x + width, y + height}, source, sourceX, sourceY,
                   sourceWidth, sourceHeight, 0, &transparent);
}
