// The edit box on the headless device, driven by the stylus and the keys.
#include <string>
#include <thread>

#include "platform/base/text.h"
#include "platform/controls/control_paint.h"
#include "platform/controls/controls.h"
#include "tests/platform/controls/control_test_support.h"

namespace control_test {
namespace {

// Drives real edit windows on the headless device and reads back their text, selection,
// notifications and screen pixels. Taps, keys and characters are posted as input events, so a test
// calls Settle() to have them handled before it checks anything, while SendMessageW and SetFocus
// act at once. Posted keys name no window and go to the box with the focus. Boxes are placed in
// the parent's client coordinates but tapped and measured in screen coordinates, which is why this
// offset is added to y. The notes fixture adds a multi-line box with the focus and a scroll bar.
constexpr int kTop = 26;  // the parent's client area starts below the navigation bar
// The background of selected text while the box has the focus. The pixel checks look for this
// exact colour, so it has to match what the control paints.
constexpr COLORREF kSelection = RGB(16, 40, 112);

class EditTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // The flags name no set of control classes, yet the call still has to succeed before an
        // edit box is made.
        const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), 0};
        ASSERT_TRUE(InitCommonControlsEx(&classes));
    }

    // The parent is made at the first box, so a test can put several boxes side by side by giving
    // each its own id. The border takes one pixel on each side: a box at {10, 10, 230, 30} has its
    // inside at {11, 11, 229, 29}.
    HWND MakeEdit(DWORD style, RECT rect, int id = 100, LPCWSTR text = u"") {
        if (!parent_) MakeParent();
        return MakeChild(u"EDIT", text, WS_BORDER | WS_TABSTOP | style, rect, id);
    }

    static std::u16string TextOf(HWND edit) {
        // The length leaves out the terminator, so one unit is added for it. The resize to the
        // copied count then drops it again; an empty box gives a buffer of one unit and a result
        // of none.
        std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, u'\0');
        text.resize(static_cast<std::size_t>(
            GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
        return text;
    }

    static std::pair<DWORD, DWORD> SelectionOf(HWND edit) {
        DWORD start = 0, end = 0;
        // The two pointers receive full 32-bit positions, where the packed return value has only
        // 16 bits for each. The start is the lower position even when the caret stands there, so
        // the pair does not tell at which end the caret is.
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }

    // Posts one half of a key stroke. Each press needs its release later, or the key would still
    // count as held for the keys that follow.
    static void Hold(UINT key, bool down) {
        device::InputEvent event{down ? device::InputKind::KeyDown : device::InputKind::KeyUp};
        event.key = key;
        device::PostInput(event);
    }

    // A key pressed while another (Shift, Ctrl) is held.
    static void Chord(UINT held, UINT key) {
        // The events are handled in the order posted, so the held key goes down before the other
        // key and comes up after it.
        Hold(held, true);
        Key(key);
        Hold(held, false);
    }

    // One event is posted for each UTF-16 unit, so an emoji arrives as two events and the box has
    // to join them itself.
    static void Type(std::string_view utf8) {
        for (char16_t unit : device::FromUtf8(utf8)) {
            device::InputEvent event{device::InputKind::Character};
            event.character = unit;
            device::PostInput(event);
        }
    }

    // The notifications of the box since the last call.
    std::vector<WORD> TakeCodes(HWND edit) {
        // The log is shared by the children of the parent. Commands from other windows that are
        // taken in the same call are dropped here.
        std::vector<WORD> codes;
        for (const Command& command : TakeCommands())
            if (command.source == reinterpret_cast<LPARAM>(edit)) codes.push_back(command.code);
        return codes;
    }
};

