// Scripts of device input: plain text, one command per line, read into
// commands without running anything. The automation plays them.
//
//   tap X Y        pen down and up at screen pixel (X, Y)
//   hold X Y MS    pen down, wait MS milliseconds, pen up
//   down X Y, move X Y, up X Y
//   key NAME       Left, Right, Up, Down, Return, or one character
//   type TEXT      typed text: the rest of the line, without surrounding blanks
//   wait MS        wait MS milliseconds
//   idle           wait until the device is idle
//   shot FILE      save the screen as a PNG file (the rest of the line)
//   texts FILE     write the visible windows and their texts as JSON lines
//                  (see window_texts.h) to FILE (the rest of the line)
//   quit           close the program's main window; the script ends here
//
// X is 0..239 and Y 0..319, MS is 0..3600000, all decimal. Words are
// separated by spaces or tabs; blank lines and lines whose first non-blank
// character is '#' are comments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/display.h"

namespace device {

constexpr int kLongestScriptWaitMs = 3600000;

struct ScriptCommand {
    enum class Kind { Tap, Hold, Down, Move, Up, Key, Type, Wait, Idle, Shot, Texts, Quit };
    Kind kind;
    int x = 0;
    int y = 0;
    int milliseconds = 0;
    std::vector<InputEvent> keys{};  // Key and Type: the events, in order
    std::string path{};              // Shot, Texts
    int line = 0;                    // 1-based line of the script
};

struct ScriptError {
    int line;          // 1-based
    std::string text;  // the line as written
    std::string reason;
};

// The commands before the first malformed line, and that line's error.
struct Script {
    std::vector<ScriptCommand> commands;
    std::optional<ScriptError> error;
};

Script ParseScript(std::string_view text);

// "line 3: unknown command: jump 10 20"
std::string DescribeScriptError(const ScriptError& error);

}  // namespace device
