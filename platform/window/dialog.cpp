// Dialogs from templates: the "Dialog" window class and its default
// procedure, modal loops, dialog units, and control colours.
#include <algorithm>

#include "platform/base/resources.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/window/internal.h"
#include "platform/window/window_device.h"

namespace device::window {
namespace {

// Builds a dialog window and its controls from a template, measured in dialog units, and runs it
// either modally or under the caller's own message loop. Creation attaches the per-dialog state
// first, then the dialog procedure, then the controls, sends WM_INITDIALOG and only then shows the
// window. After that DefDlgProcW gets each message, offers it to the dialog procedure and falls
// back to the default handling. EndDialog only records a result in the state; the modal loop
// notices it, and the modal entry point enables the owner and destroys the window. State is read
// and written under the window tree's lock, which is released before messages are sent.
constexpr const WCHAR* kDialogClass = u"Dialog";

// Rounds to the nearest integer, halves away from zero, so negative positions mirror positive
// ones: 5 * 3 / 2 gives (15 + 1) / 2 = 8, and -5 gives -8. The 64-bit product keeps large values
// from overflowing before the division. The denominator must be positive.
LONG MulDivRounded(LONG value, LONG numerator, LONG denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<LONG>(product >= 0 ? (product + half) / denominator
                                          : -((-product + half) / denominator));
}

// Null until CreateDialogWindow stores the procedure, so messages sent during the window's own
// creation get default handling only.
DLGPROC DialogProcedureOf(HWND dialog) {
    return reinterpret_cast<DLGPROC>(GetWindowLongW(dialog, DWL_DLGPROC));
}

// Messages whose answer is the dialog procedure's own result, not DWL_MSGRESULT.
bool AnswersDirectly(UINT message) {
    // The results of these carry a meaning of their own: whether to set the focus, or a brush
    // handle. The colour messages are tested as one numeric range.
    return message == WM_INITDIALOG ||
           (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
}

// Looks at direct children only, in sibling order. It tests each child's own WS_VISIBLE bit, so it
// also works while the dialog itself is still hidden.
HWND FirstTabStop(HWND dialog) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const LONG_PTR style = GetWindowLongW(child, GWL_STYLE);
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) return child;
    }
    return nullptr;
}

// The caller holds the tree lock. A window counts as inside itself; the walk stops at the first
// window that is not a child, so a popup owned by the dialog is not inside it.
bool IsInside(HWND window, HWND dialog) {
    for (Window* w = Find(window); w; w = IsChild(*w) ? Find(w->parent) : nullptr)
        if (w->handle == dialog) return true;
    return false;
}

// Deactivation remembers the focused control; activation keeps a focus
// already inside the dialog, else restores it (or the first tab stop).
void OnDialogActivate(HWND dialog, WPARAM wParam) {
    HWND focus;
    {
        // The lock covers only the choice of the focus. SetFocus takes it again and sends
        // messages, so it has to run after this block.
        std::lock_guard guard(Tree().lock);
        Window* window = Find(dialog);
        if (!window || !window->dialog) return;
        HWND current = Tree().focus;
        const bool inside = current && IsInside(current, dialog);
        if (LOWORD(wParam) == WA_INACTIVE) {
            // Works because Activate sends WA_INACTIVE before it clears the focus; in the other
            // order there would be no focused control left to remember.
            if (inside) window->dialog->savedFocus = current;
            return;
        }
        if (inside) return;
        focus = window->dialog->savedFocus;
        // The remembered control may have been destroyed while the dialog was inactive.
        if (focus && !Find(focus)) focus = nullptr;
    }
    if (!focus) focus = FirstTabStop(dialog);
    // With no usable tab stop the dialog itself takes the focus, so keys still reach it.
    SetFocus(focus ? focus : dialog);
}

