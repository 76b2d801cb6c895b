// Where files dropped on the presenter or opened with the device are
// imported: a hidden window on the thread of the log-on window, so that a
// cancellation can ask and an import can tell the user what it did.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/display/display.h"
#include "platform/pim/store.h"

namespace device::pim {

// How an import asks the user before a cancellation removes anything, says
// what it did beyond adding appointments (lines; empty when nothing), and
// shows that to them. The form lives above the store and puts itself here
// when the program starts; without it no cancellation is applied and
// nothing is told.
struct ImportDialogs {
    bool (*askCancellation)(HWND owner, const ImportedSeries& planned) = nullptr;
    std::u16string (*notice)(const ImportResult& result) = nullptr;
    void (*tell)(HWND owner, const std::u16string& notice) = nullptr;
};
void SetImportDialogs(ImportDialogs dialogs);

class ImportQueue;

// Made on the thread that shows the questions (the log-on window's); the
// dialogs are owned by the active window, else by `owner`.
std::shared_ptr<ImportQueue> StartImports(HWND owner, const std::shared_ptr<Store>& store);
// From any thread: the file is imported on the queue's thread, and
// `answer` (when set) is told what became of it before the user is.
void QueueImport(const std::shared_ptr<ImportQueue>& queue, const std::string& path,
                 std::function<void(const DropAnswer&)> answer = {});
// What an import says of its file: "imported 2 appointments from
// invite.ics" and the notice's lines, or why it was not imported.
DropAnswer ImportAnswer(const std::string& path, const ImportResult& result,
                        const std::u16string& notice);
// Ends the queue's window; files still queued are left alone (and answered
// as not imported).
void StopImports(const std::shared_ptr<ImportQueue>& queue);

}  // namespace device::pim
