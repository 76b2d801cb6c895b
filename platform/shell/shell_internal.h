// What the parts of the shell share: the classes of its windows, its place
// on the screen, the navigation bar's refresh, the dialogs that own the
// "ok" button, and the menus behind HMENU.
//
// The shell's windows, menus and dialogs live on the device's user-interface
// thread (the one that runs the program's message loop); only the input
// panel's state is read from other threads.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/controls/control_paint.h"
#include "platform/display/display.h"
#include "platform/shell/shell.h"

namespace device {

constexpr WCHAR kNavigationBarClass[] = u"NavigationBar";
constexpr WCHAR kMenuBarClass[] = u"MenuBar";
constexpr WCHAR kPopupMenuClass[] = u"PopupMenu";
constexpr WCHAR kInputPanelClass[] = u"InputPanel";

constexpr int kMenuBarTop = kScreenHeight - kMenuBarHeight;  // 294
constexpr int kInputPanelHeight = 80;                        // the keyboard, above the menu bar

// The face of the menu bar.
constexpr COLORREF kBarFace = RGB(222, 222, 222);

// Registers the shell's window classes, once.
void EnsureShellClasses();
void RegisterNavigationBarClass();
void RegisterMenuBarClass();
void RegisterPopupMenuClass();
void RegisterInputPanelClass();

// The input-panel button at the right end of a menu bar, in the bar's
// client coordinates; lit while the panel is up or the button pressed.
constexpr RECT kInputPanelButton{kScreenWidth - 24, 1, kScreenWidth, kMenuBarHeight};
void PaintInputPanelButton(HDC dc, bool lit);

// Creates the navigation bar if it does not exist yet, and repaints it.
void RefreshNavigationBar();

// One item of a menu, as TrackPopupMenuEx shows it.
struct MenuItem {
    UINT flags;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
    UINT id;
    std::u16string text;
    HMENU popup;  // MF_POPUP: the submenu, owned by this menu
};

struct Menu {
    std::vector<MenuItem> items;
};

// The shell's state record.
struct ShellState {
    std::mutex lock;  // guards `menus`, the only part other threads may reach
    std::map<HMENU, std::unique_ptr<Menu>> menus;  // every live menu; the handle is its address

    HWND navigationBar = nullptr;
    bool creatingNavigationBar = false;
    std::map<HWND, WNDPROC> doneDialogs;  // dialogs that own the "ok", with their own procedures
    std::atomic<bool> inputPanelShown{false};
    HWND inputPanel = nullptr;  // the keyboard's window, made when first raised
    std::set<HWND> menuBars;    // repainted when the panel goes up or down
};
ShellState& Shell();

// Whether the navigation bar's "ok" belongs to the window (SHInitDialog
// with SHIDIF_DONEBUTTON).
inline bool HasDoneButton(HWND window) { return Shell().doneDialogs.count(window) > 0; }

// A new menu holding the template's items (submenus included).
HMENU CreateMenuFromTemplate(const MenuTemplate& menuTemplate);
// The items of a menu; false for an unknown menu.
bool GetMenuItems(HMENU menu, std::vector<MenuItem>& items);

inline bool IsChoosable(const MenuItem& item) {
    return !(item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP));
}

}  // namespace device