TEST_F(EditTest, TypedTextOfAnyScriptGoesInWithNotifications) {
    HWND edit = MakeEdit(ES_AUTOHSCROLL, {10, 10, 230, 30});
    ASSERT_TRUE(Settle());
    // The box covers y 10 to 30 in the client area, so 20 is its middle. The tap gives it the
    // focus that the typing needs.
    Tap(100, 20 + kTop);
    Type("Grüße, 日本, Ελλάδα 😀");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(TextOf(edit), u"Grüße, 日本, Ελλάδα 😀");
    // Eighteen characters of one unit each, spaces and commas included, and two units for the
    // emoji.
    EXPECT_EQ(GetWindowTextLengthW(edit), 20) << "UTF-16 units";
    const std::vector<WORD> codes = TakeCodes(edit);
    ASSERT_FALSE(codes.empty());
    // The tap is handled before the first character, so the focus notification leads the list.
    EXPECT_EQ(codes.front(), EN_SETFOCUS);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 19)
        << "one change per character; the surrogate pair is one";

    Key(VK_BACK);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(TextOf(edit), u"Grüße, 日本, Ελλάδα ") << "the pair goes whole";
    // Control characters and a half pair on its own type nothing.
    Type("\x01");
    // The first half of a pair has to wait for its second. The exclamation mark that follows is
    // not one, so the waiting half must be dropped and not joined to it or inserted.
    device::InputEvent half{device::InputKind::Character};
    half.character = 0xD83D;
    device::PostInput(half);
    Type("!");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(TextOf(edit), u"Grüße, 日本, Ελλάδα !");

    HWND other = MakeEdit(0, {10, 40, 230, 60}, 101);
    // Empties the log, so that what follows holds just the notifications of the focus change.
    // SetFocus sends them before it returns, and no Settle() is needed.
    TakeCommands();
    SetFocus(other);
    const std::vector<WORD> afterFocusMoved = TakeCodes(edit);
    ASSERT_EQ(afterFocusMoved.size(), 1u);
    EXPECT_EQ(afterFocusMoved[0], EN_KILLFOCUS);
}

TEST_F(EditTest, TextMessagesAndLimit) {
    HWND edit = MakeEdit(ES_AUTOHSCROLL, {10, 10, 230, 30}, 100, u"start");
    HWND notes = MakeEdit(ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL,
                          {10, 40, 230, 100}, 101);
    EXPECT_EQ(TextOf(edit), u"start");
    TakeCommands();

    EXPECT_TRUE(SetWindowTextW(edit, u"Lunch"));
    EXPECT_TRUE(SetWindowTextW(notes, u"a\r\nb"));
    EXPECT_EQ(TakeCodes(edit), std::vector<WORD>{EN_CHANGE}) << "a single line tells";
    EXPECT_TRUE(TakeCodes(notes).empty()) << "a multi-line box does not, as on the platform";
    // Setting the whole text counts as a fresh start and leaves the modified flag clear, although
    // the box has just sent a change notification.
    EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), 0);

    // Room for three characters and the terminator: "Lunch" is cut to "Lun".
    WCHAR small[4];
    EXPECT_EQ(GetWindowTextW(edit, small, 4), 3);
    EXPECT_EQ(std::u16string(small), u"Lun");

    SendMessageW(edit, EM_SETSEL, 0, -1);
    EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{0}, DWORD{5}));
    // Both pointers may be null. The answer then comes in the return value alone, the start in the
    // low word and the end in the high word.
    EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELONG(0, 5));
    // Positions 1 to 3 of "Lunch" hold "un". Putting "au" there gives "Lauch" and leaves the caret
    // after the new text, at 1 + 2 = 3.
    SendMessageW(edit, EM_SETSEL, 1, 3);
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"au"));
    EXPECT_EQ(TextOf(edit), u"Lauch");
    EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{3}, DWORD{3}));
    EXPECT_EQ(TakeCodes(edit), std::vector<WORD>{EN_CHANGE});
    // Replacing the selection counts as an edit, unlike setting the whole text, and raises the
    // modified flag.
    EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), 1);
    // A start of -1 takes the selection away and leaves the caret where it is. It must not be read
    // as a position.
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{3}, DWORD{3}));

    // "Lauch" has five units, so two of the three typed characters fit and the "c" is refused.
    SendMessageW(edit, EM_LIMITTEXT, 7, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 7);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 5, 5);
    Type("abc");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(TextOf(edit), u"Lauchab") << "typing stops at the limit";
    // This thread waits in join() and handles no messages meanwhile. A read that had to send a
    // message to the window's own thread would therefore never return. The join also keeps the
    // captured window handle alive for the reader.
    std::thread([&] {
        WCHAR text[16];  // another thread reads the window's text directly
        GetWindowTextW(edit, text, 16);
        EXPECT_EQ(std::u16string(text), u"Lauchab") << "read from another thread";
    }).join();
    // A single line takes pasted or replaced text up to its first line break.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"one\ntwo"));
    EXPECT_EQ(TextOf(edit), u"one");
    SendMessageW(notes, EM_SETSEL, 0, -1);
    // The lone line feed becomes a carriage return and line feed, while the break that is already
    // complete must not be doubled.
    SendMessageW(notes, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"one\ntwo\r\nthree"));
    EXPECT_EQ(TextOf(notes), u"one\r\ntwo\r\nthree");
}

