#include "platform/pim/import_queue.h"

#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/pim/own_addresses.h"
#include "platform/window/window.h"

namespace device::pim {

class ImportQueue : public std::enable_shared_from_this<ImportQueue> {
public:
    HWND owner = nullptr;
    HWND window = nullptr;
    std::weak_ptr<Store> store;
    std::mutex lock;  // guards paths only
    std::deque<std::string> paths;
};

namespace {

constexpr UINT kImportQueued = WM_USER + 1;  // the window is our own
constexpr WCHAR kImportClass[] = u"PimImports";

std::mutex dialogsLock;  // guards dialogs
ImportDialogs dialogs;

ImportDialogs InstalledDialogs() {
    std::lock_guard guard(dialogsLock);
    return dialogs;
}

HWND DialogOwner(const ImportQueue& queue) {
    HWND active = GetActiveWindow();
    return active ? active : queue.owner;
}

void Import(ImportQueue& queue, const std::string& path) {
    const std::shared_ptr<Store> store = queue.store.lock();
    if (!store) return;
    const ImportDialogs installed = InstalledDialogs();
    const ImportResult result = store->importFile(
        path,
        [&](const ImportedSeries& planned) {
            return installed.askCancellation &&
                   installed.askCancellation(DialogOwner(queue), planned);
        },
        OwnAddresses());
    if (!result.read) {
        std::fprintf(stderr, "pellucan: %s was not imported: %s\n", path.c_str(),
                     result.problem.c_str());
        MessageBeep(0);
        return;
    }
    if (installed.tell) installed.tell(DialogOwner(queue), result);
}

LRESULT CALLBACK ImportWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kImportQueued) return DefWindowProcW(window, message, wParam, lParam);
    // Kept while a question is open, through which the log-on may end.
    const std::shared_ptr<ImportQueue> queue =
        reinterpret_cast<ImportQueue*>(GetWindowLongW(window, GWL_USERDATA))->shared_from_this();
    for (;;) {
        std::string path;
        {
            std::lock_guard guard(queue->lock);
            if (queue->paths.empty()) break;
            path = std::move(queue->paths.front());
            queue->paths.pop_front();
        }
        Import(*queue, path);
    }
    return 0;
}

}  // namespace

void SetImportDialogs(ImportDialogs installed) {
    std::lock_guard guard(dialogsLock);
    dialogs = installed;
}

std::shared_ptr<ImportQueue> StartImports(HWND owner, const std::shared_ptr<Store>& store) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ImportWindowProc;
    windowClass.lpszClassName = kImportClass;
    RegisterClassW(&windowClass);  // 0 once it exists
    auto queue = std::make_shared<ImportQueue>();
    queue->owner = owner;
    queue->store = store;
    queue->window = CreateWindowExW(0, kImportClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                    nullptr, nullptr);
    if (!queue->window) return nullptr;
    SetWindowLongW(queue->window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(queue.get()));
    return queue;
}

void QueueImport(const std::shared_ptr<ImportQueue>& queue, const std::string& path) {
    {
        std::lock_guard guard(queue->lock);
        queue->paths.push_back(path);
    }
    PostMessageW(queue->window, kImportQueued, 0, 0);
}

void StopImports(const std::shared_ptr<ImportQueue>& queue) {
    if (!queue) return;
    DestroyWindow(queue->window);
    std::lock_guard guard(queue->lock);
    queue->paths.clear();
}

}  // namespace device::pim
