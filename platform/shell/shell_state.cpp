// The shell's state record, and the registration of its window classes at
// the device's first class lookup, with the observer that keeps the
// navigation bar current.
#include "platform/controls/control_classes.h"
#include "platform/shell/shell_internal.h"
#include "platform/window/window_device.h"

namespace device {

ShellState& Shell() {
    static ShellState state;
    return state;
}

namespace {

// Message boxes are made of the controls, so the controls come too.
void RegisterShellClasses() {
    RegisterControlClasses();
    RegisterNavigationBarClass();
    RegisterMenuBarClass();
    RegisterPopupMenuClass();
    RegisterInputPanelClass();
    SetShellObserver(&RefreshNavigationBar);
}

// Runs at start-up, before any window exists: every program that uses the
// shell links this file, since the shell's calls make sure of the classes.
const bool kRegistrarAdded = (AddClassRegistrar(&RegisterShellClasses), true);

}  // namespace

void EnsureShellClasses() {
    static const bool registered = (RegisterShellClasses(), true);
    (void)registered;
}

}  // namespace device
