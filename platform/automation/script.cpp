/*
 * Turns the text of a script into a list of commands without running any of them. ParseScript cuts
 * the text into lines and hands those that are not comments to ReadCommand, which looks up the
 * first word in a table and lets ReadArguments read the rest in the form the table names. A
 * failure travels back up as a reason string in place of a value, and ParseScript adds the line
 * number and the text to it. The views point into the caller's text, while the finished commands
 * and the error hold their own copies.
 */
#include "platform/automation/script.h"

#include <algorithm>
#include <charconv>
#include <variant>

#include "platform/base/keys.h"
#include "platform/base/text.h"

namespace device {
namespace {

using Kind = ScriptCommand::Kind;

// How a command's arguments are read.
enum class Arguments {
    None,       // quit, idle
    Point,      // X Y
    PointTime,  // X Y MS
    Time,       // MS
    KeyName,    // NAME
    Rest,       // the rest of the line without the blanks around it (type, shot, texts)
};

struct CommandSyntax {
    std::string_view word;
    Kind kind;
    Arguments arguments;
};
// Words match exactly, letter case included, so "Tap" is an unknown command. The third column
// decides how ReadArguments reads the line; the fields that form does not fill keep their
// defaults.
constexpr CommandSyntax kCommands[] = {
    {"tap", Kind::Tap, Arguments::Point},    {"hold", Kind::Hold, Arguments::PointTime},
    {"down", Kind::Down, Arguments::Point},  {"move", Kind::Move, Arguments::Point},
    {"up", Kind::Up, Arguments::Point},      {"key", Kind::Key, Arguments::KeyName},
    {"type", Kind::Type, Arguments::Rest},   {"wait", Kind::Wait, Arguments::Time},
    {"idle", Kind::Idle, Arguments::None},   {"shot", Kind::Shot, Arguments::Rest},
    {"texts", Kind::Texts, Arguments::Rest}, {"quit", Kind::Quit, Arguments::None},
};

struct NamedKey {
    std::string_view name;
    UINT key;
};
constexpr NamedKey kNamedKeys[] = {
    {"Left", VK_LEFT},     {"Right", VK_RIGHT},   {"Up", VK_UP},
    {"Down", VK_DOWN},     {"Return", VK_RETURN}, {"Back", VK_BACK},
    {"Delete", VK_DELETE}, {"Home", VK_HOME},     {"End", VK_END},
};

constexpr std::string_view kBlanks = " \t";

bool IsComment(std::string_view line) {
    // A line of blanks alone has no first character, so that test must come before the index.
    const std::size_t first = line.find_first_not_of(kBlanks);
    return first == std::string_view::npos || line[first] == '#';
}

// Takes the next word off the front of `rest`; empty when there is none.
std::string_view NextWord(std::string_view& rest) {
    const std::size_t start = rest.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    // The word may run to the end of the line, where the search answers npos; the minimum turns
    // that into the remaining length. From " 10 20" this takes "10" and leaves " 20" for the next
    // call.
    const std::size_t end = std::min(rest.find_first_of(kBlanks), rest.size());
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return {};
    // Once a first non-blank exists, a last one does too. For "  a b " they are at 2 and 4, so 3
    // characters remain, the inner blank among them.
    return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

// A decimal number in [0, limit), or the reason it is not one.
std::variant<int, std::string> ReadNumber(std::string_view word, std::string_view what, int limit) {
    if (word.empty()) return "missing " + std::string(what);
    // from_chars would accept a minus sign and would stop quietly at the letter of "12a". After
    // this test the whole word is digits and the value cannot be negative.
    if (word.find_first_not_of("0123456789") != std::string_view::npos)
        return std::string(what) + " is not a number";
    long long value = 0;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    // On overflow from_chars leaves value at 0, which would pass the limit test, so its error must
    // be looked at too. Below the limit, the value fits an int.
    if (result.ec == std::errc::result_out_of_range || value >= limit)
        return std::string(what) + " is out of range";
    return static_cast<int>(value);
}

InputEvent KeyEvent(InputKind kind, UINT key) {
    InputEvent event{kind};
    event.key = key;
    return event;
}

// One event goes out per UTF-16 unit, so a character above U+FFFF arrives as two events in a row.
std::vector<InputEvent> CharacterEvents(std::u16string_view text) {
    std::vector<InputEvent> events;
    for (char16_t unit : text) {
        InputEvent event{InputKind::Character};
        event.character = unit;
        events.push_back(event);
    }
    return events;
}

// A character above U+FFFF takes two units, the first in D800..DBFF. A longer word such as "left",
// which misses the table's "Left", fails here and becomes an unknown key.
bool IsOneCodePoint(std::u16string_view text) {
    const bool pair = text.size() == 2 && text[0] >= 0xD800 && text[0] < 0xDC00;
    return text.size() == 1 || pair;
}

// A key as the presenter reports it: letters and digits go down and up
// around the character they type; other characters only type.
std::variant<std::vector<InputEvent>, std::string> ReadKey(std::string_view word) {
    if (word.empty()) return std::string("missing key name");
    for (const NamedKey& named : kNamedKeys)
        if (named.name == word)
            return std::vector{KeyEvent(InputKind::KeyDown, named.key),
                               KeyEvent(InputKind::KeyUp, named.key)};
    const std::u16string character = FromUtf8(word);
    if (!IsOneCodePoint(character)) return std::string("unknown key");
    std::vector<InputEvent> events = CharacterEvents(character);
    const char16_t c = character[0];
    // Zero marks a character without a key of its own, such as "!", which gets just its Character
    // event.
    UINT virtualKey = 0;
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) virtualKey = c;
    // Letter keys have the code of the capital: "a" becomes KeyDown 0x41, Character "a", KeyUp
    // 0x41. "A" uses the same key, and no Shift event is added.
    if (c >= u'a' && c <= u'z') virtualKey = c - u'a' + u'A';
    if (virtualKey != 0) {
        events.insert(events.begin(), KeyEvent(InputKind::KeyDown, virtualKey));
        events.push_back(KeyEvent(InputKind::KeyUp, virtualKey));
    }
    return events;
}

// Reads the arguments after the command's word into `command`; the reason
// when they are malformed.
std::optional<std::string> ReadArguments(Arguments arguments, std::string_view rest,
                                         ScriptCommand& command) {
    // Each call takes one word off rest, so the calls must follow the order of the arguments on
    // the line.
    auto number = [&](int& into, std::string_view what, int limit) -> std::optional<std::string> {
        auto read = ReadNumber(NextWord(rest), what, limit);
        if (auto* reason = std::get_if<std::string>(&read)) return *reason;
        into = std::get<int>(read);
        return std::nullopt;
    };
    std::optional<std::string> reason;
    switch (arguments) {
        case Arguments::None:
            break;
        case Arguments::PointTime:
        case Arguments::Point:
            reason = number(command.x, "x", kScreenWidth);
            if (!reason) reason = number(command.y, "y", kScreenHeight);
            // The limit is exclusive, so the + 1 lets the longest wait itself through. A number is
            // read only while reason is empty, which keeps the first failure as the one reported.
            if (!reason && arguments == Arguments::PointTime)
                reason = number(command.milliseconds, "milliseconds", kLongestScriptWaitMs + 1);
            break;
        case Arguments::Time:
            reason = number(command.milliseconds, "milliseconds", kLongestScriptWaitMs + 1);
            break;
        case Arguments::KeyName: {
            auto keys = ReadKey(NextWord(rest));
            if (auto* why = std::get_if<std::string>(&keys)) return *why;
            command.keys = std::get<std::vector<InputEvent>>(std::move(keys));
            break;
        }
        case Arguments::Rest: {
            // Trimmed leaves rest untouched, so this case has to return by itself: the check for
            // leftover words below would refuse the text it has just read.
            const std::string_view text = Trimmed(rest);
            const bool namesFile = command.kind == Kind::Shot || command.kind == Kind::Texts;
            if (text.empty()) return std::string(namesFile ? "missing file name" : "missing text");
            if (namesFile)
                command.path = std::string(text);
            else
                command.keys = CharacterEvents(FromUtf8(text));
            return std::nullopt;
        }
    }
    // Catches "quit now" as well as "tap 1 2 3". Blanks at the end of the line yield an empty word
    // and do no harm.
    if (!reason && !NextWord(rest).empty()) reason = "too many arguments";
    return reason;
}

// One command line, or the reason it is malformed.
std::variant<ScriptCommand, std::string> ReadCommand(std::string_view line) {
    std::string_view rest = line;
    const std::string_view word = NextWord(rest);
    for (const CommandSyntax& syntax : kCommands) {
        if (syntax.word != word) continue;
        ScriptCommand command{syntax.kind};
        if (auto reason = ReadArguments(syntax.arguments, rest, command)) return *reason;
        return command;
    }
    return std::string("unknown command");
}

}  // namespace

Script ParseScript(std::string_view text) {
    Script script;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // The last line may lack its newline; then end + 1 would be one past the text, and the
        // minimum keeps the removal within it.
        text.remove_prefix(std::min(end + 1, text.size()));
        // Comments and blank lines count too, so the number is the one a text editor shows.
        ++number;
        // A carriage return is not in kBlanks and would otherwise stick to the last argument,
        // making "wait 5" fail as not a number.
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Tested before the UTF-8 check, so a comment may hold bytes in another encoding.
        if (IsComment(line)) continue;
        auto read = IsValidUtf8(line) ? ReadCommand(line)
                                      : std::variant<ScriptCommand, std::string>("not UTF-8 text");
        if (auto* reason = std::get_if<std::string>(&read)) {
            script.error = ScriptError{number, std::string(line), *reason};
            break;
        }
        ScriptCommand& command = script.commands.emplace_back(std::get<ScriptCommand>(read));
        command.line = number;
    }
    return script;
}

std::string DescribeScriptError(const ScriptError& error) {
    return "line " + std::to_string(error.line) + ": " + error.reason + ": " + error.text;
}

}  // namespace device