TEST_F(EditTest, KeysMoveTheCaretAndShiftSelects) {
    // Seven units: "a" at 0, the pair at 1 and 2, then "c" at 3 up to "f" at 6. Position 2 lies
    // inside the pair, and the caret may not stop there.
    HWND edit = MakeEdit(ES_AUTOHSCROLL, {10, 10, 230, 30}, 100, u"a\U0001F600cdef");
    SetFocus(edit);
    struct Step {
        UINT held;  // 0: none
        UINT key;
        DWORD start, end;
    };
    // Each step starts from where the one before left the caret. With 0 to 6 selected, Right goes
    // to the end at 6 and not to 1; with 1 to 3 selected, Left goes to the start at 1 and not to
    // 0. From 1, Right jumps over the pair to 3.
    const Step steps[] = {
        {0, VK_END, 7, 7},        {0, VK_LEFT, 6, 6},          {VK_SHIFT, VK_HOME, 0, 6},
        {0, VK_RIGHT, 6, 6},      {0, VK_HOME, 0, 0},          {0, VK_RIGHT, 1, 1},
        {0, VK_RIGHT, 3, 3},      {VK_SHIFT, VK_LEFT, 1, 3},   {0, VK_LEFT, 1, 1},
        {VK_SHIFT, VK_END, 1, 7}, {VK_CONTROL, VK_HOME, 0, 0},
    };
    for (const Step& step : steps) {
        step.held ? Chord(step.held, step.key) : Key(step.key);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(SelectionOf(edit), std::make_pair(step.start, step.end))
            << "key " << step.key << " held " << step.held;
    }
    // The caret stands at 0. The first Delete takes "a", the second takes both units of the pair.
    Key(VK_DELETE);
    Key(VK_DELETE);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(TextOf(edit), u"cdef");
    Chord(VK_SHIFT, VK_RIGHT);
    Type("X");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(TextOf(edit), u"Xdef") << "typing replaces the selection";
}

