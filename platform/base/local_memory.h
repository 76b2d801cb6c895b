// The process heap's blocks, as the system's calls that allocate for their
// caller hand them out (a record buffer of the database volumes): allocated
// with LocalAlloc, grown with LocalReAlloc, released with LocalFree.
#pragma once

#include "platform/base/types.h"

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_MOVEABLE = 0x0002;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

// Null with ERROR_NOT_ENOUGH_MEMORY when the memory is not there.
HLOCAL LocalAlloc(UINT flags, UINT bytes);
// The block may move; with LMEM_ZEROINIT the part added is zeroed. On
// failure the old block stays valid.
HLOCAL LocalReAlloc(HLOCAL block, UINT bytes, UINT flags);
// Answers null when the block was freed (also for null), else the block.
HLOCAL LocalFree(HLOCAL block);
