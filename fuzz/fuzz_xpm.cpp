// An XPM image's lines (one per input line), ended by a null line as the
// decoder requires of the arrays it is given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/image_loaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += static_cast<char>(data[i]);
    }
    std::vector<const char*> pointers;
    for (const std::string& line : lines) pointers.push_back(line.c_str());
    pointers.push_back(nullptr);
    device::DecodeXpm(pointers.data());
    return 0;
}