TEST_F(EditTest, ClipboardCopiesCutsAndPastesBetweenBoxes) {
    HWND subject = MakeEdit(ES_AUTOHSCROLL, {10, 10, 230, 30}, 100, u"Dentist");
    HWND notes = MakeEdit(ES_MULTILINE | ES_WANTRETURN, {10, 40, 230, 100}, 101, u"");
    SetFocus(subject);
    Chord(VK_CONTROL, 'A');
    Chord(VK_CONTROL, 'C');
    // The keys have to be handled before the focus moves, or those still queued could reach the
    // other box.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(device::ClipboardText(), u"Dentist");
    EXPECT_EQ(TextOf(subject), u"Dentist");

    SetFocus(notes);
    Chord(VK_CONTROL, 'V');
    // Return goes in after the pasted word, where the paste left the caret, so the second paste
    // lands on a new line.
    Key(VK_RETURN);
    Chord(VK_CONTROL, 'V');
    ASSERT_TRUE(Settle());
    EXPECT_EQ(TextOf(notes), u"Dentist\r\nDentist");

    // The desktop's line feeds become the box's line breaks, and back.
    Chord(VK_CONTROL, 'A');
    Chord(VK_CONTROL, 'X');
    ASSERT_TRUE(Settle());
    EXPECT_EQ(TextOf(notes), u"");
    EXPECT_EQ(device::ClipboardText(), u"Dentist\nDentist");
    SetFocus(subject);
    // End drops the selection that Ctrl+A left in this box. Without it the paste would replace the
    // word and not follow it.
    Key(VK_END);
    Chord(VK_CONTROL, 'V');
    ASSERT_TRUE(Settle());
    EXPECT_EQ(TextOf(subject), u"DentistDentist") << "one line takes the first line";

    // The messages of an Edit menu do the same.
    SendMessageW(subject, EM_SETSEL, 7, -1);
    SendMessageW(subject, WM_CUT, 0, 0);
    EXPECT_EQ(TextOf(subject), u"Dentist");
    SendMessageW(subject, WM_PASTE, 0, 0);
    SendMessageW(subject, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(subject), u"DentistDentistDentist");
    // Takes the first two of the three words, 14 of 21 units.
    SendMessageW(subject, EM_SETSEL, 0, 14);
    SendMessageW(subject, WM_CLEAR, 0, 0);
    EXPECT_EQ(TextOf(subject), u"Dentist");

    // A read-only box copies but does not change.
    SendMessageW(subject, EM_SETSEL, 0, 3);
    EXPECT_TRUE(SendMessageW(subject, EM_SETREADONLY, TRUE, 0));
    // Cutting, typing, erasing, pasting and clearing are each tried on a read-only box. The
    // selection from 0 to 3 has to survive them too, because the copy below expects "Den".
    Chord(VK_CONTROL, 'X');
    Type("q");
    Key(VK_BACK);
    SendMessageW(subject, WM_PASTE, 0, 0);
    SendMessageW(subject, WM_CLEAR, 0, 0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(TextOf(subject), u"Dentist");
    Chord(VK_CONTROL, 'C');
    ASSERT_TRUE(Settle());
    EXPECT_EQ(device::ClipboardText(), u"Den");
    SendMessageW(subject, EM_SETREADONLY, FALSE, 0);
    // The same selection is still there once the box can be edited again, so "q" replaces "Den"
    // and gives "qtist".
    Type("q");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(TextOf(subject), u"qtist");
}

TEST_F(EditTest, StylusPlacesTheCaretAndDragsASelection) {
    HWND edit = MakeEdit(ES_AUTOHSCROLL, {10, 10, 230, 30}, 100, u"MMMMMMMMMM");
    const RECT inside{11, 11 + kTop, 229, 29 + kTop};  // within the frame
    const int textLeft = 13;                           // after the frame and the margin
    ASSERT_TRUE(Settle());
    // Near the right edge and past the text, so the caret goes to the end, at 10.
    Tap(228, 20 + kTop);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{10}, DWORD{10}));
    // The caret is black like the text and stands at its end, so it is the last black column. Its
    // distance from the text's start is ten letters wide; a caret at x 113 would mean letters of
    // 10 pixels.
    const int caretX = ColumnsWith(inside, RGB(0, 0, 0)).second;
    const int width = (caretX - textLeft) / 10;  // of one M
    // The drag below aims one pixel past the edge of a letter. The letters must be wide enough for
    // that point to be nearer this edge than the next.
    ASSERT_GT(width, 5);
    Tap(11, 20 + kTop);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{0}, DWORD{0}));

    // From the second M to the fifth.
    Press(textLeft + width + 1, 20 + kTop);
    Move(textLeft + 3 * width, 20 + kTop);
    Release(textLeft + 4 * width + 1, 20 + kTop);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{1}, DWORD{4}));
    // Three letters are highlighted. The last column found belongs to the highlight itself, hence
    // the 1 taken off.
    EXPECT_EQ(ColumnsWith(inside, kSelection),
              std::make_pair(textLeft + width, textLeft + 4 * width - 1))
        << "the selection is highlighted";
    SetFocus(nullptr);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(CountPixels(inside, kSelection), 0) << "and hidden without the focus";
}

TEST_F(EditTest, LongSingleLineScrollsToKeepTheCaretShown) {
    HWND edit = MakeEdit(ES_AUTOHSCROLL, {10, 10, 110, 30});
    SetFocus(edit);
    Type("0123456789 abcdefghij klmnopqrst");
    ASSERT_TRUE(Settle());
    const RECT inside{11, 11 + kTop, 109, 29 + kTop};
    const auto [left, right] = ColumnsWith(inside, RGB(0, 0, 0));
    EXPECT_GE(right, 104) << "the end of the text and the caret are shown at the right";
    Key(VK_HOME);
    ASSERT_TRUE(Settle());
    // Looks at the three columns from 11 to 13 alone, which are the margin and the place of the
    // caret, so the text further right cannot answer for it.
    const auto [homeLeft, homeRight] = ColumnsWith({11, 11 + kTop, 14, 29 + kTop}, RGB(0, 0, 0));
    EXPECT_EQ(homeLeft, 13) << "the caret at the start, after the frame and the margin";
}

