// Kernel objects (threads, events, database and search handles) behind the
// untyped HANDLE. Every handle the device gives out is registered here, so a
// stale or foreign handle is refused with ERROR_INVALID_HANDLE, never followed.
#pragma once

#include <memory>

#include "platform/base/types.h"

namespace device {

class KernelObject {
public:
    virtual ~KernelObject() = default;
};

// Registers the object and returns its handle.
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);

// The live object behind a handle, or null when the handle is unknown or of
// another kind. The shared pointer keeps it alive while the caller uses it,
// even if another thread closes the handle meanwhile.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

}  // namespace device

// Unregisters the handle; the object lives on while another holder keeps it
// (a running thread keeps its own thread object).
BOOL CloseHandle(HANDLE handle);
