/*
 * Checks the combo box control from outside: tests send it pen taps, keys and window messages on a
 * headless device, then look at the open list's window, the box's text and selection, and the
 * notification codes the parent received. A test usually builds a box in a fresh parent, acts on
 * it, lets the message queue settle and only then reads the result. Codes gather in the parent
 * until a test takes them, so taking them both checks one step and clears the way for the next.
 * Positions are screen pixels worked out from the real window rectangles and the row height.
 */
#include "platform/controls/combo_box.h"

#include <string>

#include "platform/controls/controls.h"
#include "tests/platform/controls/control_test_support.h"

namespace control_test {
namespace {

constexpr int kTop = 26;  // the parent's client area starts below the navigation bar
constexpr int kBoxHeight = 20;
// An open list showing n whole rows is n * 16 + 2 pixels high, as it has a one-pixel border above
// and below: five rows make 82.
constexpr int kRowHeight = 16;
constexpr int kListId = 1012;

// The order matters: the typing test relies on two entries starting with 8, two with 9 and only
// the last with 1.
const char16_t* const kTimes[] = {u"8:00 AM", u"8:30 AM", u"9:00 AM", u"9:30 AM", u"10:00 AM"};

// Fixture that builds the box and turns rows and boxes into tap positions. Helpers that tap also
// settle, so the list has opened or closed by the time they return.
class ComboBoxTest : public ControlTest {
protected:
    // A drop-down list at (20, top) in the parent, 100 wide and `height`
    // high with its list, holding `count` entries from kTimes (or numbered
    // ones beyond).
    HWND MakeCombo(int top, int height, int count) {
        MakeParent();
        HWND box = MakeChild(u"COMBOBOX", u"", CBS_DROPDOWNLIST | WS_TABSTOP,
                             {20, top, 120, top + height}, kListId);
        for (int i = 0; i < count; ++i) {
            const std::u16string text = i < 5 ? kTimes[i] : u"Entry " + Number(i);
            // Each entry must land at the index it was added at, so the list is unsorted; in text
            // order "10:00 AM" would come first, not at 4.
            EXPECT_EQ(SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())),
                      i);
        }
        EXPECT_TRUE(Settle());
        return box;
    }

    static std::u16string Number(int i) {
        std::u16string digits;
        for (const char c : std::to_string(i)) digits += static_cast<char16_t>(c);
        return digits;
    }

    // The open list is a window of its own, found by its class name; null stands for a closed list
    // throughout these tests.
    static HWND OpenList() { return FindWindowW(u"ComboLBox", nullptr); }

    static RECT ScreenRect(HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect;
    }

