// Registration of the control classes: at the device's first class lookup
// (through the window service's registrars), and again, harmlessly, when the
// program asks with InitCommonControlsEx.
#include "platform/controls/control_classes.h"
#include "platform/controls/controls.h"
#include "platform/window/window_device.h"

namespace device {

void RegisterControlClasses() {
    RegisterStaticClass();
    RegisterButtonClass();
    RegisterListViewClass();
    RegisterEditClass();
    RegisterComboBoxClass();
    RegisterMonthCalendarClass();
    RegisterTrackbarClass();
}

namespace {

// Runs at start-up, before any window exists: this file is linked into every
// program that uses the controls, since InitCommonControlsEx lives here.
const bool kRegistrarAdded = (AddClassRegistrar(&RegisterControlClasses), true);

}  // namespace
}  // namespace device

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* classes) {
    if (!classes || classes->dwSize < sizeof(INITCOMMONCONTROLSEX)) return FALSE;
    device::RegisterControlClasses();
    return TRUE;
}
