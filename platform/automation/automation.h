// Automation of a run of the program, asked for in the device's
// environment (the program itself takes no arguments):
//
//   PELLUCAN_HEADLESS=1        the headless screen even when a display exists
//                              (read by StartDisplay)
//   PELLUCAN_SCRIPT=FILE       a script of device input (see script.h),
//                              played once the first picture is complete
//   PELLUCAN_EXIT_WHEN_IDLE=1  close the main window once the first picture
//                              is complete (after the script, if there is
//                              one) and the device is idle
//   PELLUCAN_SCREENSHOT=FILE   save the screen as a PNG file as the program
//                              leaves it: when the device asks it to close
//                              (the close button, a script's quit, the close
//                              when idle), else once it has returned
//
// The first picture is complete when a top-level window of the program is
// shown and active and then the whole device is idle (device::IsIdle): the
// start-up has returned to the message loop, the render thread has composed
// its picture and waits again, and the main window has painted it.
//
// The script plays on a thread of its own, never the user-interface
// thread: it posts device input, as the presenter does, and waits for the
// device. A malformed line ends the script with a message on stderr; the
// program runs on. Messages start with "pellucan: ".
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace device {

struct AutomationSettings {
    std::optional<std::string> scriptPath;
    bool exitWhenIdle = false;
    std::optional<std::string> screenshotPath;
};

AutomationSettings AutomationSettingsFromEnvironment();

// Starts the player thread when there is something to play or to close;
// the process entry makes one before the program starts.
class Automation {
public:
    explicit Automation(AutomationSettings settings);
    ~Automation();
    Automation(const Automation&) = delete;
    Automation& operator=(const Automation&) = delete;

    // Called when the program has returned: stops the player and saves the
    // screenshot unless a close request did (or tried to).
    void finish();

private:
    void stop();
    void saveScreenshot();

    AutomationSettings settings_;
    std::atomic<bool> screenshotTried_{false};
    std::jthread player_;
};

}  // namespace device
