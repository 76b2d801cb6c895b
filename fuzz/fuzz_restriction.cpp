// A restriction of the store's item collections (UTF-8 input as the
// program's UTF-16 text), read with the short dates of the system locale.
#include <cstddef>
#include <cstdint>

#include "platform/base/text.h"
#include "platform/pim/restriction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = device::FromUtf8({reinterpret_cast<const char*>(data), size});
    if (const auto range = device::pim::ParseRestriction(text)) range->matches(0, 0);
    return 0;
}
