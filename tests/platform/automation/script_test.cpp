// Reading input scripts: every command, the keys and texts they post, and
// the malformed lines that end a script.
#include "platform/automation/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/window.h"  // the virtual-key codes

namespace {

using device::InputKind;
using device::ParseScript;
using Kind = device::ScriptCommand::Kind;

// One script line and the whole command it must give. Arguments a kind doesn't take are expected
// as 0 or an empty path, so a value left over in an unused field fails the row too.
struct CommandCase {
    const char* line;
    Kind kind;
    int x, y, milliseconds;
    const char* path;
};
// The numbers sit on the edges of what is accepted: 239 and 319 pass here while 240 and 320 are
// refused in kErrors, and a wait of 3600000 passes while 3600001 does not. Leading zeros are
// allowed. A file name keeps the spaces inside it but loses those around it, which is why the
// second shot expects "my pictures/month view.png".
constexpr CommandCase kCommands[] = {
    {"tap 10 36", Kind::Tap, 10, 36, 0, ""},
    {"hold 239 319 500", Kind::Hold, 239, 319, 500, ""},
    {"down 0 0", Kind::Down, 0, 0, 0, ""},
    {"move 5 6", Kind::Move, 5, 6, 0, ""},
    {"up 7 8", Kind::Up, 7, 8, 0, ""},
    {"wait 0", Kind::Wait, 0, 0, 0, ""},
    {"wait 3600000", Kind::Wait, 0, 0, 3600000, ""},
    {"wait 007", Kind::Wait, 0, 0, 7, ""},
    {"idle", Kind::Idle, 0, 0, 0, ""},
    {"quit", Kind::Quit, 0, 0, 0, ""},
    {"shot month.png", Kind::Shot, 0, 0, 0, "month.png"},
    {"shot  my pictures/month view.png  ", Kind::Shot, 0, 0, 0, "my pictures/month view.png"},
    {"texts screen.jsonl", Kind::Texts, 0, 0, 0, "screen.jsonl"},
    {"\t tap\t1   2 \t", Kind::Tap, 1, 2, 0, ""},
};

TEST(ScriptCommands, ReadTheirArguments) {
    for (const CommandCase& c : kCommands) {
        const device::Script script = ParseScript(c.line);
        // The message reads through script.error only when the assertion has failed, which is just
        // when there is an error to print.
        ASSERT_FALSE(script.error) << c.line << ": " << script.error->reason;
        // Fatal, because the checks below index commands[0].
        ASSERT_EQ(script.commands.size(), 1u) << c.line;
        const device::ScriptCommand& command = script.commands[0];
        EXPECT_EQ(command.kind, c.kind) << c.line;
        EXPECT_EQ(command.x, c.x) << c.line;
        EXPECT_EQ(command.y, c.y) << c.line;
        EXPECT_EQ(command.milliseconds, c.milliseconds) << c.line;
        EXPECT_EQ(command.path, c.path) << c.line;
        // Lines are counted from 1.
        EXPECT_EQ(command.line, 1) << c.line;
    }
}

// An expected input event: a key code, or a typed UTF-16 unit.
struct Expected {
    InputKind kind;
    // Compared with the event's character when the kind is Character and with its key code
    // otherwise.
    unsigned value;
};
struct KeyCase {
    const char* line;
    // The complete sequence in order; a missing or an extra event fails the row.
    std::vector<Expected> events;
};
// A letter's key code is its capital, so "key a" presses 'A' and only the Character event carries
// the case. "type" posts characters alone, without key events, even for letters. The surrogate
// pair works out like this: the four bytes are U+1F600, less 0x10000 leaves 0xF600, whose upper
// ten bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
const KeyCase kKeys[] = {
    {"key Left", {{InputKind::KeyDown, VK_LEFT}, {InputKind::KeyUp, VK_LEFT}}},
    {"key Right", {{InputKind::KeyDown, VK_RIGHT}, {InputKind::KeyUp, VK_RIGHT}}},
    {"key Up", {{InputKind::KeyDown, VK_UP}, {InputKind::KeyUp, VK_UP}}},
    {"key Down", {{InputKind::KeyDown, VK_DOWN}, {InputKind::KeyUp, VK_DOWN}}},
    {"key Return", {{InputKind::KeyDown, VK_RETURN}, {InputKind::KeyUp, VK_RETURN}}},
    {"key Back", {{InputKind::KeyDown, VK_BACK}, {InputKind::KeyUp, VK_BACK}}},
    {"key End", {{InputKind::KeyDown, VK_END}, {InputKind::KeyUp, VK_END}}},
    // Letters and digits go down and up around what they type.
    {"key a", {{InputKind::KeyDown, 'A'}, {InputKind::Character, 'a'}, {InputKind::KeyUp, 'A'}}},
    {"key Z", {{InputKind::KeyDown, 'Z'}, {InputKind::Character, 'Z'}, {InputKind::KeyUp, 'Z'}}},
    {"key 7", {{InputKind::KeyDown, '7'}, {InputKind::Character, '7'}, {InputKind::KeyUp, '7'}}},
    // Other characters only type; one outside the BMP is a surrogate pair.
    {"key /", {{InputKind::Character, '/'}}},
    {"key \xC3\xA9", {{InputKind::Character, 0xE9}}},
    {"key \xF0\x9F\x98\x80", {{InputKind::Character, 0xD83D}, {InputKind::Character, 0xDE00}}},
    {"type Hi there",
     {{InputKind::Character, 'H'},
      {InputKind::Character, 'i'},
      {InputKind::Character, ' '},
      {InputKind::Character, 't'},
      {InputKind::Character, 'h'},
      {InputKind::Character, 'e'},
      {InputKind::Character, 'r'},
      {InputKind::Character, 'e'}}},
    {"type \xC3\xBC", {{InputKind::Character, 0xFC}}},
};

TEST(ScriptCommands, KeysAndTextBecomeTheEventsOfTheKeyboard) {
    for (const KeyCase& c : kKeys) {
        const device::Script script = ParseScript(c.line);
        ASSERT_FALSE(script.error) << c.line << ": " << script.error->reason;
        ASSERT_EQ(script.commands.size(), 1u) << c.line;
        const std::vector<device::InputEvent>& events = script.commands[0].keys;
        // Must be fatal: the loop runs over the parsed events and uses the same index into the
        // expected ones.
        ASSERT_EQ(events.size(), c.events.size()) << c.line;
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].kind, c.events[i].kind) << c.line << " event " << i;
            // An event holds its value in a different member by kind, so the kind picks which to
            // read; both widen to unsigned for the comparison.
            const unsigned value =
                events[i].kind == InputKind::Character ? events[i].character : events[i].key;
            EXPECT_EQ(value, c.events[i].value) << c.line << " event " << i;
        }
    }
}

