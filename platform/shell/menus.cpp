// Menus behind HMENU: built from the program's menu templates, looked up by
// handle so that a stale or foreign handle is refused, never followed.
#include <algorithm>

#include "platform/base/resources.h"
#include "platform/shell/shell_internal.h"

namespace device {
namespace {

// The item that `item` names, searching submenus for a command; null when
// there is none. Called with the table locked.
MenuItem* FindItem(ShellState& table, HMENU menu, UINT item, UINT flags) {
    auto found = table.menus.find(menu);
    if (found == table.menus.end()) return nullptr;
    std::vector<MenuItem>& items = found->second->items;
    // A position counts in this menu alone; submenus are searched only for commands.
    if (flags & MF_BYPOSITION) return item < items.size() ? &items[item] : nullptr;
    // Depth first, in menu order, so the first of several equal commands wins. An item that opens
    // a submenu is never matched by its own id, only searched through. The pointer returned is
    // good only while the lock is held.
    for (MenuItem& candidate : items) {
        if (candidate.popup) {
            if (MenuItem* inner = FindItem(table, candidate.popup, item, flags)) return inner;
        } else if (!(candidate.flags & MF_SEPARATOR) && candidate.id == item) {
            return &candidate;
        }
    }
    return nullptr;
}

// Destroys the menu and all submenus below it. The entry leaves the table before its submenus are
// visited, and `owned` keeps the items alive for the loop. A handle no longer in the table is
// passed over.
void DestroyLocked(ShellState& table, HMENU menu) {
    auto found = table.menus.find(menu);
    if (found == table.menus.end()) return;
    std::unique_ptr<Menu> owned = std::move(found->second);
    table.menus.erase(found);
    for (const MenuItem& item : owned->items)
        if (item.popup) DestroyLocked(table, item.popup);
}

}  // namespace

// Builds submenus first, by recursion, and takes the lock only after the loop, so no level asks
// for it while another holds it. An item flagged MF_POPUP without a submenu template gets a null
// `popup`.
HMENU CreateMenuFromTemplate(const MenuTemplate& menuTemplate) {
    auto menu = std::make_unique<Menu>();
    const int count = menuTemplate.items ? menuTemplate.count : 0;  // a malformed one is empty
    for (int i = 0; i < count; ++i) {
        const MenuItemTemplate& item = menuTemplate.items[i];
        const bool opensMenu = (item.flags & MF_POPUP) && item.popup;
        menu->items.push_back(
            {item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR), item.id,
             item.text ? std::u16string(item.text) : std::u16string(),
             opensMenu ? CreateMenuFromTemplate(*item.popup) : nullptr});
    }
    // The handle is the Menu's own address, unique while the menu lives, and serves as a key for
    // lookup. It must be taken before the move below empties `menu`.
    auto handle = reinterpret_cast<HMENU>(menu.get());
    ShellState& table = Shell();
    std::lock_guard guard(table.lock);
    table.menus.emplace(handle, std::move(menu));
    return handle;
}

// Hands out a copy so that callers can read it without the lock. Changes to the copy don't reach
// the menu; those that edit go through FindItem instead.
bool GetMenuItems(HMENU menu, std::vector<MenuItem>& items) {
    ShellState& table = Shell();
    std::lock_guard guard(table.lock);
    auto found = table.menus.find(menu);
    if (found == table.menus.end()) return false;
    items = found->second->items;
    return true;
}

}  // namespace device

// Each call builds a new menu with its own handle, which lasts until DestroyMenu.
HMENU LoadMenuW(HINSTANCE, LPCWSTR name) {
    const auto* menuTemplate = static_cast<const MenuTemplate*>(
        device::FindResourceData(device::ResourceType::Menu, name));
    if (!menuTemplate) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return device::CreateMenuFromTemplate(*menuTemplate);
}

// Null also for an item that opens no submenu. The submenu still belongs to its parent and goes
// when the parent is destroyed.
HMENU GetSubMenu(HMENU menu, int position) {
    std::vector<device::MenuItem> items;
    if (!device::GetMenuItems(menu, items) || position < 0 ||
        position >= static_cast<int>(items.size()))
        return nullptr;
    return items[static_cast<std::size_t>(position)].popup;
}

// Replaces both greying bits with those in `flags`, so passing neither enables the item. Returns
// the earlier bits, or 0xFFFFFFFF when no item matches.
DWORD EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    device::ShellState& table = device::Shell();
    std::lock_guard guard(table.lock);
    device::MenuItem* found = device::FindItem(table, menu, item, flags);
    if (!found) return 0xFFFFFFFF;
    const DWORD previous = found->flags & (MF_GRAYED | MF_DISABLED);
    found->flags =
        (found->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    device::ShellState& table = device::Shell();
    std::lock_guard guard(table.lock);
    device::MenuItem* found = device::FindItem(table, menu, item, flags);
    if (!found) return 0xFFFFFFFF;
    const DWORD previous = found->flags & MF_CHECKED;
    found->flags = (found->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

int GetMenuItemCount(HMENU menu) {
    std::vector<device::MenuItem> items;
    return device::GetMenuItems(menu, items) ? static_cast<int>(items.size()) : -1;
}

// Answers only for positions; a lookup by command gets the same 0xFFFFFFFF as a bad handle or
// position.
UINT GetMenuState(HMENU menu, UINT position, UINT flags) {
    std::vector<device::MenuItem> items;
    if (!(flags & MF_BYPOSITION) || !device::GetMenuItems(menu, items) || position >= items.size())
        return 0xFFFFFFFF;
    return items[position].flags;
}

int GetMenuStringW(HMENU menu, UINT position, LPWSTR text, int size, UINT flags) {
    std::vector<device::MenuItem> items;
    if (!(flags & MF_BYPOSITION) || !device::GetMenuItems(menu, items) || position >= items.size())
        return 0;
    const std::u16string& itemText = items[position].text;
    if (!text) return static_cast<int>(itemText.size());
    if (size <= 0) return 0;
    // Leaves room for the terminator: with a size of 4, "Cancel" is cut to "Can" and 3 is
    // returned. A null buffer, handled above, gets the full length, 6.
    const auto copied = std::min<std::size_t>(itemText.size(), static_cast<std::size_t>(size - 1));
    std::copy_n(itemText.begin(), copied, text);
    text[copied] = u'\0';
    return static_cast<int>(copied);
}

BOOL DestroyMenu(HMENU menu) {
    device::ShellState& table = device::Shell();
    std::lock_guard guard(table.lock);
    // Checked here because DestroyLocked passes over an unknown handle without reporting it.
    if (!table.menus.count(menu)) return FALSE;
    device::DestroyLocked(table, menu);
    return TRUE;
}
