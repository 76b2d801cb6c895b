// A render thread composing into a bitmap while another thread copies it:
// every copy sees whole pixels, and (under ThreadSanitizer) no data race.
#include <atomic>
#include <thread>

#include "tests/platform/gdi/picture.h"

namespace {

TEST(Threads, CopiesFromABitmapBeingDrawnSeeWholePixels) {
    Picture back(64, 48), screen(64, 48);
    std::atomic<bool> done{false};
    std::thread render([&] {
        HDC dc = back.dc();  // the render thread owns this context from here on
        HBRUSH red = CreateSolidBrush(kRed), blue = CreateSolidBrush(kBlue);
        for (int i = 0; i < 200; ++i) {
            RECT all{0, 0, 64, 48};
            FillRect(dc, &all, i % 2 ? red : blue);
        }
        DeleteObject(red);
        DeleteObject(blue);
        done = true;
    });
    HDC front = screen.dc();
    bool whole = true;
    while (!done) {
        BitBlt(front, 0, 0, 64, 48, back.dc(), 0, 0, SRCCOPY);
        const COLORREF seen = GetPixel(front, 63, 47);
        whole = whole && (seen == kRed || seen == kBlue || seen == kWhite);
    }
    render.join();
    EXPECT_TRUE(whole);
}

TEST(Threads, CopiesBetweenTwoBitmapsInBothDirectionsAtOnceDoNotDeadlock) {
    Picture first(32, 32, kRed), second(32, 32, kBlue);
    auto copyInto = [](const Picture& target, const Picture& source) {
        for (int i = 0; i < 300; ++i)
            TransparentImage(target.dc(), 0, 0, 32, 32, source.bitmap(), 0, 0, 32, 32, kMagenta);
    };
    std::thread forth(copyInto, std::cref(first), std::cref(second));
    std::thread back(copyInto, std::cref(second), std::cref(first));
    forth.join();
    back.join();
    EXPECT_EQ(first.at(5, 5), second.at(5, 5));  // whichever copy came last
}

}  // namespace
