// The process entry: reads the command line, starts the device's display
// and the automation that the environment asks for, runs the program's
// WinMain on the main thread and exits with its result. SIGTERM, SIGINT and
// SIGHUP ask the program to close, as the presenter's close button does.
// Files named on the command line (the desktop's "Open with") are imported
// as dropped files are, here or by the Pellucan that already runs; a start
// that named files ends with 0 when all were imported, 1 when one was not.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/automation/automation.h"
#include "platform/display/display.h"
#include "platform/window/window.h"
#include "platform/window/window_device.h"

namespace {

constexpr int kExitImported = 0;
constexpr int kExitNotImported = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNotStarted = 16;  // as WinMain ends when another instance runs

constexpr char kUsage[] =
    "Usage: pellucan [--help | --version] [--] [FILE.ics...]\n"
    "Shows and edits the calendar in $PELLUCAN_CALENDAR (by default\n"
    "~/.local/share/pellucan/calendar). Each FILE is imported: its appointments\n"
    "are added, an invitation's update or cancellation is applied. When Pellucan\n"
    "already runs, the running one imports the files. What became of each file\n"
    "is printed; the exit code is 1 when one was not imported.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

// What the command line asks for: the files to import, or an answer of its
// own (the usage, the version, a refusal) and the exit code that goes with it.
struct CommandLine {
    std::vector<std::string> files;
    std::optional<int> exitAtOnce;
};

// Everything after "--", and every word that does not start with "-" (or
// is "-" alone), is a file.
CommandLine ReadCommandLine(int argc, char** argv) {
    CommandLine line;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (options && word == "--") {
            options = false;
        } else if (options && (word == "--help" || word == "-h")) {
            std::fputs(kUsage, stdout);
            line.exitAtOnce = 0;
            return line;
        } else if (options && word == "--version") {
            std::puts("pellucan " PELLUCAN_VERSION);
            line.exitAtOnce = 0;
            return line;
        } else if (options && word.size() > 1 && word.starts_with('-')) {
            std::fprintf(stderr, "pellucan: unknown option %s\n%s", argv[i], kUsage);
            line.exitAtOnce = kExitUsage;
            return line;
        } else {
            std::error_code error;
            const std::filesystem::path file = std::filesystem::absolute(argv[i], error);
            line.files.push_back(error ? argv[i] : file.string());
        }
    }
    return line;
}

// A start that named files says with its code whether they were imported:
// after a normal close, or after giving way to the running Pellucan.
int ExitCode(int programResult) {
    const std::optional<bool> imported = device::FilesGivenAtStartImported();
    if (!imported || (programResult != 0 && programResult != kExitNotStarted)) return programResult;
    return *imported ? kExitImported : kExitNotImported;
}

// Blocks the termination signals in every thread (call it before any other
// thread starts) and turns each one into a Close event on a thread of its own.
void CloseOnTerminationSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        for (;;) {
            int received = 0;
            if (sigwait(&signals, &received) == 0) device::PostInput({device::InputKind::Close});
        }
    }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine commandLine = ReadCommandLine(argc, argv);
    if (commandLine.exitAtOnce) return *commandLine.exitAtOnce;
    CloseOnTerminationSignals();
    device::StartDisplay(false);
    device::OpenFilesAtStart(commandLine.files);
    device::Automation automation(device::AutomationSettingsFromEnvironment());
    static WCHAR programCommandLine[] = u"";
    // The program's module: a token that only travels back to the device.
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(0x00010000);
    const int result = WinMain(instance, nullptr, programCommandLine, SW_SHOW);
    automation.finish();
    device::StopDisplay();
    return ExitCode(result);
}
