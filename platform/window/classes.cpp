// Window classes, the registrars of the services that add classes, and the
// shell's observer of activation and titles.
#include <algorithm>
#include <mutex>

#include "platform/base/text.h"
#include "platform/window/internal.h"
#include "platform/window/window_device.h"

namespace device::window {
namespace {

// The registrars run outside the tree lock, since they register classes.
struct Registrars {
    std::mutex lock;
    std::vector<void (*)()> functions;
    // Set under `lock` in the same step that copies `functions`, so a registrar is either in that
    // copy or sees true here and is run by AddClassRegistrar, never both and never neither.
    bool ran = false;
    std::once_flag once;
};

// A function-local static is built on first use, so registrars added by the static initialisers of
// other files find it ready whatever the initialisation order.
Registrars& TheRegistrars() {
    static Registrars registrars;
    return registrars;
}

struct ShellObserver {
    std::mutex lock;
    std::function<void()> changed;
};

ShellObserver& TheShellObserver() {
    static ShellObserver observer;
    return observer;
}

// Folds only A to Z, so "MenuBar" matches "MENUBAR" while letters outside ASCII must be identical.
bool SameName(std::u16string_view a, LPCWSTR b) {
    const std::size_t length = TextLength(b);
    if (a.size() != length) return false;
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (std::size_t i = 0; i < length; ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace

// Walks the shared class list without locking, so the caller must hold Tree().lock. Integer names
// find nothing, which means the ATOM from RegisterClassW does not work as a name here.
std::shared_ptr<WindowClass> FindClass(LPCWSTR name) {
    if (!name || IS_INTRESOURCE(name)) return nullptr;
    for (const auto& windowClass : Tree().classes)
        if (SameName(windowClass->name, name)) return windowClass;
    return nullptr;
}

// A registrar must not call this or GetClassInfoW, since entering call_once again on the same flag
// from inside it deadlocks.
void RunClassRegistrars() {
    Registrars& registrars = TheRegistrars();
    // Callers on other threads wait until the classes exist: one that looked
    // a class up while the first caller registered them would miss it.
    std::call_once(registrars.once, [&registrars] {
        std::vector<void (*)()> pending;
        {
            std::lock_guard guard(registrars.lock);
            registrars.ran = true;
            // Working from a copy leaves the lock free while the functions run, so one of them may
            // itself call AddClassRegistrar.
            pending = registrars.functions;
        }
        RegisterDialogClass();
        for (auto registerClasses : pending) registerClasses();
    });
}

void NotifyShell() {
    std::function<void()> changed;
    {
        std::lock_guard guard(TheShellObserver().lock);
        // Copied so that the observer runs without the lock and may replace itself through
        // SetShellObserver.
        changed = TheShellObserver().changed;
    }
    if (changed) changed();
}

}  // namespace device::window

namespace device {

void AddClassRegistrar(void (*registerClasses)()) {
    auto& registrars = window::TheRegistrars();
    bool runNow;
    {
        std::lock_guard guard(registrars.lock);
        registrars.functions.push_back(registerClasses);
        runNow = registrars.ran;
    }
    if (runNow) registerClasses();
}

// Replaces the previous observer; an empty function turns notification off, as NotifyShell tests
// for it.
void SetShellObserver(std::function<void()> changed) {
    std::lock_guard guard(window::TheShellObserver().lock);
    window::TheShellObserver().changed = std::move(changed);
}

}  // namespace device

using namespace device::window;

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
    // The order matters: null and integer names must be ruled out before TextLength reads the
    // string.
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName ||
        IS_INTRESOURCE(windowClass->lpszClassName) || windowClass->cbWndExtra < 0 ||
        device::TextLength(windowClass->lpszClassName) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Held from the lookup to the push_back, so two threads cannot both register the same name.
    std::lock_guard guard(Tree().lock);
    if (FindClass(windowClass->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto entry = std::make_shared<WindowClass>();
    entry->name = windowClass->lpszClassName;
    entry->style = windowClass->style;
    entry->procedure = windowClass->lpfnWndProc;
    entry->extraBytes = windowClass->cbWndExtra;
    entry->instance = windowClass->hInstance;
    entry->background = windowClass->hbrBackground;
    Tree().classes.push_back(std::move(entry));
    return static_cast<ATOM>(0xC000 + Tree().classes.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    std::lock_guard guard(Tree().lock);
    auto windowClass = FindClass(className);
    if (!windowClass) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // A class with windows still counted against it stays registered.
    if (windowClass->windows > 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::erase(Tree().classes, windowClass);
    return TRUE;
}

// On success lpszClassName is the caller's own pointer, so it lasts only as long as the caller's
// string. A null `windowClass` fails with the same error as an unknown class.
BOOL GetClassInfoW(HINSTANCE, LPCWSTR className, LPWNDCLASSW windowClass) {
    // Comes before the lock because registrars reach RegisterClassW, which takes Tree().lock
    // itself.
    RunClassRegistrars();
    std::lock_guard guard(Tree().lock);
    auto found = FindClass(className);
    if (!found || !windowClass) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *windowClass = WNDCLASSW{found->style,    found->procedure, 0,       found->extraBytes,
                             found->instance, nullptr,          nullptr, found->background,
                             nullptr,         className};
    return TRUE;
}
