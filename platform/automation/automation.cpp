/*
 * Drives the program from outside: a script named in the environment is played as pen and key
 * input, the program can be closed once it is idle, and a screenshot can be saved at the close.
 * The constructor reads the script and starts a player thread, which waits for the first visible
 * window and an idle program, posts the commands in order and may then post a close. Each of the
 * player's waits watches a stop token, so that stop() can join the thread soon. finish() takes the
 * screenshot itself if the close watcher has not tried to.
 */
#include "platform/automation/automation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>

#include "platform/automation/script.h"
#include "platform/automation/window_texts.h"
#include "platform/display/display.h"
#include "platform/window/idle.h"
#include "platform/window/window.h"

namespace device {
namespace {

using std::chrono::milliseconds;

// A script is a short text that a user writes; anything larger is not one.
constexpr std::size_t kLargestScript = 1 << 20;
// How long one device wait lasts before the player looks whether it should stop.
constexpr DWORD kIdleSliceMs = 100;
constexpr milliseconds kWindowPollInterval{2};

// Control characters of a script or a path (escape sequences among them)
// are written as \xNN, so that a message never drives the terminal.
std::string Printable(std::string_view text) {
    std::string printable;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and be escaped as control
        // characters; UTF-8 text has to pass unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            printable += c;
            continue;
        }
        // Holds the backslash, the x, two digits and the terminator: byte 0x1B takes all five
        // places.
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        printable += escaped;
    }
    return printable;
}

// The line end is added outside Printable, which would escape it.
void Report(const std::string& text) { std::cerr << "pellucan: " << Printable(text) << std::endl; }

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset.
    if (value == nullptr || *value == 0) return std::nullopt;
    return std::string(value);
}

// The script's commands; a script that cannot be read plays nothing. Only a
// regular file is read, and opening it never waits (a FIFO in its place).
Script ReadScript(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat status {};
    // Checked on the open descriptor and not on the path, so the file tested is the file read.
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (fd >= 0) ::close(fd);
        Report("cannot read the script " + path + (fd >= 0 ? ": it is not a regular file" : ""));
        return {};
    }
    // One byte over the limit, so that a file that is too large shows itself: exactly 1 MiB is
    // accepted, and one byte more leaves size above kLargestScript.
    std::string text(kLargestScript + 1, '\0');
    std::size_t size = 0;
    ssize_t count = 0;
    // A read may bring less than asked for, so it is repeated until the end (0), a failure (-1) or
    // a full buffer. count keeps a failure for the test after the close.
    while (size < text.size() && (count = ::read(fd, text.data() + size, text.size() - size)) > 0)
        size += static_cast<std::size_t>(count);
    ::close(fd);
    if (count < 0) {
        Report("cannot read the script " + path);
        return {};
    }
    if (size > kLargestScript) {
        Report("the script " + path + " is larger than 1 MiB; it is not played");
        return {};
    }
    text.resize(size);
    return ParseScript(text);
}

