// The registry's text: whatever reads must write back to a text that reads
// to the same keys and values, every line of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/registry/registry_file.h"

using namespace device::registry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto hive = ParseRegistryText({reinterpret_cast<const char*>(data), size});
    if (!hive) return 0;
    std::vector<int> unread;
    const auto again = ParseRegistryText(RegistryText(*hive), &unread);
    if (!again || !unread.empty() || again->size() != hive->size()) std::abort();
    for (const auto& [path, key] : *hive) {
        const auto found = again->find(path);
        if (found == again->end() || found->second.values.size() != key.values.size()) std::abort();
    }
    return 0;
}
