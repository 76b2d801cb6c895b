/*
 * Keeps one process-wide map from resource type and number to a data pointer, filled by
 * RegisterResource and read by FindResourceData under the same lock.
 */
#include "platform/base/resources.h"

#include <map>
#include <mutex>
#include <utility>

namespace device {
namespace {

struct ResourceTable {
    std::mutex lock;
    std::map<std::pair<ResourceType, UINT>, const void*> entries;
};

ResourceTable& Resources() {
    // Built on first use, so a registration made while another file's statics are initialised
    // finds a ready table.
    static ResourceTable table;
    return table;
}

}  // namespace

void RegisterResource(ResourceType type, UINT id, const void* data) {
    ResourceTable& table = Resources();
    std::lock_guard guard(table.lock);
    // Only the pointer is stored, so the data must outlive its lookups.
    table.entries[{type, id}] = data;
}

const void* FindResourceData(ResourceType type, LPCWSTR name) {
    if (!IS_INTRESOURCE(name)) return nullptr;  // only numbered resources exist
    const auto id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(name));
    ResourceTable& table = Resources();
    std::lock_guard guard(table.lock);
    auto found = table.entries.find({type, id});
    return found == table.entries.end() ? nullptr : found->second;
}

}  // namespace device