// A line that must be refused, with the exact reason.
struct ErrorCase {
    const char* line;
    const char* reason;
};
// Numbers are plain digits: a sign, a decimal point or a trailing unit makes them "not a number",
// while a value too long for an integer still counts as a number and is "out of range". Command
// and key names are matched with their letter case, so "Tap" and "key left" are unknown. Blanks
// after "type" are not text.
constexpr ErrorCase kErrors[] = {
    {"tap", "missing x"},
    {"tap 10", "missing y"},
    {"tap 10 20 30", "too many arguments"},
    {"tap ten 20", "x is not a number"},
    {"tap 10 -1", "y is not a number"},
    {"tap +10 20", "x is not a number"},
    {"tap 1.5 20", "x is not a number"},
    {"tap 10 20px", "y is not a number"},
    {"tap 240 0", "x is out of range"},
    {"tap 0 320", "y is out of range"},
    {"move 99999999999999999999999 0", "x is out of range"},
    {"hold 10 20", "missing milliseconds"},
    {"hold 10 20 5 6", "too many arguments"},
    {"down 240 5", "x is out of range"},
    {"up 5", "missing y"},
    {"wait", "missing milliseconds"},
    {"wait 3600001", "milliseconds is out of range"},
    {"wait soon", "milliseconds is not a number"},
    {"idle now", "too many arguments"},
    {"quit 0", "too many arguments"},
    {"key", "missing key name"},
    {"key PageUp", "unknown key"},
    {"key left", "unknown key"},
    {"key ab", "unknown key"},
    {"key Left Right", "too many arguments"},
    {"type", "missing text"},
    {"type \t ", "missing text"},
    {"shot", "missing file name"},
    {"texts  ", "missing file name"},
    {"jump 10 20", "unknown command"},
    {"Tap 10 20", "unknown command"},
    {"tap10 20", "unknown command"},
    {"!tap 10 20", "unknown command"},
    {"key \xC3", "not UTF-8 text"},           // a sequence cut short
    {"key \xC0\xAF", "not UTF-8 text"},       // an overlong '/'
    {"type caf\xE9", "not UTF-8 text"},       // Latin-1, not UTF-8
    {"type \xED\xA0\x80", "not UTF-8 text"},  // a surrogate
};

