// The process entry: starts the device's display and the automation that
// the environment asks for, runs the program's WinMain on the main thread
// and exits with its result.
#include "platform/display/automation.h"
#include "platform/display/display.h"
#include "platform/window/window.h"

int main() {
    device::StartDisplay(false);
    device::Automation automation(device::AutomationSettingsFromEnvironment());
    static WCHAR commandLine[] = u"";
    // The program's module: a token that only travels back to the device.
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(0x00010000);
    const int result = WinMain(instance, nullptr, commandLine, SW_SHOW);
    automation.finish();
    device::StopDisplay();
    return result;
}
