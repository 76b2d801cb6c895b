// The state of the database service: the mounted volumes and the object
// store, behind the one lock that every call takes.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/kernel_object.h"
#include "platform/cedb/volume.h"

namespace device::cedb {

struct Mount {
    DWORD id;  // the GUID's first word
    std::filesystem::path file;
    std::shared_ptr<Volume> volume;
    int count;  // mounts not yet unmounted
};

struct Service {
    std::mutex lock;  // guards everything below and every volume's connection
    std::vector<Mount> mounts;
    DWORD nextMountId = 1;
    std::shared_ptr<Volume> objectStore;
};

Service& TheService();

// The volume a GUID names (the object store for the system GUID), or null
// with ERROR_INVALID_PARAMETER, or the object store's own error. The
// service's lock is held.
std::shared_ptr<Volume> VolumeOf(Service& service, const CEGUID* guid);
std::shared_ptr<Volume> ObjectStore(Service& service);

// Answers `result` after setting the thread's last error.
template <class T>
T Failed(DWORD error, T result) {
    SetLastError(error);
    return result;
}

}  // namespace device::cedb
