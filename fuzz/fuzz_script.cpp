// An automation script's text.
#include <cstddef>
#include <cstdint>

#include "platform/automation/script.h"

// A parse error is also turned into its message, so the input reaches the describing code as well
// as the parser.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const device::Script script = device::ParseScript({reinterpret_cast<const char*>(data), size});
    if (script.error) device::DescribeScriptError(*script.error);
    return 0;
}