TEST(ScriptErrors, NameTheReasonTheLineAndItsNumber) {
    for (const ErrorCase& c : kErrors) {
        // The bad line stands second, between two good commands. A parser that skipped it and went
        // on would also return the quit, and the count of one below would catch that.
        const device::Script script = ParseScript(std::string("idle\n") + c.line + "\nquit\n");
        ASSERT_TRUE(script.error) << c.line;
        EXPECT_EQ(script.error->reason, c.reason) << c.line;
        EXPECT_EQ(script.error->line, 2) << c.line;
        // The text is the line as written, with its trailing blanks: "type \t " comes back whole
        // although its reason is "missing text".
        EXPECT_EQ(script.error->text, c.line);
        // The script ends at the malformed line: the commands before it stay.
        ASSERT_EQ(script.commands.size(), 1u) << c.line;
        EXPECT_EQ(script.commands[0].kind, Kind::Idle);
    }
}

TEST(Scripts, SkipCommentsAndBlankLinesButCountThem) {
    const device::Script script = ParseScript(
        "# January, then the month before\r\n"
        "\r\n"
        "tap 10 36\r\n"
        "   # idle first\n"
        "\t\n"
        "key Left\n"
        "tap 1 2 # not a comment\n"
        "quit\n");
    ASSERT_TRUE(script.error);
    EXPECT_EQ(device::DescribeScriptError(*script.error),
              "line 7: too many arguments: tap 1 2 # not a comment");
    // The tap and the key; the quit after the error is not read.
    ASSERT_EQ(script.commands.size(), 2u);
    EXPECT_EQ(script.commands[0].line, 3);
    EXPECT_EQ(script.commands[0].y, 36);  // the carriage return is not part of the number
    EXPECT_EQ(script.commands[1].line, 6);
}

TEST(Scripts, EmptyOrWithoutFinalNewlineReadWhole) {
    EXPECT_TRUE(ParseScript("").commands.empty());
    EXPECT_FALSE(ParseScript("").error);
    const device::Script script = ParseScript("idle\nquit");
    EXPECT_FALSE(script.error);
    ASSERT_EQ(script.commands.size(), 2u);
    // The last command counts although no newline ends it.
    EXPECT_EQ(script.commands[1].kind, Kind::Quit);
}

TEST(Scripts, AZeroByteMakesAWordUnknown) {
    // The length is given because a plain C string would end at the zero byte and leave a valid
    // "idle". The seven bytes are "idle", the zero, 'x' and the newline.
    const device::Script script = ParseScript(std::string("idle\0x\n", 7));
    ASSERT_TRUE(script.error);
    EXPECT_EQ(script.error->reason, "unknown command");
}

}  // namespace
