// The software input panel's state. The panel's keyboard itself is not drawn
// yet; full-screen dialogs that keep clear of it (SHIDIF_SIZEDLG) read it.
#include "platform/shell/shell_internal.h"

BOOL SipShowIM(DWORD flags) {
    if (flags != SIPF_ON && flags != SIPF_OFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    device::Shell().inputPanelShown = flags == SIPF_ON;
    return TRUE;
}

namespace device {

bool InputPanelShown() { return Shell().inputPanelShown; }

}  // namespace device
