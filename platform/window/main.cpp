// The process entry: starts the device's display and the automation that
// the environment asks for, runs the program's WinMain on the main thread
// and exits with its result. SIGTERM, SIGINT and SIGHUP ask the program to
// close, as the presenter's close button does. A file given as the argument
// (the desktop's "Open with") is imported as a dropped file is.
#include <csignal>
#include <filesystem>
#include <thread>

#include "platform/automation/automation.h"
#include "platform/display/display.h"
#include "platform/window/window.h"
#include "platform/window/window_device.h"

namespace {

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
    CloseOnTerminationSignals();
    device::StartDisplay(false);
    if (argc > 1) {
        std::error_code error;
        const std::filesystem::path file = std::filesystem::absolute(argv[1], error);
        device::OpenFileAtStart(error ? argv[1] : file.string());
    }
    device::Automation automation(device::AutomationSettingsFromEnvironment());
    static WCHAR commandLine[] = u"";
    // The program's module: a token that only travels back to the device.
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(0x00010000);
    const int result = WinMain(instance, nullptr, commandLine, SW_SHOW);
    automation.finish();
    device::StopDisplay();
    return result;
}
