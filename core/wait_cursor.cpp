/*
 * Swaps in the wait cursor and back through one saved cursor, so calls must pair and not nest.
 */
#include "core/wait_cursor.h"

#include "core/app_state.h"
#include "platform/window/window.h"

void ShowWaitCursor(bool on) {
    if (on) {
        AppState.savedCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        ShowCursor(TRUE);
        return;
    }
    ShowCursor(FALSE);
    SetCursor(AppState.savedCursor);
}
