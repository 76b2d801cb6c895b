// Handles: selection, deletion, stock objects, bitmaps and metrics.
#include "tests/platform/gdi/picture.h"

namespace {

// These tests check what the handle calls answer, for valid use and for misuse. Most follow one
// life cycle: create an object, select it into a context, select the previous one back, then
// delete it. The order matters, because an object that is still selected cannot be deleted. Stale
// handles and bad requests must give a null, zero or false answer.
BITMAP BitmapInfo(HGDIOBJ bitmap) {
    BITMAP info{};
    // GetObjectW answers the number of bytes written. EXPECT is used because ASSERT cannot return
    // from a function that yields a value.
    EXPECT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    return info;
}

TEST(Objects, AMemoryContextStartsWithAOneByOneBitmap) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 5, 4);
    HGDIOBJ original = SelectObject(dc, bitmap);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(BitmapInfo(original).bmWidth, 1);
    const BITMAP info = BitmapInfo(bitmap);
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 4);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(GetPixel(dc, 4, 3), kBlack);  // a new bitmap is black
    // Putting the original back releases the bitmap, so that it can be deleted below.
    EXPECT_EQ(SelectObject(dc, original), bitmap);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST(Objects, SelectObjectAnswersThePreviousObjectOfTheSameKind) {
    Picture picture(2, 2);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH brush = CreateSolidBrush(kRed);
    EXPECT_EQ(SelectObject(picture.dc(), pen), GetStockObject(BLACK_PEN));
    // Pens and brushes have separate slots: the pen selected just before does not affect this
    // answer.
    EXPECT_EQ(SelectObject(picture.dc(), brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(picture.dc(), GetStockObject(NULL_PEN)), pen);
    EXPECT_EQ(SelectObject(picture.dc(), GetStockObject(WHITE_BRUSH)), brush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(Objects, AnObjectInUseCannotBeDeletedAndAStaleOneIsRefused) {
    Picture picture(2, 2);
    HBRUSH brush = CreateSolidBrush(kRed);
    HGDIOBJ previous = SelectObject(picture.dc(), brush);
    EXPECT_FALSE(DeleteObject(brush));
    // Once the brush is out of the context, the same delete succeeds; a second one then finds a
    // stale handle.
    SelectObject(picture.dc(), previous);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(SelectObject(picture.dc(), brush), nullptr);
    RECT rect{0, 0, 2, 2};
    EXPECT_EQ(FillRect(picture.dc(), &rect, brush), 0);
    EXPECT_EQ(picture.art(), "..\n..\n");
    EXPECT_FALSE(DeleteObject(picture.dc()));  // contexts go with DeleteDC
}

TEST(Objects, ABitmapLivesInOneMemoryContextAtATime) {
    Picture picture(2, 2);
    HDC other = CreateCompatibleDC(picture.dc());
    // The bitmap is still selected in the picture's own context, so the second context refuses it.
    EXPECT_EQ(SelectObject(other, picture.bitmap()), nullptr);
    EXPECT_FALSE(DeleteObject(picture.bitmap()));
    DeleteDC(other);
}

TEST(Objects, StockObjectsSurviveDeletion) {
    HGDIOBJ black = GetStockObject(BLACK_BRUSH);
    // Deleting a stock object reports success but has no effect; the fill below still paints black
    // with it.
    EXPECT_TRUE(DeleteObject(black));
    EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), GetStockObject(NULL_BRUSH));
    Picture picture(1, 1);
    RECT rect{0, 0, 1, 1};
    EXPECT_EQ(FillRect(picture.dc(), &rect, static_cast<HBRUSH>(black)), 1);
    EXPECT_EQ(picture.at(0, 0), kBlack);
    EXPECT_EQ(GetStockObject(3), nullptr);  // no such stock object here
    EXPECT_EQ(GetStockObject(99), nullptr);
}

TEST(Objects, UnusableRequestsAreRefused) {
    EXPECT_EQ(CreatePen(1, 1, kBlack), nullptr);  // dashed pens are not offered
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, -1, 5), nullptr);
    // This would be 2^40 pixels, or 4 TiB at 32 bits each.
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 1 << 20, 1 << 20), nullptr);
    // A zero size is not refused but gives a bitmap one pixel wide.
    HBITMAP empty = CreateCompatibleBitmap(nullptr, 0, 0);
    EXPECT_EQ(BitmapInfo(empty).bmWidth, 1);
    DeleteObject(empty);
    EXPECT_EQ(GetObjectW(GetStockObject(BLACK_PEN), sizeof(BITMAP), nullptr), 0);
}

TEST(Objects, SystemMetricsDescribeTheScreen) {
    const std::pair<int, int> kMetrics[] = {
        {SM_CXSCREEN, 240}, {SM_CYSCREEN, 320}, {SM_CYCAPTION, 26}, {SM_CYMENU, 26}, {1000, 0}};
    // An unknown index such as 1000 answers 0.
    for (auto [index, value] : kMetrics) EXPECT_EQ(GetSystemMetrics(index), value) << index;
}

}  // namespace