    // Taps the middle of the box.
    static void TapBox(HWND box) {
        const RECT rect = ScreenRect(box);
        Tap((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        Settle();
    }

    // Taps the text of the row-th visible row of the open list.
    static void TapRow(int row) {
        // The list must be open. Row 3 is tapped at 1 + 3 * 16 + 8 = 57 pixels below the list's
        // top, the middle of the row, and 20 pixels in from the left, clear of the scroll bar.
        const RECT list = ScreenRect(OpenList());
        Tap(list.left + 20, list.top + 1 + row * kRowHeight + kRowHeight / 2);
        Settle();
    }

    static std::u16string Text(HWND box) {
        WCHAR text[32] = {};
        GetWindowTextW(box, text, 32);
        return text;
    }

    // Empties the parent's record, so a second call returns only what came after the first. Every
    // command must come from the box under test, so a test whose other controls notify the parent
    // can't use this.
    std::vector<WORD> TakeCodes() {
        std::vector<WORD> codes;
        for (const Command& command : TakeCommands()) {
            EXPECT_EQ(command.id, kListId);
            codes.push_back(command.code);
        }
        return codes;
    }
};

using Codes = std::vector<WORD>;

TEST_F(ComboBoxTest, TapsOpenTheListBelowTheBoxAndChooseAnEntry) {
    HWND box = MakeCombo(20, 111, 5);
    SendMessageW(box, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(ScreenRect(box).bottom - ScreenRect(box).top, kBoxHeight)
        << "the box keeps its own height; the rest is its list's";
    EXPECT_EQ(Text(box), u"8:30 AM");
    EXPECT_TRUE(TakeCodes().empty()) << "CB_SETCURSEL does not notify";

    TapBox(box);
    ASSERT_NE(OpenList(), nullptr);
    EXPECT_EQ(TakeCodes(), Codes{CBN_DROPDOWN});
    const RECT list = ScreenRect(OpenList());
    EXPECT_EQ(list.top, ScreenRect(box).bottom);
    EXPECT_EQ(list.bottom - list.top, 5 * kRowHeight + 2) << "five entries need no more";
    // The pixel lies two rows of pixels into row 1, the selected one, and near the right edge,
    // where the short text doesn't reach.
    EXPECT_EQ(ScreenPixel(list.right - 5, list.top + 1 + kRowHeight + 2), RGB(16, 40, 112))
        << "the selection is highlighted";

    TapRow(3);
    EXPECT_EQ(OpenList(), nullptr);
    // The comparison is exact, so the order counts: the list reports its closing before the new
    // selection.
    EXPECT_EQ(TakeCodes(), (Codes{CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(Text(box), u"9:30 AM");

    TapBox(box);
    TapRow(3);
    EXPECT_EQ(TakeCodes(), (Codes{CBN_DROPDOWN, CBN_CLOSEUP})) << "the same entry changes nothing";
}

TEST_F(ComboBoxTest, ATapOutsideOrOnTheBoxClosesWithoutChoosingAndReachesNothingElse) {
    HWND box = MakeCombo(20, 111, 5);
    SendMessageW(box, CB_SETCURSEL, 0, 0);
    // The first point is on the parent, away from box and list. The second is on the box itself:
    // its top is at 20 + 26 = 46 on the screen, so 56 is halfway down its 20 pixels.
    for (const POINT outside : {POINT{200, 250}, POINT{60, 20 + kTop + 10}}) {
        TapBox(box);
        ASSERT_NE(OpenList(), nullptr);
        // Drops the codes and pen-ups left by the opening tap, so that the checks below see the
        // closing tap alone.
        TakeCodes();
        TakePenUps();
        Tap(outside.x, outside.y);
        Settle();
        EXPECT_EQ(OpenList(), nullptr);
        EXPECT_EQ(TakeCodes(), Codes{CBN_CLOSEUP});
        EXPECT_EQ(TakePenUps(), 0u) << "the parent saw the tap at " << outside.x;
        EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 0);
    }
}

// A box the user may type into (a time): the first tap into its field
// selects the whole text, so that what is typed replaces it; a further tap
// places the caret where it lands, and typing goes there.
TEST_F(ComboBoxTest, TheFirstTapIntoTheTypingFieldSelectsItsText) {
    MakeParent();
    HWND box = MakeChild(u"COMBOBOX", u"", CBS_DROPDOWN | WS_TABSTOP, {20, 20, 120, 131}, kListId);
    for (const char16_t* time : kTimes)
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(time));
    SendMessageW(box, CB_SETCURSEL, 4, 0);
    HWND other = MakeChild(u"EDIT", u"", WS_TABSTOP, {20, 100, 120, 120}, 1013);
    // The focus has to start elsewhere, or the tap below would not be the one that brings the user
    // into the field.
    SetFocus(other);
    ASSERT_TRUE(Settle());
    // Posts the characters as device input rather than sending them to the box, so they go
    // wherever the focus and caret really are.
    const auto type = [](std::u16string_view text) {
        for (char16_t c : text) {
            device::InputEvent event{device::InputKind::Character};
            event.character = c;
            device::PostInput(event);
        }
        Settle();
    };
    const RECT rect = ScreenRect(box);
    const int middle = (rect.top + rect.bottom) / 2;
    Tap(rect.left + 30, middle);  // into "10:00 AM", between its characters
    Settle();
    type(u"9:15");
    EXPECT_EQ(Text(box), u"9:15");
    Tap(rect.left + 4, middle);  // before the first character
    Settle();
    type(u"1");
    // The caret stood before "9:15", so the 1 goes in front; had this tap selected the text again,
    // only "1" would be left.
    EXPECT_EQ(Text(box), u"19:15");
    EXPECT_EQ(OpenList(), nullptr) << "a tap into the field opens no list";
}

TEST_F(ComboBoxTest, TheOpeningPenSlidesOntoAnEntryAndChoosesIt) {
    HWND box = MakeCombo(20, 111, 5);
    const RECT rect = ScreenRect(box);
    Press(60, rect.top + 5);
    // The pen is still down here. The list must have opened before its rectangle is read for the
    // slide.
    Settle();
    const RECT list = ScreenRect(OpenList());
    Move(60, list.top + 1 + 2 * kRowHeight + 5);
    Release(60, list.top + 1 + 2 * kRowHeight + 5);
    Settle();
    EXPECT_EQ(OpenList(), nullptr);
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 2);
}

TEST_F(ComboBoxTest, KeysChangeTheSelectionOfTheBoxAndChooseInTheOpenList) {
    HWND box = MakeCombo(20, 111, 5);
    SetFocus(box);
    // From no selection the keys lead to 0, stay at 0 on Up, then go to 1 and 2. Only real moves
    // notify.
    Key(VK_DOWN);
    EXPECT_EQ(TakeCodes(), Codes{CBN_SELCHANGE});
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 0) << "Down from no selection: the first";
    Key(VK_UP);
    EXPECT_TRUE(TakeCodes().empty()) << "nothing above the first";
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(TakeCodes(), (Codes{CBN_SELCHANGE, CBN_SELCHANGE}));
    EXPECT_EQ(Text(box), u"9:00 AM");

    SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);
    Key(VK_DOWN);
    Settle();
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 2) << "the open list only highlights";
    Key(VK_RETURN);
    Settle();
    EXPECT_EQ(OpenList(), nullptr);
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(TakeCodes(), (Codes{CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELCHANGE}));

    SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);
    // Up highlights entry 2, but Escape drops the highlight and the selection stays at 3.
    Key(VK_UP);
    Key(VK_ESCAPE);
    Settle();
    EXPECT_EQ(OpenList(), nullptr);
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 3);
    // Clears what opening and escaping reported, so that the count after the typing holds nothing
    // else.
    TakeCodes();

    // A typed character: the next entry that starts with it, round to the first.
    const struct {
        const char* typed;
        // The search starts after the current selection, 3 at first: "1" finds 4, "8" wraps round
        // to 0, the next "8" moves on to 1 and "9" to 2. Nothing starts with "x", so 2 stays and
        // no code is sent, which leaves four.
        LRESULT selection;
    } typing[] = {{"1", 4}, {"8", 0}, {"8", 1}, {"9", 2}, {"x", 2}};
    for (const auto& t : typing) {
        device::InputEvent character{device::InputKind::Character};
        character.character = static_cast<WCHAR>(t.typed[0]);
        device::PostInput(character);
        Settle();
        EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), t.selection) << t.typed;
    }
    EXPECT_EQ(TakeCodes().size(), 4u) << "one CBN_SELCHANGE for each move";
}

TEST_F(ComboBoxTest, OpensAboveTheBoxWhenTheScreenHasNoRoomBelow) {
    // The Times page's end list: 111 dialog units high, near the bottom.
    HWND box = MakeCombo(195, 180, 48);
    TapBox(box);
    ASSERT_NE(OpenList(), nullptr);
    const RECT list = ScreenRect(OpenList());
    EXPECT_EQ(list.bottom, ScreenRect(box).top);
    // Of the 180 pixels asked for, the box takes 20 and leaves 160; the border takes 2, and 158
    // hold nine whole rows of 16. The list is therefore 146 high, not 160.
    EXPECT_EQ(list.bottom - list.top, 9 * kRowHeight + 2) << "as high as the box was made";
    SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(ComboBoxTest, TheScrollBarBringsTheLastEntryIntoReach) {
    HWND box = MakeCombo(20, 111, 30);
    TapBox(box);
    const RECT list = ScreenRect(OpenList());
    const int barX = list.right - 7;
    // The thumb starts at the top of the track (below the 13-pixel arrow box):
    // drag it to the bottom.
    Press(barX, list.top + 1 + 13 + 3);
    Move(barX, list.bottom - 5);
    Release(barX, list.bottom - 5);
    Settle();
    ASSERT_NE(OpenList(), nullptr) << "scrolling keeps the list open";
    // The number of whole rows in view; once scrolled to the end, the last of them shows entry 29
    // of 0 to 29.
    const int rows = (list.bottom - list.top - 2) / kRowHeight;
    TapRow(rows - 1);
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 29);

    TapBox(box);
    // Uses the rectangle from the first opening, so the list must open in the same place again,
    // scrolled to show the selected last entry. One row up puts entry 28 in the last visible row.
    Tap(barX, list.top + 5);  // the up arrow: one row up from the end
    Settle();
    TapRow(rows - 1);
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 28);
}

