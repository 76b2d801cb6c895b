// The notes popup over the daily view of the running program, and the
// bubble's shape and outline that the day preview shares.
#include "day/notes_popup.h"

#include <gtest/gtest.h>

#include <string>

#include "core/app_state.h"
#include "day/daily_view.h"
#include "day/day_list.h"
#include "day/list_control.h"
#include "platform/base/text.h"
#include "platform/gdi/gdi.h"
#include "resources/day_resources.h"
#include "tests/day/day_fixture.h"

namespace {

using daytest::DayTest;
using daytest::kListLeftOnScreen;
using daytest::RowY;
using testdevice::WaitFor;
using testdevice::WaitUntilIdle;

// Trimming happens in the caller's buffer, from the end backwards. A tab does not count as a
// blank, so the last case keeps even the line end before it.
TEST(TrimTrailingBlanks, DropsSpacesAndLineEndsButNeverTheFirstCharacter) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"Call back  \r\n", u"Call back"},
        {u"a b", u"a b"},
        {u"   ", u" "},
        {u"\n\n", u"\n"},
        {u"", u""},
        {u"x\r\n\t", u"x\r\n\t"},
    };
    for (const auto& [text, trimmed] : cases) {
        WCHAR buffer[32] = {};
        device::CopyText(text, buffer, 32);
        TrimTrailingBlanks(buffer);
        EXPECT_EQ(std::u16string(buffer), trimmed) << device::ToUtf8(text);
    }
}

// Texts under 80 pixels get 85, those from 80 to 214 get 15 more than their own width, and wider
// ones get 215. The step at the cap goes down: 214 gives 229, but 215 gives 215.
TEST(BubbleWidth, IsNarrowForShortNotesAndCappedForLongOnes) {
    const std::pair<int, int> cases[] = {{60, 85},   {79, 85},   {80, 95},  {100, 115},
                                         {214, 229}, {215, 215}, {400, 215}};
    for (const auto& [text, bubble] : cases) EXPECT_EQ(BubbleWidth(text), bubble) << text;
}

class BubbleShapeTest : public testdevice::ScreenTest {
protected:
    static constexpr int kWidth = 100;
    static constexpr int kHeight = 50;

    // The region a popup of kWidth x kHeight gets for the mode.
    static HRGN Shape(PopupMode mode) {
        HWND window = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr,
                                      nullptr, nullptr, nullptr);
        HRGN region = CreateRectRgn(0, 0, kWidth, kHeight);
        CutBubbleRegion(window, mode, region);
        DestroyWindow(window);
        return region;
    }
};

// One expectation about a pixel. `inside` means part of the region in the shape test, and painted
// black in the outline test.
struct ShapePoint {
    int x, y;
    bool inside;
};

TEST_F(BubbleShapeTest, CornersAreRoundedAndTheTailPointsAtTheRow) {
    const int b = kHeight - 1;
    const int r = kWidth - 1;
    // The body's corners, five pixels deep, in every mode (the body of the
    // bubble below the row starts under its tail).
    const auto corners = [&](int top, int bottom) {
        return std::vector<ShapePoint>{
            {4, top, false},
            {5, top, true},
            {2, top + 1, false},
            {3, top + 1, true},
            {0, top + 4, false},
            {0, top + 5, true},
            {r - 4, top, false},
            {r - 5, top, true},
            {4, bottom, false},
            {5, bottom, true},
            {r, bottom - 4, false},
            {r, bottom - 5, true},
            {50, (top + bottom) / 2, true},
        };
    };
    const struct {
        PopupMode mode;
        std::vector<ShapePoint> points;
    } cases[] = {
        {BubbleAbove, corners(0, b - 10)},
        {BubbleBelow, corners(10, b)},
        {BubbleAtBottom, corners(0, b)},
    };
    for (const auto& c : cases) {
        HRGN region = Shape(c.mode);
        for (const ShapePoint& p : c.points)
            EXPECT_EQ(PtInRegion(region, p.x, p.y) != 0, p.inside)
                << "mode " << c.mode << " at " << p.x << "," << p.y;
        DeleteObject(region);
    }
    // The tail: one pixel at its tip, ten where it meets the body.
    const std::pair<PopupMode, int> tails[] = {{BubbleAbove, b}, {BubbleBelow, 0}};
    for (const auto& [mode, tip] : tails) {
        HRGN region = Shape(mode);
        const int towardsBody = mode == BubbleAbove ? -1 : 1;
        for (int i = 0; i < kTailHeight; ++i) {
            const int y = tip + towardsBody * i;
            EXPECT_FALSE(PtInRegion(region, kTailLeft - 1, y)) << mode << " row " << y;
            EXPECT_TRUE(PtInRegion(region, kTailLeft + i, y)) << mode << " row " << y;
            EXPECT_FALSE(PtInRegion(region, kTailLeft + i + 1, y)) << mode << " row " << y;
        }
        DeleteObject(region);
    }
}

