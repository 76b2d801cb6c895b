/*
 * Moves calendar files from whichever thread gives them to the thread of a hidden window, which
 * imports them one after another. QueueImport adds a file and posts a message; the window
 * procedure takes files out until none is left and passes them to Import, which calls the store,
 * answers the giver and then shows the notice. One lock covers the queue's entries and another the
 * installed dialogs, and neither is held while the store or a dialog runs. StartImports must come
 * first, and StopImports answers what still waits.
 */
#include "platform/pim/import_queue.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>

#include "platform/base/text.h"
#include "platform/pim/own_addresses.h"
#include "platform/window/window.h"

namespace device::pim {

// Held by shared pointer: the window keeps only a raw pointer to it in its user data, and
// ImportWindowProc turns that into an owning one through shared_from_this. Whoever called
// StartImports must therefore keep the pointer until StopImports has destroyed the window.
class ImportQueue : public std::enable_shared_from_this<ImportQueue> {
public:
    HWND owner = nullptr;
    HWND window = nullptr;
    // Weak, so that waiting files do not keep the store alive; Import locks it for the length of
    // one file.
    std::weak_ptr<Store> store;
    struct Queued {
        std::string path;
        std::function<void(const DropAnswer&)> answer;
    };
    std::mutex lock;  // guards queued only
    std::deque<Queued> queued;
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

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// A file left in the queue when it ends, or given when the store is gone.
DropAnswer NotImportedInTime(const std::string& path) {
    return {false, FileName(path) + " was not imported: Pellucan closed first"};
}

// Imports the file and answers whoever gave it (before any box shows, so
// that they need not wait for the user); a plain drop that is refused is
// said on standard error instead.
void Import(ImportQueue& queue, const ImportQueue::Queued& file) {
    const std::string& path = file.path;
    const std::shared_ptr<Store> store = queue.store.lock();
    if (!store) {
        if (file.answer) file.answer(NotImportedInTime(path));
        return;
    }
    const ImportDialogs installed = InstalledDialogs();
    const ImportResult result = store->importFile(
        path,
        [&](const ImportedSeries& planned) {
            return installed.askCancellation &&
                   installed.askCancellation(DialogOwner(queue), planned);
        },
        OwnAddresses());
    const std::u16string notice =
        result.read && installed.notice ? installed.notice(result) : std::u16string();
    if (file.answer) file.answer(ImportAnswer(path, result, notice));
    if (!result.read) {
        if (!file.answer)
            std::fprintf(stderr, "pellucan: %s was not imported: %s\n", path.c_str(),
                         result.problem.c_str());
        MessageBeep(0);
        return;
    }
    if (installed.tell && !notice.empty()) installed.tell(DialogOwner(queue), notice);
}

LRESULT CALLBACK ImportWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kImportQueued) return DefWindowProcW(window, message, wParam, lParam);
    // Kept while a question is open, through which the log-on may end.
    const std::shared_ptr<ImportQueue> queue =
        reinterpret_cast<ImportQueue*>(GetWindowLongW(window, GWL_USERDATA))->shared_from_this();
    // One message empties the whole queue, so the messages posted for the other files taken here
    // find nothing and end at once. A file added during an import is taken by the same loop.
    for (;;) {
        ImportQueue::Queued file;
        {
            std::lock_guard guard(queue->lock);
            if (queue->queued.empty()) break;
            file = std::move(queue->queued.front());
            queue->queued.pop_front();
        }
        Import(*queue, file);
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
    // No kImportQueued can come before this: only QueueImport posts it, and it needs the queue
    // that is returned below.
    SetWindowLongW(queue->window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(queue.get()));
    return queue;
}

void QueueImport(const std::shared_ptr<ImportQueue>& queue, const std::string& path,
                 std::function<void(const DropAnswer&)> answer) {
    {
        std::lock_guard guard(queue->lock);
        queue->queued.push_back({path, std::move(answer)});
    }
    PostMessageW(queue->window, kImportQueued, 0, 0);
}

DropAnswer ImportAnswer(const std::string& path, const ImportResult& result,
                        const std::u16string& notice) {
    const std::string name = FileName(path);
    if (!result.read) return {false, name + " was not imported: " + result.problem};
    using Outcome = ImportedSeries::Outcome;
    const auto count = [&](Outcome outcome) {
        return std::count_if(
            result.series.begin(), result.series.end(),
            [&](const ImportedSeries& series) { return series.outcome == outcome; });
    };
    const auto added = count(Outcome::kAdded);
    std::string text;
    if (added > 0)
        text = "imported " + std::to_string(added) +
               (added == 1 ? " appointment" : " appointments") + " from " + name + "\n";
    if (!notice.empty()) text += ToUtf8(notice) + "\n";
    if (text.empty()) text = name + " changed nothing in your calendar\n";
    // A single series with kNotWritten makes the first field false, even when the text says that
    // others were added.
    return {count(Outcome::kNotWritten) == 0, text};
}

void StopImports(const std::shared_ptr<ImportQueue>& queue) {
    if (!queue) return;
    // Windows lets only the thread that made a window destroy it, so this belongs on the thread of
    // StartImports. The window goes first, so that no further message starts an import; if a
    // question is still open in Import, the loop around it then finds the queue emptied and ends.
    DestroyWindow(queue->window);
    std::deque<ImportQueue::Queued> left;
    {
        std::lock_guard guard(queue->lock);
        left.swap(queue->queued);
    }
    for (const ImportQueue::Queued& file : left)
        if (file.answer) file.answer(NotImportedInTime(file.path));
}

}  // namespace device::pim
