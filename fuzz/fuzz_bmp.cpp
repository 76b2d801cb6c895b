// A .bmp file, as icons.bmp in the device folder is read.
#include <cstddef>
#include <cstdint>

#include "platform/gdi/image_loaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    device::DecodeBmp({data, size});
    return 0;
}
