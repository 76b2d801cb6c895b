// The edit box's text model and line layout, without a window.
#include "platform/controls/edit_text.h"

#include <gtest/gtest.h>

#include "platform/controls/edit_layout.h"

namespace device {
namespace {

// Checks the text model and the line layout as plain objects, with no window, font or screen. The
// text cases set a text and a caret, edit once and compare, counting positions in UTF-16 units.
// The layout cases pass made-up widths of 10 pixels a character, so that each wrap and each
// position can be worked out by hand.
constexpr char16_t kLaugh[] = u"a\U0001F600b";  // a, a surrogate pair, b

TEST(EditText, StepsAndErasesSurrogatePairsAndLineBreaksWhole) {
    struct Case {
        std::u16string text;
        std::size_t caret;
        bool backwards;  // Backspace, else Delete
        std::u16string expected;
    };
    // In the first text the pair covers 1 to 3, in the second the line break does. Both go as one
    // from either side, and erasing at an end of the text changes nothing.
    const Case cases[] = {
        {kLaugh, 3, true, u"ab"},     {kLaugh, 1, false, u"ab"}, {u"x\r\ny", 3, true, u"xy"},
        {u"x\r\ny", 1, false, u"xy"}, {u"abc", 0, true, u"abc"}, {u"abc", 3, false, u"abc"},
    };
    for (const Case& c : cases) {
        EditText text;
        text.setText(c.text);
        text.moveCaret(c.caret, false);
        c.backwards ? text.erasePrevious() : text.eraseNext();
        EXPECT_EQ(text.text(), c.expected) << c.caret << (c.backwards ? " back" : " delete");
    }
    EditText text;
    text.setText(kLaugh);
    EXPECT_EQ(text.nextStop(1), 3u);
    EXPECT_EQ(text.previousStop(3), 1u);
    text.select(0, 2);  // inside the pair: moved to its start
    EXPECT_EQ(text.selectionEnd(), 1u);
    text.select(99, 99);
    EXPECT_EQ(text.caret(), 4u);
}

TEST(EditText, LimitLetsInOnlyWholeCharactersThatFit) {
    EditText text;
    text.setLimit(4);
    text.setText(u"abcdef");  // set text is never cut
    EXPECT_EQ(text.text(), u"abcdef");
    text.setText(u"ab");
    text.moveCaret(2, false);
    // Two units are free. "c" takes one, and the pair needs two, so it is dropped whole. The
    // answer is true because something went in; the next call, where nothing fits, answers false.
    EXPECT_TRUE(text.replaceSelection(u"c\U0001F600"));  // the pair would be split: left out
    EXPECT_EQ(text.text(), u"abc");
    EXPECT_FALSE(text.replaceSelection(u"\U0001F600"));
    text.select(0, 3);
    // The three selected units are freed first, so the pair, "x" and "y" fill the limit of four.
    EXPECT_TRUE(text.replaceSelection(u"\U0001F600xyz"));
    EXPECT_EQ(text.text(), u"\U0001F600xy");
    EXPECT_EQ(text.caret(), 4u);
    text.setLimit(0);
    EXPECT_EQ(text.limit(), EditText::kNoLimit);
}

// Every character is 10 pixels wide, the second half of a pair 0.
std::vector<int> Advances(std::u16string_view text) {
    std::vector<int> advances;
    for (std::size_t at = 0; at < text.size(); ++at)
        advances.push_back(text[at] >= 0xDC00 && text[at] < 0xE000 ? 0 : 10);
    return advances;
}

TEST(EditLayout, WrapsAtTheLastSpaceThatFitsAndBreaksLongWords) {
    struct Case {
        std::u16string text;
        int width;
        std::vector<std::u16string> lines;
    };
    // At 65 "one " takes 40, and "two" would reach 70. At 80 "one two " fits exactly. Line breaks
    // belong to no line, and one at the end of the text leaves an empty line after it.
    const Case cases[] = {
        {u"one two three", 65, {u"one ", u"two ", u"three"}},
        {u"one two three", 80, {u"one two ", u"three"}},
        {u"abcdefghij", 40, {u"abcd", u"efgh", u"ij"}},
        {u"ab\r\n\r\ncd", 100, {u"ab", u"", u"cd"}},
        {u"ab\r\n", 100, {u"ab", u""}},
        {u"a\U0001F600\U0001F600", 20, {u"a\U0001F600", u"\U0001F600"}},
    };
    for (const Case& c : cases) {
        EditLayout layout(c.text, Advances(c.text), true, c.width);
        std::vector<std::u16string> lines;
        for (const EditLine& line : layout.lines())
            lines.push_back(c.text.substr(line.begin, line.end - line.begin));
        EXPECT_EQ(lines, c.lines) << c.width;
    }
}

TEST(EditLayout, FindsPositionsAndLinesAroundAWrap) {
    const std::u16string text = u"one two";
    EditLayout layout(text, Advances(text), true, 50);  // "one " and "two"
    EXPECT_EQ(layout.lineOf(3), 0u);
    EXPECT_EQ(layout.lineOf(4), 1u) << "the wrap point starts the next line";
    EXPECT_EQ(layout.xOf(6), 20);
    // The nearest edge counts: 14 is closer to 10 than to 20, and 16 is closer to 20.
    EXPECT_EQ(layout.positionAt(0, 14), 1u);
    EXPECT_EQ(layout.positionAt(0, 16), 2u);
    // Position 4 would show on the next line, so the end of this line is 3.
    EXPECT_EQ(layout.positionAt(0, 500), 3u) << "stays on the wrapped line";
    EXPECT_EQ(layout.positionAt(1, 500), 7u);
    EXPECT_EQ(layout.positionAt(1, -5), 4u);
    EditLayout single(text, Advances(text), false, 0);
    EXPECT_EQ(single.lines().size(), 1u);
    EXPECT_EQ(single.positionAt(0, 500), 7u);
}

}  // namespace
}  // namespace device
