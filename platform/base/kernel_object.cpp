/*
 * Keeps one table from handles to shared objects, guarded by a mutex. RegisterHandle adds an
 * entry, LookupHandle hands out a further shared pointer to it and CloseHandle removes it, so an
 * object ends once the table and its other holders have let go.
 */
#include "platform/base/kernel_object.h"

#include <mutex>
#include <unordered_map>

namespace device {
namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<HANDLE, std::shared_ptr<KernelObject>> objects;
};

HandleTable& Handles() {
    // Built on first use, so a handle registered during static initialization already finds it.
    static HandleTable table;
    return table;
}

}  // namespace

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object) {
    HandleTable& table = Handles();
    // The handle is the object's own address, taken before the move below empties the pointer.
    HANDLE handle = object.get();
    std::lock_guard guard(table.lock);
    table.objects[handle] = std::move(object);
    return handle;
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
    HandleTable& table = Handles();
    std::lock_guard guard(table.lock);
    auto found = table.objects.find(handle);
    return found == table.objects.end() ? nullptr : found->second;
}

}  // namespace device

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<device::KernelObject> released;  // destroyed outside the lock
    {
        device::HandleTable& table = device::Handles();
        std::lock_guard guard(table.lock);
        auto found = table.objects.find(handle);
        if (found == table.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        released = std::move(found->second);
        table.objects.erase(found);
    }
    return TRUE;
}