// The appointment form's notes: several lines, Return, and a scroll bar.
class NotesTest : public EditTest {
protected:
    // 60 pixels less the border and one pixel of margin at the top leave 57, enough for four whole
    // lines and a part of the next.
    static constexpr RECT kPlace{10, 10, 230, 70};  // four lines of 13 pixels
    // There is no ES_AUTOHSCROLL here, so a long line wraps at the box's width and does not scroll
    // sideways.
    static constexpr DWORD kStyle = ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL;

    HWND MakeNotes(LPCWSTR text) {
        HWND notes = MakeEdit(kStyle, kPlace, 100, text);
        SetFocus(notes);
        return notes;
    }

    // Counts lines as laid out, so each piece of a wrapped paragraph is a line of its own.
    static LRESULT FirstShown(HWND notes) {
        return SendMessageW(notes, EM_GETFIRSTVISIBLELINE, 0, 0);
    }
};

TEST_F(NotesTest, ReturnStartsLinesAndUpDownKeepTheColumn) {
    HWND notes = MakeNotes(u"");
    Type("first line");
    Key(VK_RETURN);
    Type("ab");
    Key(VK_RETURN);
    Type("third line");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(TextOf(notes), u"first line\r\nab\r\nthird line");
    Key(VK_UP);
    ASSERT_TRUE(Settle());
    // "ab" covers 12 to 14 and the last line starts at 16. Up from its end at 26 finds no such
    // column in the short line and stops at 14.
    EXPECT_EQ(SelectionOf(notes).first, 14u) << "the end of the short line";
    Key(VK_UP);
    ASSERT_TRUE(Settle());
    // The box remembers the column from before the short line. It is a place in pixels, and the
    // letters differ in width, so the test asks for a range and not for position 10.
    const DWORD column = SelectionOf(notes).first;
    EXPECT_GT(column, 5u) << "back near the column Up started from";
    Key(VK_DOWN);
    Key(VK_DOWN);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(SelectionOf(notes).first, 16u + column) << "the same column two lines down";
    // Home goes to 16, and Backspace takes the two units of the line break before it. The text
    // then ends at 10 + 2 + 12 = 24.
    Key(VK_HOME);
    Key(VK_BACK);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(TextOf(notes), u"first line\r\nabthird line") << "the line break goes whole";
    Key(VK_DOWN);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(SelectionOf(notes).first, 24u) << "Down on the last line goes to the end";

    // A single line ignores Return.
    HWND subject = MakeEdit(ES_AUTOHSCROLL, {10, 100, 230, 120}, 101, u"x");
    SetFocus(subject);
    Key(VK_RETURN);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(TextOf(subject), u"x");
}