// The default handling of dialog windows, after the dialog procedure.
LRESULT DialogDefault(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // Reached only without a dialog procedure, since DefDlgProcW returns a procedure's
            // answer to this message even when it is zero. TRUE lets the creator set the initial
            // focus.
            return TRUE;
        case WM_CLOSE:
            // Closing does not end the dialog here: the procedure gets the same command as from a
            // Cancel button and decides for itself. The command is posted, so it arrives on a
            // later turn of the message loop.
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
            return 0;
        case WM_ACTIVATE:
            OnDialogActivate(dialog, wParam);
            return 0;
        default:
            return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

SIZE TemplateSize(const DialogTemplate& dialog) {
    return device::DialogUnitsToPixels(dialog.cx, dialog.cy);
}

// The dialog's window rectangle: the template's client area with the frame
// the style adds, placed in the owner's client area, on the screen, or
// centred below the navigation bar.
RECT DialogRect(const DialogTemplate& dialog, HWND parent) {
    const SIZE client = TemplateSize(dialog);
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so either bit alone gives a border, and
    // only both add the caption. A captioned template of 100 by 40 units has a client area of 150
    // by 65 pixels and a window 152 wide and 67 + kCaptionHeight high.
    const int border = (dialog.style & (WS_BORDER | WS_DLGFRAME)) ? 1 : 0;
    const int caption = (dialog.style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
    const LONG width = client.cx + 2 * border;
    const LONG height = client.cy + 2 * border + caption;
    const SIZE offset = device::DialogUnitsToPixels(dialog.x, dialog.y);
    POINT origin{offset.cx, offset.cy};
    if (dialog.style & DS_CENTER) {
        const LONG top = kNavigationBarHeight;
        // Centring ignores the template's x and y, and leaves the navigation bar's strip out of
        // the height it divides.
        origin = {(kScreenWidth - width) / 2, top + (kScreenHeight - top - height) / 2};
    } else if (parent && !(dialog.style & DS_ABSALIGN) && !(dialog.style & WS_CHILD)) {
        // Child dialogs keep coordinates relative to their parent, and DS_ABSALIGN ones are
        // already in screen coordinates; only the rest need converting.
        ClientToScreen(parent, &origin);
    }
    return {origin.x, origin.y, origin.x + width, origin.y + height};
}

HWND CreateDialogWindow(HINSTANCE instance, const DialogTemplate* dialog, HWND parent,
                        DLGPROC procedure, LPARAM parameter, bool modal) {
    // A template without items is valid and may then have a null item array.
    if (!dialog || dialog->itemCount < 0 || (dialog->itemCount > 0 && !dialog->items)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const RECT rect = DialogRect(*dialog, parent);
    // Created hidden whatever the template says, so that the controls exist and WM_INITDIALOG has
    // run before anything is shown.
    HWND window =
        CreateWindowExW(dialog->exStyle, kDialogClass, dialog->title, dialog->style & ~WS_VISIBLE,
                        rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                        nullptr, instance, nullptr);
    if (!window) return nullptr;
    {
        std::lock_guard guard(Tree().lock);
        // Has to come before the procedure can run: EndDialog and the activation handling refuse a
        // window without this state, and a procedure may call EndDialog from WM_INITDIALOG.
        Find(window)->dialog = DialogState{modal};
    }
    SetWindowLongW(window, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));
    for (int i = 0; i < dialog->itemCount; ++i) {
        const DialogItemTemplate& item = dialog->items[i];
        RECT place{item.x, item.y, item.x + item.cx, item.y + item.cy};
        // Both corners are converted and the size is taken from the difference, so controls that
        // touch in units still touch in pixels. With x = 0, cx = 1 the control spans 0 to 2; its
        // neighbour with x = 1, cx = 1 spans 2 to 3.
        MapDialogRect(window, &place);
        // One control that cannot be created fails the whole dialog; the window is destroyed
        // rather than shown incomplete.
        if (!CreateWindowExW(
                item.exStyle, item.className, item.text, item.style | WS_CHILD, place.left,
                place.top, place.right - place.left, place.bottom - place.top, window,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance, nullptr)) {
            DestroyWindow(window);
            return nullptr;
        }
    }
    HWND focus = FirstTabStop(window);
    // A procedure that answers FALSE has placed the focus itself, and it is left alone. The
    // proposed control may be null when there is no tab stop.
    if (SendMessageW(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), parameter) && focus)
        SetFocus(focus);
    // The procedure may have destroyed the dialog during WM_INITDIALOG.
    if (!IsWindow(window)) return nullptr;
    if (dialog->style & WS_VISIBLE)
        ShowWindow(window, (dialog->style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
    if ((dialog->style & DS_SETFOREGROUND) && IsWindow(window)) SetForegroundWindow(window);
    return window;
}

// A window that is gone counts as ended, so a loop cannot wait for it forever; *result then keeps
// the value the caller had.
bool DialogEnded(HWND dialog, int* result) {
    std::lock_guard guard(Tree().lock);
    Window* window = Find(dialog);
    if (!window || !window->dialog) return true;
    *result = window->dialog->result;
    return window->dialog->ended;
}

// Messages the dialog may handle while it cancels, at the most: a dialog
// that keeps posting to itself is ended all the same.
constexpr int kMostCancelMessages = 1000;

// The program is closing: the dialog ends as its Cancel. It gets WM_CLOSE
// (which its procedure, or the default one as IDCANCEL, acts on) and the
// messages that are waiting; a dialog still open then ends with IDCANCEL.
void CancelForClosing(HWND dialog) {
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    int result = 0;
    MSG message;
    // The order of the tests matters: once the dialog has ended, no further message is taken from
    // the queue, and what remains is left to the outer loop. PeekMessageW does not wait, so an
    // empty queue ends the loop too.
    for (int handled = 0; handled < kMostCancelMessages && !DialogEnded(dialog, &result) &&
                          PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
         ++handled) {
        if (message.message == WM_QUIT) {
            // Taking WM_QUIT off the queue would hide it from the outer loop, so it is posted
            // again.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // A dialog that ended itself above keeps its own result, which need not be IDCANCEL.
    if (!DialogEnded(dialog, &result)) EndDialog(dialog, IDCANCEL);
}

// The modal loop: the thread's messages until EndDialog (or WM_QUIT, which
// is put back for the outer loop), or until a close of the program is asked for.
int RunModalLoop(HWND dialog) {
    int result = -1;
    while (!DialogEnded(dialog, &result)) {
        // Tested before every wait. CancelForClosing leaves the dialog ended, so the next test of
        // the loop condition finishes with its result.
        if (device::CloseAsked()) {
            CancelForClosing(dialog);
            continue;
        }
        MSG message;
        if (!GetMessageW(&message, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return result;
}

// A child window given as owner is replaced by its top-level window, so that disabling it blocks
// the whole window and not just one control. Null and unknown handles give no owner.
HWND ModalOwner(HWND parent) {
    std::lock_guard guard(Tree().lock);
    Window* window = parent ? Find(parent) : nullptr;
    return window ? TopLevelOf(*window)->handle : nullptr;
}

}  // namespace

void RegisterDialogClass() {
    WNDCLASSW dialogClass{};
    dialogClass.lpfnWndProc = DefDlgProcW;
    // Reserves the extra window bytes that hold DWL_DLGPROC and DWL_MSGRESULT.
    dialogClass.cbWndExtra = DLGWINDOWEXTRA;
    dialogClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    dialogClass.lpszClassName = kDialogClass;
    RegisterClassW(&dialogClass);
}

}  // namespace device::window

namespace device {

// Fixed ratios, the same for every dialog: 100 by 40 units become 150 by 65 pixels, and a width of
// 7 becomes 10.5, rounded to 11.
SIZE DialogUnitsToPixels(int cx, int cy) {
    return {window::MulDivRounded(cx, 3, 2), window::MulDivRounded(cy, 13, 8)};
}

// The parent chooses first, which is how a dialog procedure colours its controls; a parent that
// returns no brush, or no parent at all, leaves the choice to the default procedure.
HBRUSH ControlColors(HWND control, HDC dc, UINT message) {
    const auto dcParameter = reinterpret_cast<WPARAM>(dc);
    const auto controlParameter = reinterpret_cast<LPARAM>(control);
    HWND parent = GetParent(control);
    LRESULT brush = parent ? SendMessageW(parent, message, dcParameter, controlParameter) : 0;
    if (!brush) brush = DefWindowProcW(control, message, dcParameter, controlParameter);
    return reinterpret_cast<HBRUSH>(brush);
}

}  // namespace device

using namespace device::window;

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DLGPROC procedure = DialogProcedureOf(dialog);
    if (procedure) {
        // Cleared before each call, so a procedure that handles a message without setting a result
        // answers 0 and not the result of an earlier message.
        SetWindowLongW(dialog, DWL_MSGRESULT, 0);
        const INT_PTR answer = procedure(dialog, message, wParam, lParam);
        // A zero answer to WM_INITDIALOG is meaningful and is returned; a zero answer to a colour
        // message means no brush was chosen and falls through to the default.
        if (AnswersDirectly(message) && (answer || message == WM_INITDIALOG)) return answer;
        if (answer) return GetWindowLongW(dialog, DWL_MSGRESULT);
    }
    return DialogDefault(dialog, message, wParam, lParam);
}

int DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* dialog, HWND owner,
                            DLGPROC procedure, LPARAM parameter) {
    owner = ModalOwner(owner);
    // EnableWindow returns nonzero if the window was already disabled. Only the call that really
    // disabled the owner enables it again, so a nested dialog does not free an owner that an outer
    // one still blocks.
    const bool disabledOwner = owner && !EnableWindow(owner, FALSE);
    HWND window = CreateDialogWindow(instance, dialog, owner, procedure, parameter, true);
    int result = -1;
    if (window) result = RunModalLoop(window);
    // The owner is enabled before the dialog goes, so that it gets the activation back.
    if (disabledOwner) EnableWindow(owner, TRUE);
    // EndDialog leaves a modal window in existence, so it is destroyed here, also after a WM_QUIT
    // that broke the loop.
    if (window && IsWindow(window)) DestroyWindow(window);
    return result;
}

int DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure,
                    LPARAM parameter) {
    const auto* dialog = static_cast<const DialogTemplate*>(
        device::FindResourceData(device::ResourceType::Dialog, name));
    // Fails before the owner is touched, so there is nothing to undo.
    if (!dialog) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return -1;
    }
    return DialogBoxIndirectParamW(instance, dialog, owner, procedure, parameter);
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialog, HWND parent,
                                DLGPROC procedure, LPARAM parameter) {
    return CreateDialogWindow(instance, dialog, parent, procedure, parameter, false);
}

// Only marks the dialog as ended, so it can be called from inside the dialog procedure while the
// window is still in use.
BOOL EndDialog(HWND dialog, int result) {
    bool modal;
    {
        std::lock_guard guard(Tree().lock);
        Window* window = Find(dialog);
        if (!window || !window->dialog) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        window->dialog->ended = true;
        window->dialog->result = result;
        modal = window->dialog->modal;
    }
    // The modal loop may be blocked in GetMessageW and needs a message to look at the flag again.
    // A modeless dialog has no such loop and is merely hidden; destroying it stays with its
    // creator.
    if (modal)
        PostMessageW(dialog, WM_NULL, 0, 0);  // wakes the modal loop
    else
        ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

// The dialog handle is ignored because the units are the same for all dialogs. Corners are mapped,
// not sizes, so a caller that needs a width subtracts afterwards.
BOOL MapDialogRect(HWND, LPRECT rect) {
    if (!rect) return FALSE;
    const SIZE topLeft = device::DialogUnitsToPixels(rect->left, rect->top);
    const SIZE bottomRight = device::DialogUnitsToPixels(rect->right, rect->bottom);
    *rect = {topLeft.cx, topLeft.cy, bottomRight.cx, bottomRight.cy};
    return TRUE;
}
