// Where files dropped on the presenter or opened with the device are
// imported: a hidden window on the thread of the log-on window, so that a
// cancellation can ask and an import can tell the user what it did.
#pragma once

#include <memory>
#include <string>

#include "platform/pim/store.h"

namespace device::pim {

// How an import asks the user before a cancellation removes anything, and
// tells them what it did. The form lives above the store and puts itself
// here when the program starts; without it no cancellation is applied and
// nothing is told.
struct ImportDialogs {
    bool (*askCancellation)(HWND owner, const ImportedSeries& planned) = nullptr;
    void (*tell)(HWND owner, const ImportResult& result) = nullptr;
};
void SetImportDialogs(ImportDialogs dialogs);

class ImportQueue;

// Made on the thread that shows the questions (the log-on window's); the
// dialogs are owned by the active window, else by `owner`.
std::shared_ptr<ImportQueue> StartImports(HWND owner, const std::shared_ptr<Store>& store);
// From any thread: the file is imported on the queue's thread.
void QueueImport(const std::shared_ptr<ImportQueue>& queue, const std::string& path);
// Ends the queue's window; files still queued are left alone.
void StopImports(const std::shared_ptr<ImportQueue>& queue);

}  // namespace device::pim