TEST_F(NotesTest, LongTextWrapsScrollsWithTheCaretAndByTheScrollBar) {
    std::u16string text;
    // Twelve short lines that each end in a break, so the paragraph added below starts as the
    // thirteenth.
    for (int line = 1; line <= 12; ++line)
        text += u"line " + device::FromUtf8(std::to_string(line)) + u"\r\n";
    text += u"a long last paragraph that wraps over lines";
    HWND notes = MakeNotes(text.c_str());
    ASSERT_TRUE(Settle());
    const LRESULT lines = SendMessageW(notes, EM_GETLINECOUNT, 0, 0);
    EXPECT_GT(lines, 13) << "the last paragraph wraps";
    const int barX = kPlace.right - 1 - 6;  // the middle of the scroll bar
    // One column of pixels between the two 13-pixel arrows of the bar, on the screen from y 50 up
    // to 82.
    const RECT track{barX, kPlace.top + 1 + kTop + 13, barX + 1, kPlace.bottom - 1 + kTop - 13};
    EXPECT_GT(CountPixels(track, RGB(255, 255, 255)), 0) << "the thumb at the top";
    EXPECT_EQ(ScreenPixel(barX, track.bottom - 2), RGB(222, 222, 222)) << "the track below it";

    Chord(VK_CONTROL, VK_END);
    ASSERT_TRUE(Settle());
    const LRESULT lastTop = lines - 4;  // 57 pixels below the top margin show four lines
    EXPECT_EQ(FirstShown(notes), lastTop) << "scrolled to the caret at the end";
    EXPECT_EQ(ScreenPixel(barX, track.bottom - 2), RGB(255, 255, 255)) << "the thumb at the end";

    // The up arrow steps back a line; a tap on the track above the thumb a page.
    Tap(barX, kPlace.top + 1 + kTop + 3);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(FirstShown(notes), lastTop - 1);
    // Just below the up arrow, which is track as long as the thumb is further down. A page is the
    // four lines that fit.
    Tap(barX, track.top + 1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(FirstShown(notes), lastTop - 1 - 4);
    // More pages than are left. Once the thumb is at the top, these taps land on it and move
    // nothing.
    for (int page = 0; page < 6; ++page) Tap(barX, track.top + 1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(FirstShown(notes), 0) << "paged back to the top";
    EXPECT_EQ(SelectionOf(notes).first, static_cast<DWORD>(text.size()))
        << "the scroll bar leaves the caret";

    // Dragging the thumb past the bottom shows the end again; typing brings
    // the caret back into view.
    Press(barX, track.top + 1);
    Move(barX, track.top + 20);
    Release(barX, kPlace.bottom + kTop + 40);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(FirstShown(notes), lastTop);
    for (int page = 0; page < 6; ++page) Tap(barX, track.top + 1);
    Type("!");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(FirstShown(notes), lastTop);
}

TEST_F(NotesTest, StylusSelectsAcrossLinesAndScrollsWhenDraggedPastTheEdge) {
    std::u16string text;
    // Each line takes eight units with its break, so line n starts at 8n.
    for (int line = 0; line < 10; ++line)
        text += u"line " + device::FromUtf8(std::to_string(line)) + u"\r\n";
    HWND notes = MakeNotes(text.c_str());
    ASSERT_TRUE(Settle());
    const int firstRow = kPlace.top + 1 + kTop + 1 + 6;  // the middle of the first line
    Tap(kPlace.left + 3, firstRow + 13);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(SelectionOf(notes), std::make_pair(DWORD{8}, DWORD{8})) << "the second line's start";

    Press(kPlace.left + 3, firstRow);
    // Right of the third line's text. The selection ends at 16 + 6 = 22, before the line break.
    Move(kPlace.left + 100, firstRow + 2 * 13);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(SelectionOf(notes), std::make_pair(DWORD{0}, DWORD{22})) << "to the third line's end";
    EXPECT_EQ(FirstShown(notes), 0);
    // Six different points below the box, whose lower edge is at y 96 on the screen. Each move
    // lets the box scroll further while the selection grows from its fixed start.
    for (int step = 0; step < 6; ++step) Move(kPlace.left + 3, kPlace.bottom + kTop + 5 + step);
    Release(kPlace.left + 3, kPlace.bottom + kTop + 20);
    ASSERT_TRUE(Settle());
    EXPECT_GT(FirstShown(notes), 3) << "dragging below the box scrolls it";
    EXPECT_EQ(SelectionOf(notes).first, 0u);
    EXPECT_GT(SelectionOf(notes).second, 40u);
}

TEST_F(EditTest, StylusFindsCharactersInTheFontGivenWithSetFont) {
    HWND edit = MakeEdit(ES_AUTOHSCROLL, {10, 10, 230, 40}, 100, u"MMMM");
    const LOGFONTW wide{24, 0, 0, 0, FW_BOLD, 0, 0, 0, 255, 0, 0, 0, 0x10, u"Tahoma"};
    HFONT font = CreateFontIndirectW(&wide);
    // The box uses the font but does not own it, so the font is deleted at the end of the test,
    // after the window.
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(SendMessageW(edit, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    ASSERT_TRUE(Settle());
    const int textLeft = 13;
    const int inkRight = ColumnsWith({11, 11 + kTop, 229, 39 + kTop}, RGB(0, 0, 0)).second;
    const int width = (inkRight - textLeft + 2) / 4;  // of one bold M
    // A quarter of a letter before the end of the third M, so the nearest position is 3. The box
    // has to measure with the font it draws in to find it.
    Tap(textLeft + 3 * width - width / 4, 25 + kTop);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{3}, DWORD{3}));
    DestroyWindow(edit);
    DeleteObject(font);
}

TEST_F(EditTest, DoubleTapSelectsAWord) {
    HWND edit = MakeEdit(ES_AUTOHSCROLL, {10, 10, 230, 30}, 100, u"MMM  MMMM\U0001F600M");
    // Measures a letter and a blank in the system font, which the box uses when it is given none.
    // The font is taken out of the device context before it is deleted.
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = device::CreateTahomaFont(device::kSystemFontHeight, FW_NORMAL);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE m{}, blank{};
    GetTextExtentPoint32W(dc, u"M", 1, &m);
    GetTextExtentPoint32W(dc, u" ", 1, &blank);
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
    const int textLeft = 13;
    struct Case {
        int x;  // from the text's start
        DWORD start, end;
    };
    // The words cover 0 to 3 and 5 to 12, with two blanks between them. The second case is one
    // pixel past the first word and still takes that word; the third is nearest to position 4 and
    // takes both blanks.
    const Case cases[] = {
        {m.cx, 0, 3},                                 // inside the first word
        {3 * m.cx + 1, 0, 3},                         // just after it
        {3 * m.cx + blank.cx + 1, 3, 5},              // between the blanks
        {3 * m.cx + 2 * blank.cx + 2 * m.cx, 5, 12},  // the second word, the pair in it whole
    };
    for (const Case& c : cases) {
        // Both taps are posted before Settle(), at the same point, so that they count as a double
        // tap.
        Tap(textLeft + c.x, 20 + kTop);
        Tap(textLeft + c.x, 20 + kTop);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(SelectionOf(edit), std::make_pair(c.start, c.end)) << c.x;
    }
}

TEST_F(NotesTest, SelectionCoversWrappedLinesToTheirEnds) {
    HWND notes = MakeNotes(u"one two three four five six seven eight nine ten eleven");
    ASSERT_GT(SendMessageW(notes, EM_GETLINECOUNT, 0, 0), 1);
    // Without the focus neither the caret nor a highlight is drawn, so the black pixels measured
    // below are those of the text alone.
    SetFocus(nullptr);
    ASSERT_TRUE(Settle());
    // The 13 pixel rows of the first line, with the right side kept short of the scroll bar.
    const RECT firstLine{kPlace.left + 1, kPlace.top + 1 + kTop + 1, kPlace.right - 16,
                         kPlace.top + 1 + kTop + 14};
    const int inkRight = ColumnsWith(firstLine, RGB(0, 0, 0)).second;
    SetFocus(notes);
    SendMessageW(notes, EM_SETSEL, 0, -1);
    ASSERT_TRUE(Settle());
    EXPECT_GE(ColumnsWith(firstLine, kSelection).second, inkRight);
    EXPECT_EQ(CountPixels(firstLine, RGB(0, 0, 0)), 0) << "all of it white on blue";
}

TEST_F(EditTest, TabsShowAsBlankSpace) {
    HWND edit = MakeEdit(ES_AUTOHSCROLL, {10, 10, 230, 30}, 100, u"\t\tX");
    ASSERT_TRUE(Settle());
    const RECT inside{11, 11 + kTop, 229, 29 + kTop};
    const int xLeft = ColumnsWith(inside, RGB(0, 0, 0)).first;
    EXPECT_EQ(CountPixels({11, 11 + kTop, xLeft - 1, 29 + kTop}, RGB(0, 0, 0)), 0)
        << "nothing drawn for the tabs";
    // The same letter without tabs gives the place to measure from, so the blank edge of the
    // letter itself cancels out.
    SetWindowTextW(edit, u"X");
    ASSERT_TRUE(Settle());
    const int plainLeft = ColumnsWith(inside, RGB(0, 0, 0)).first;
    // Eight spaces of at least two pixels each.
    EXPECT_GE(xLeft - plainLeft, 16) << "two tabs of four spaces before the X";
}

}  // namespace
}  // namespace control_test