// Waits for `duration`; false when the player is asked to stop first.
bool Pause(std::stop_token stop, milliseconds duration) {
    // Nothing else can notify this condition and the predicate stays false, so a stop request or
    // the timeout ends the wait, and a spurious wakeup does not.
    std::mutex lock;
    std::condition_variable_any woken;
    std::unique_lock hold(lock);
    woken.wait_for(hold, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

bool WaitUntilIdleUnlessStopped(std::stop_token stop) {
    // Waits in slices, because WaitUntilIdle takes no stop token; one long wait could hold up the
    // join in stop().
    while (!stop.stop_requested())
        if (WaitUntilIdle(kIdleSliceMs)) return true;
    return false;
}

bool ProgramWindowShown() {
    HWND window = GetForegroundWindow();
    return window != nullptr && IsWindowVisible(window);
}

bool WaitForFirstPicture(std::stop_token stop) {
    // The window comes first, then the idle wait: input posted earlier would find no window to
    // receive it.
    while (!ProgramWindowShown())
        if (!Pause(stop, kWindowPollInterval)) return false;
    return WaitUntilIdleUnlessStopped(stop);
}

void PostPen(InputKind kind, const ScriptCommand& command) {
    InputEvent event{kind};
    event.x = command.x;
    event.y = command.y;
    PostInput(event);
}

void PostAll(const std::vector<InputEvent>& events) {
    for (const InputEvent& event : events) PostInput(event);
}

void CloseMainWindow() { PostInput(InputEvent{InputKind::Close}); }

bool WriteWindowTexts(const std::string& path) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << DescribeVisibleWindows();
    // Flushed before the state is tested, so that a failed open and a write error held back by
    // buffering both give false.
    return static_cast<bool>(file.flush());
}

// Plays one command of the script at `path`; false when the script ends here.
bool Play(const ScriptCommand& command, std::stop_token stop, const std::string& path) {
    using Kind = ScriptCommand::Kind;
    switch (command.kind) {
        case Kind::Tap:
            PostPen(InputKind::PenDown, command);
            PostPen(InputKind::PenUp, command);
            return true;
        case Kind::Hold:
            PostPen(InputKind::PenDown, command);
            if (!Pause(stop, milliseconds(command.milliseconds))) return false;
            PostPen(InputKind::PenUp, command);
            return true;
        case Kind::Down:
            PostPen(InputKind::PenDown, command);
            return true;
        case Kind::Move:
            PostPen(InputKind::PenMove, command);
            return true;
        case Kind::Up:
            PostPen(InputKind::PenUp, command);
            return true;
        case Kind::Key:
        case Kind::Type:
            PostAll(command.keys);
            return true;
        case Kind::Wait:
            return Pause(stop, milliseconds(command.milliseconds));
        case Kind::Idle:
            return WaitUntilIdleUnlessStopped(stop);
        case Kind::Shot:
        case Kind::Texts: {
            const bool written = command.kind == Kind::Shot ? SaveScreenPng(command.path)
                                                            : WriteWindowTexts(command.path);
            // A failed write is reported with its script line, and the script goes on.
            if (!written)
                Report("script " + path + ": line " + std::to_string(command.line) +
                       ": cannot write " + command.path);
            return true;
        }
        case Kind::Quit:
            CloseMainWindow();
            // False keeps RunPlayer from posting a second close for exitWhenIdle.
            return false;
    }
    return false;
}

// Returns true when the script ran to its end (not to a quit or a stop).
bool PlayScript(const Script& script, std::stop_token stop, const std::string& path) {
    for (const ScriptCommand& command : script.commands)
        if (!Play(command, stop, path)) return false;
    // The parsed commands are played first and the error is reported afterwards. The result is
    // still true, so exitWhenIdle applies.
    if (script.error) Report("script " + path + ": " + DescribeScriptError(*script.error));
    return true;
}

void RunPlayer(std::stop_token stop, const AutomationSettings& settings, const Script& script) {
    if (!WaitForFirstPicture(stop)) return;
    if (settings.scriptPath && !PlayScript(script, stop, *settings.scriptPath)) return;
    if (settings.exitWhenIdle && WaitUntilIdleUnlessStopped(stop)) CloseMainWindow();
}

}  // namespace

AutomationSettings AutomationSettingsFromEnvironment() {
    AutomationSettings settings;
    settings.scriptPath = Variable("PELLUCAN_SCRIPT");
    // Unset, or set to anything but 1, leaves this false.
    settings.exitWhenIdle = Variable("PELLUCAN_EXIT_WHEN_IDLE") == "1";
    settings.screenshotPath = Variable("PELLUCAN_SCREENSHOT");
    return settings;
}

Automation::Automation(AutomationSettings settings) : settings_(std::move(settings)) {
    // The watcher keeps a pointer to this object, so stop() has to clear it before the object
    // goes.
    if (settings_.screenshotPath) SetCloseWatcher([this] { saveScreenshot(); });
    if (!settings_.scriptPath && !settings_.exitWhenIdle) return;
    // Read before the thread starts. An unreadable script comes back empty, and the player still
    // runs for exitWhenIdle.
    Script script = settings_.scriptPath ? ReadScript(*settings_.scriptPath) : Script{};
    // The thread owns the script but uses this object's settings_, so it has to be joined before
    // the members are destroyed.
    player_ = std::jthread([this, script = std::move(script)](std::stop_token stop) {
        RunPlayer(stop, settings_, script);
    });
}

Automation::~Automation() { stop(); }

// Can run twice, from finish() and then from the destructor, because player_ is not joinable after
// the join. It must not be called on the player's own thread, which cannot join itself.
void Automation::stop() {
    if (player_.joinable()) {
        player_.request_stop();
        player_.join();
    }
    if (settings_.screenshotPath) SetCloseWatcher({});
}

void Automation::saveScreenshot() {
    // Set before the attempt, so that finish() does not repeat one that failed.
    screenshotTried_ = true;
    if (!SaveScreenPng(*settings_.screenshotPath))
        Report("cannot write the screenshot " + *settings_.screenshotPath);
}

void Automation::finish() {
    // The player is joined first, so it posts no more input while the picture is taken.
    stop();
    if (settings_.screenshotPath && !screenshotTried_) saveScreenshot();
}

}  // namespace device