TEST_F(BubbleShapeTest, TheOutlineFollowsTheRoundedCorners) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
    HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
    // A new bitmap has no defined content; after whitening, a black pixel can only come from the
    // outline.
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    HGDIOBJ previousPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // The last argument is one less than the height, and the bottom line is expected on row 49
    // itself. The width is passed whole, and the right line is expected at column 99.
    DrawBubbleOutline(dc, 0, 0, kWidth, kHeight - 1);
    const ShapePoint points[] = {
        {5, 0, true},          {4, 1, true},  {4, 0, false},   {1, 3, true},   {0, 5, true},
        {0, 4, false},         {0, 44, true}, {5, 49, true},   {93, 49, true}, {98, 45, true},
        {kWidth - 1, 5, true}, {94, 0, true}, {50, 25, false},
    };
    for (const ShapePoint& p : points)
        EXPECT_EQ(GetPixel(dc, p.x, p.y) == RGB(0, 0, 0), p.inside) << p.x << "," << p.y;
    // The old objects go back first, because a bitmap must not be deleted while it is selected
    // into a device context.
    SelectObject(dc, previousPen);
    SelectObject(dc, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// The event ends at 23:59 of its first day: the first nine characters of "20040517T080000" are
// "20040517T", and "235900" follows. Empty notes leave out the DESCRIPTION line altogether instead
// of writing an empty one.
std::string Lines(const std::string& start, const std::string& notes) {
    return "DTSTART:" + start + "\r\nDTEND:" + start.substr(0, 9) + "235900\r\nSUMMARY:Item\r\n" +
           (notes.empty() ? "" : "DESCRIPTION:" + notes + "\r\n");
}

// Removes the first backslash only, which is enough for the one escaped comma in the wrapped
// notes. The text must contain a backslash, or erase throws.
std::string Unescaped(std::string text) {
    text.erase(text.find('\\'), 1);
    return text;
}

// The alarm carries a DESCRIPTION of its own. An event with this alarm and no notes must still
// show "(No Notes)", not the alarm's "x".
constexpr char kAlarm[] =
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:x\r\nEND:VALARM\r\n";

// What the open popup shows, and where.
struct Popup {
    HWND window = nullptr;
    RECT frame{};
    std::u16string text;
};

// Recognises the popup by its text control in the active window. Anything else gives an empty
// Popup with a null window, so callers can poll this for both opening and closing.
Popup OpenPopup() {
    Popup popup;
    popup.window = GetActiveWindow();
    if (GetDlgItem(popup.window, IDC_NOTES_TEXT) == nullptr) return {};
    GetWindowRect(popup.window, &popup.frame);
    WCHAR text[kNotesLength] = {};
    GetDlgItemTextW(popup.window, IDC_NOTES_TEXT, text, kNotesLength);
    popup.text = text;
    return popup;
}

bool IsBubbleYellow(int x, int y) { return testdevice::PixelAt(x, y) == 0xFFFF80u; }

// The placement the open popup shows: its tail at the bottom (above the
// row), at the top (below the row), or no tail (at the bottom of the
// screen). Read five pixels into the window's bottom or top, at the tail and
// at the window's left side, which only the body covers. A bubble at the
// bottom of the screen may reach under the navigation bar.
PopupMode ShownMode(const Popup& popup) {
    const int tail = popup.frame.left + kTailLeft + 2;
    const int side = popup.frame.left + 3;
    const int top = popup.frame.top + 5;
    const int bottom = popup.frame.bottom - 6;
    if (!IsBubbleYellow(side, bottom) && IsBubbleYellow(tail, bottom)) return BubbleAbove;
    if (!IsBubbleYellow(side, top) && IsBubbleYellow(tail, top)) return BubbleBelow;
    if (IsBubbleYellow(side, bottom)) return BubbleAtBottom;
    return static_cast<PopupMode>(-1);
}

// Taps the icon column of the row and waits for the popup.
Popup TapIcons(int row) {
    testdevice::Tap(kListLeftOnScreen + ListColumnWidth(DailyViewList(), kTimeColumn) + 5,
                    RowY(row));
    WaitFor([] { return OpenPopup().window != nullptr; });
    WaitUntilIdle();
    return OpenPopup();
}

void ClosePopup() {
    // Waiting until the popup is gone keeps the next TapIcons from taking the old one for its own.
    testdevice::Tap(200, 250);
    WaitFor([] { return OpenPopup().window == nullptr; });
    WaitUntilIdle();
}

class NotesPopupTest : public DayTest {};

TEST_F(NotesPopupTest, TheBubbleGoesBelowARowNearTheTopAndAboveTheOthers) {
    const std::string wrapped =
        "Bring the insurance card and the letter from the hospital\\, and ask about the X-ray "
        "that was taken in March before the next visit";
    AddEvent("a", Lines("20040517T080000", "Short"));
    AddEvent("b", Lines("20040517T080100", "") + kAlarm);
    AddEvent("c", Lines("20040517T080200", "\\n\\n"));
    AddEvent("d", Lines("20040517T080300", "Bring the insurance card"));
    AddEvent("e", Lines("20040517T080400", wrapped));
    RunProgram([&] {
        TapDayCell(3, 1);
        const struct {
            int row;
            std::u16string text;
            LONG mode;
        } cases[] = {
            {0, u"Short", BubbleBelow},
            {1, u"(No Notes)", BubbleAbove},
            {2, u"\n", BubbleAbove},  // blanks only: the first one stays
            {3, u"Bring the insurance card", BubbleAbove},
            {4, device::FromUtf8(Unescaped(wrapped)), BubbleAbove},
        };
        int widths[5] = {};
        for (const auto& c : cases) {
            const Popup popup = TapIcons(c.row);
            ASSERT_NE(popup.window, nullptr) << c.row;
            EXPECT_EQ(popup.text, c.text) << c.row;
            EXPECT_EQ(ShownMode(popup), c.mode) << c.row;
            const int height = popup.frame.bottom - popup.frame.top;
            const int rowTop = RowY(c.row) - daytest::kRowHeight / 2;
            // The tail reaches 4 pixels into the row, from above or below.
            EXPECT_EQ(popup.frame.top, c.mode == BubbleBelow ? rowTop + 4 : rowTop - height + 4);
            EXPECT_EQ(popup.frame.left, kListLeftOnScreen + 5);
            widths[c.row] = popup.frame.right - popup.frame.left;
            ClosePopup();
        }
        EXPECT_EQ(widths[0], 85);
        EXPECT_GT(widths[3], 85);
        EXPECT_LT(widths[3], 215);
        EXPECT_GT(widths[4], 200) << "wrapped at the widest";
        EXPECT_LE(widths[4], 215);
    });
}

TEST_F(NotesPopupTest, LongNotesAreCutAndTheBubbleSitsAtTheBottomOfTheScreen) {
    // 598 characters and a blank where the notes are cut, then more.
    std::string notes;
    for (int word = 0; notes.size() < 588; ++word) notes += "MWM" + std::to_string(word % 10) + " ";
    notes = notes.substr(0, 598) + " and more after the cut";
    AddEvent("long", Lines("20040517T080000", notes));
    RunProgram([&] {
        TapDayCell(3, 1);
        const Popup popup = TapIcons(0);
        ASSERT_NE(popup.window, nullptr);
        EXPECT_EQ(popup.text, device::FromUtf8(notes.substr(0, 594) + "..."));
        EXPECT_EQ(ShownMode(popup), BubbleAtBottom);
        EXPECT_EQ(popup.frame.bottom, 320);
        EXPECT_GT(popup.frame.right - popup.frame.left, 150);
        EXPECT_LE(popup.frame.right - popup.frame.left, 215);
        // A tap beside it closes it, as any tap does.
        ClosePopup();
        EXPECT_EQ(AppState.viewMode, DayList);
    });
}

}  // namespace
