// The rounded bubble shared by the notes popup and the day preview: its
// window region, with or without the tail, and its outline.
#include "day/notes_popup.h"
#include "platform/gdi/gdi.h"

namespace {

// One corner, row by row from the edge: the pixels cut from it.
constexpr RECT kCornerStep[] = {
    {0, 0, 5, 1}, {0, 1, 3, 2}, {0, 2, 2, 3}, {0, 3, 1, 4}, {0, 4, 1, 5}};

// Takes the pixels between the two corner points out of the region; the
// cuts never overlap, so exclusive or removes exactly them.
void Cut(HRGN region, int x1, int y1, int x2, int y2) {
    HRGN piece =
        CreateRectRgn(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1);
    CombineRgn(region, region, piece, RGN_XOR);
    DeleteObject(piece);
}

// The four corners of a body that spans the rows top to bottom - 1.
void CutCorners(HRGN region, int width, int top, int bottom) {
    for (const RECT& step : kCornerStep) {
        Cut(region, step.left, top + step.top, step.right, top + step.bottom);
        Cut(region, width - step.left, top + step.top, width - step.right, top + step.bottom);
        Cut(region, step.left, bottom - step.top, step.right, bottom - step.bottom);
        Cut(region, width - step.left, bottom - step.top, width - step.right, bottom - step.bottom);
    }
}

// Everything beside the tail between the body's edge and the tail's: the
// tail keeps, on the row i away from its tip, the pixels kTailLeft to
// kTailLeft + i.
void CutBesideTail(HRGN region, int width, int bodyEdge, int tailEdge) {
    const int direction = tailEdge > bodyEdge ? 1 : -1;
    Cut(region, 0, bodyEdge, kTailLeft, tailEdge);
    for (int i = 0; i < kTailHeight; ++i) {
        const int y = direction > 0 ? tailEdge - 1 - i : i;
        Cut(region, kTailLeft + 1 + i, y, width, y + 1);
    }
}

}  // namespace

void CutBubbleRegion(HWND window, PopupMode mode, HRGN region) {
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    if (mode == BubbleAbove) {
        CutCorners(region, width, 0, height - kTailHeight);
        CutBesideTail(region, width, height - kTailHeight, height);
    } else if (mode == BubbleBelow) {
        CutCorners(region, width, kTailHeight, height);
        CutBesideTail(region, width, kTailHeight, 0);
    } else {
        CutCorners(region, width, 0, height);
    }
}

void RoundRegionCorners(HWND window, HRGN region) {
    CutBubbleRegion(window, BubbleAtBottom, region);
}

void DrawBubbleOutline(HDC dc, int l, int t, int r, int b) {
    const POINT outline[] = {
        {l + 5, t},     {l + 4, t + 1}, {l + 3, t + 1}, {l + 1, t + 3}, {l + 1, t + 4},
        {l, t + 5},     {l, b - 5},     {l + 1, b - 4}, {l + 1, b - 3}, {l + 3, b - 1},
        {l + 4, b - 1}, {l + 5, b},     {r - 6, b},     {r - 5, b - 1}, {r - 4, b - 1},
        {r - 2, b - 3}, {r - 2, b - 4}, {r - 1, b - 5}, {r - 1, t + 5}, {r - 2, t + 4},
        {r - 2, t + 3}, {r - 4, t + 1}, {r - 5, t + 1}, {r - 6, t},     {l + 5, t},
    };
    Polyline(dc, outline, 25);
}
