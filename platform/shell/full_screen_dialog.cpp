// SHInitDialog: a dialog sized to the screen between the bars, which may own
// the navigation bar's "ok". The dialog's procedure is wrapped so that the
// "ok" goes when the dialog does.
#include "platform/shell/shell_internal.h"

namespace device {
namespace {

LRESULT CALLBACK DoneDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    ShellState& shell = Shell();
    auto found = shell.doneDialogs.find(dialog);
    if (found == shell.doneDialogs.end()) return DefWindowProcW(dialog, message, wParam, lParam);
    const WNDPROC own = found->second;
    if (message != WM_NCDESTROY) return CallWindowProcW(own, dialog, message, wParam, lParam);
    shell.doneDialogs.erase(found);
    SetWindowLongW(dialog, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(own));
    const LRESULT result = CallWindowProcW(own, dialog, message, wParam, lParam);
    RefreshNavigationBar();
    return result;
}

void GiveDoneButton(HWND dialog) {
    ShellState& shell = Shell();
    if (shell.doneDialogs.count(dialog)) return;
    shell.doneDialogs[dialog] = reinterpret_cast<WNDPROC>(
        SetWindowLongW(dialog, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&DoneDialogProc)));
    RefreshNavigationBar();
}

// The screen between the navigation bar and the menu bar, and above the
// input panel when asked and the panel is up.
void FitToScreen(HWND dialog, bool aboveInputPanel) {
    int bottom = kMenuBarTop;
    if (aboveInputPanel && InputPanelShown()) bottom -= kInputPanelHeight;
    MoveWindow(dialog, 0, kNavigationBarHeight, kScreenWidth, bottom - kNavigationBarHeight, TRUE);
}

}  // namespace
}  // namespace device

BOOL SHInitDialog(PSHINITDLGINFO info) {
    if (!info || !IsWindow(info->hDlg)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!(info->dwMask & SHIDIM_FLAGS)) return TRUE;
    if (info->dwFlags & SHIDIF_SIZEDLGFULLSCREEN)
        device::FitToScreen(info->hDlg, false);
    else if (info->dwFlags & SHIDIF_SIZEDLG)
        device::FitToScreen(info->hDlg, true);
    if (info->dwFlags & SHIDIF_DONEBUTTON) device::GiveDoneButton(info->hDlg);
    return TRUE;
}
