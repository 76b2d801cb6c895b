/*
 * Serves local blocks from the C heap with a hidden header in front of each pointer handed out;
 * growing and freeing step back over that header, so they work only on pointers that LocalAlloc or
 * LocalReAlloc returned.
 */
#include "platform/base/local_memory.h"

#include <cstdlib>
#include <cstring>

namespace {

// Each block starts with its size, so that LocalReAlloc knows what to zero.
struct alignas(std::max_align_t) BlockHeader {
    std::size_t bytes;
};

BlockHeader* HeaderOf(HLOCAL block) { return static_cast<BlockHeader*>(block) - 1; }

}  // namespace

HLOCAL LocalAlloc(UINT flags, UINT bytes) {
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + bytes));
    if (!header) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    header->bytes = bytes;
    if (flags & LMEM_ZEROINIT) std::memset(header + 1, 0, bytes);
    return header + 1;
}

HLOCAL LocalReAlloc(HLOCAL block, UINT bytes, UINT flags) {
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Read before the realloc, which may release the old block together with its header.
    const std::size_t old = HeaderOf(block)->bytes;
    auto* header =
        static_cast<BlockHeader*>(std::realloc(HeaderOf(block), sizeof(BlockHeader) + bytes));
    if (!header) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    header->bytes = bytes;
    // Growing from 8 to 20 bytes zeroes bytes 8 to 19; shrinking leaves nothing to zero.
    if ((flags & LMEM_ZEROINIT) && bytes > old)
        std::memset(reinterpret_cast<BYTE*>(header + 1) + old, 0, bytes - old);
    return header + 1;
}

HLOCAL LocalFree(HLOCAL block) {
    if (block) std::free(HeaderOf(block));
    return nullptr;
}