TEST_F(ComboBoxTest, AnswersTheListMessages) {
    HWND box = MakeCombo(20, 111, 5);
    // The text pointer serves both ways: a string to look for, or, with CB_GETLBTEXT, the caller's
    // buffer to be filled, which must then be writable.
    const auto send = [&](UINT message, WPARAM wParam, const char16_t* text) {
        return SendMessageW(box, message, wParam, reinterpret_cast<LPARAM>(text));
    };
    struct Case {
        UINT message;
        WPARAM wParam;
        const char16_t* text;
        LRESULT expected;
        const char* what;
    };
    // The cases share one box and run in order. A search begins after the given index: -1 starts
    // at the first entry, 3 looks at 4 and then 0, and 2 comes back to 2 last. The closing
    // CB_GETCURSEL depends on the failed selection of 9 just before it.
    const Case cases[] = {
        {CB_GETCOUNT, 0, nullptr, 5, "count"},
        {CB_GETLBTEXTLEN, 4, nullptr, 8, "length of \"10:00 AM\""},
        {CB_GETLBTEXTLEN, 5, nullptr, CB_ERR, "length past the end"},
        {CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), u"9:00 am", 2, "case is ignored"},
        {CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), u"9:00", CB_ERR, "the whole text"},
        {CB_FINDSTRINGEXACT, 3, u"8:00 AM", 0, "the search wraps around"},
        {CB_FINDSTRINGEXACT, 2, u"9:00 AM", 2, "reaches the start last"},
        {CB_SETCURSEL, 4, nullptr, 4, "select"},
        {CB_SETCURSEL, 9, nullptr, CB_ERR, "out of range"},
        {CB_GETCURSEL, 0, nullptr, CB_ERR, "out of range clears the selection"},
    };
    for (const Case& c : cases) EXPECT_EQ(send(c.message, c.wParam, c.text), c.expected) << c.what;

    WCHAR text[16] = {};
    EXPECT_EQ(send(CB_GETLBTEXT, 4, text), 8);
    EXPECT_EQ(std::u16string(text), u"10:00 AM");
    EXPECT_EQ(send(CB_GETLBTEXT, 7, text), CB_ERR);
    // Letter case beyond ASCII: "CAFÉ", "ŻUBR" and "ДОМ" are "café", "żubr"
    // and "дом", but "źubr" is another word.
    for (const char16_t* entry : {u"CAF\u00c9", u"\u017bUBR", u"\u0414\u041e\u041c"})
        send(CB_ADDSTRING, 0, entry);
    // The three added entries follow the five times, so they have the indexes 5, 6 and 7.
    EXPECT_EQ(send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), u"caf\u00e9"), 5);
    EXPECT_EQ(send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), u"\u017cubr"), 6);
    EXPECT_EQ(send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), u"\u017aubr"), CB_ERR);
    EXPECT_EQ(send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), u"\u0434\u043e\u043c"), 7);
    SendMessageW(box, CB_SETCURSEL, 5, 0);
    EXPECT_EQ(GetWindowTextLengthW(box), 4);
    // Emptying the list must also clear the selection made above and the text the box shows.
    send(CB_RESETCONTENT, 0, nullptr);
    EXPECT_EQ(send(CB_GETCOUNT, 0, nullptr), 0);
    EXPECT_EQ(send(CB_GETCURSEL, 0, nullptr), CB_ERR);
    EXPECT_EQ(Text(box), u"");
}

}  // namespace
}  // namespace control_test
