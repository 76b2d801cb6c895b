/*
 * Drives a slider with simulated presses, moves, taps and keys, and checks both the position it
 * ends at and the WM_HSCROLL codes it sends its parent. MakeSlider builds the two windows and puts
 * RecordScrolls in front of the parent's window procedure; from then on each scroll message lands
 * in the file-wide scrolls list, which the tests read directly or drain through TakeCodes.
 * MakeSlider has to come first in a test, since it empties that list and sets parentProc.
 */
#include "platform/controls/trackbar.h"

#include <vector>

#include "platform/controls/controls.h"
#include "tests/platform/controls/control_test_support.h"

namespace control_test {
namespace {

constexpr int kTop = 26;  // the parent's client area starts below the navigation bar
// The colour picker's slider: 83 x 12 dialog units at (10, 100) in the parent.
constexpr RECT kPlace{10, 100, 134, 120};
constexpr int kMiddleY = kTop + 110;
constexpr int kFirstCentre = 10 + 7;  // the thumb's centre at the minimum, on the screen

struct Scroll {
    WORD code;
    WORD position;
};
std::vector<Scroll> scrolls;
WNDPROC parentProc = nullptr;

LRESULT CALLBACK RecordScrolls(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HSCROLL) scrolls.push_back({LOWORD(wParam), HIWORD(wParam)});
    return CallWindowProcW(parentProc, window, message, wParam, lParam);
}

class TrackbarTest : public ControlTest {
protected:
    HWND MakeSlider() {
        scrolls.clear();
        MakeParent();
        parentProc = reinterpret_cast<WNDPROC>(
            SetWindowLongW(parent_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordScrolls)));
        HWND slider =
            MakeChild(TRACKBAR_CLASSW, u"", TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, kPlace, 1027);
        SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELONG(0, 240));
        Settle();
        return slider;
    }

    static LRESULT Position(HWND slider) { return SendMessageW(slider, TBM_GETPOS, 0, 0); }

    // Settles first so that pending input is handled, then empties the list, so the next call
    // returns just the codes sent since this one.
    static std::vector<WORD> TakeCodes() {
        Settle();
        std::vector<WORD> codes;
        for (const Scroll& scroll : scrolls) codes.push_back(scroll.code);
        scrolls.clear();
        return codes;
    }
};

using Codes = std::vector<WORD>;

TEST_F(TrackbarTest, TheThumbIsDraggedToPositions) {
    HWND slider = MakeSlider();
    struct Case {
        int x;
        LRESULT lowest, highest;
        const char* where;
    };
    // One pixel is about 2.2 positions (240 / 109), hence the tolerance: 27 pixels give about 59,
    // within 55 to 65. The two ends must be exact.
    const Case cases[] = {
        {kFirstCentre + 54, 115, 125, "the middle"},
        {230, 240, 240, "past the right end"},
        {kFirstCentre + 27, 55, 65, "a quarter"},
        {0, 0, 0, "past the left end"},
    };
    for (const Case& c : cases) {
        SendMessageW(slider, TBM_SETPOS, TRUE, 120);
        Settle();
        // The thumb's centre travels 109 pixels over 240 positions, so position 120 puts it 54
        // pixels on, at x 71, where the press has to land to grab it.
        const int from = kFirstCentre + static_cast<int>(120 * 109 / 240);
        Press(from, kMiddleY);
        Move((from + c.x) / 2, kMiddleY);
        Move(c.x, kMiddleY);
        Release(c.x, kMiddleY);
        Settle();
        EXPECT_GE(Position(slider), c.lowest) << c.where;
        EXPECT_LE(Position(slider), c.highest) << c.where;
        // Stops here on too few messages, because the checks below index back from the end.
        ASSERT_GE(scrolls.size(), 3u) << c.where;
        EXPECT_EQ(scrolls[scrolls.size() - 3].code, TB_THUMBTRACK) << c.where;
        EXPECT_EQ(scrolls[scrolls.size() - 2].code, TB_THUMBPOSITION) << c.where;
        EXPECT_EQ(scrolls[scrolls.size() - 2].position, Position(slider)) << c.where;
        EXPECT_EQ(scrolls.back().code, TB_ENDTRACK) << c.where;
        scrolls.clear();
    }
}

TEST_F(TrackbarTest, ChannelTapsMoveAPageAndKeysOnePosition) {
    HWND slider = MakeSlider();
    Tap(120, kMiddleY);  // right of the thumb at 0
    EXPECT_EQ(TakeCodes(), (Codes{TB_PAGEDOWN, TB_ENDTRACK}));
    EXPECT_EQ(Position(slider), 48) << "a fifth of the range";
    // At 48 the thumb's centre is near x 38 (17 + 48 * 109 / 240), so x 12 is in the channel
    // before it.
    Tap(kFirstCentre - 5, kMiddleY + 8);  // left of it
    EXPECT_EQ(TakeCodes(), (Codes{TB_PAGEUP, TB_ENDTRACK}));
    EXPECT_EQ(Position(slider), 0);

    Key(VK_RIGHT);
    Key(VK_RIGHT);
    Key(VK_LEFT);
    EXPECT_EQ(TakeCodes(),
              (Codes{TB_LINEDOWN, TB_ENDTRACK, TB_LINEDOWN, TB_ENDTRACK, TB_LINEUP, TB_ENDTRACK}));
    EXPECT_EQ(Position(slider), 1);
    Key(VK_LEFT);
    Key(VK_LEFT);
    Settle();
    EXPECT_EQ(Position(slider), 0) << "kept within the range";
}

TEST_F(TrackbarTest, ThePositionStaysWithinTheRange) {
    HWND slider = MakeSlider();
    SendMessageW(slider, TBM_SETPOS, TRUE, 300);
    EXPECT_EQ(Position(slider), 240);
    // The position is 240 here, so lowering the maximum has to pull it down too.
    SendMessageW(slider, TBM_SETRANGEMAX, TRUE, 100);
    EXPECT_EQ(Position(slider), 100);
    SendMessageW(slider, TBM_SETRANGEMIN, TRUE, 20);
    SendMessageW(slider, TBM_SETPOS, TRUE, -5);
    EXPECT_EQ(Position(slider), 20);
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0), 20);
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), 100);
    EXPECT_TRUE(TakeCodes().empty()) << "the program's own moves are not reported";
}

}  // namespace
}  // namespace control_test
