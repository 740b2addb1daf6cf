// LocalAlloc and LocalFree: fixed blocks only, as the product uses them.
#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "emulation/core/call_log.h"
#include "emulation/win32/thread_error.h"
#include "mapiemu/win32.h"

namespace {

// LMEM_NOCOMPACT and LMEM_NODISCARD change nothing for a fixed block.
const UINT kHarmlessFlags = 0x0010 | 0x0020;

// The blocks handed out and not yet freed, so that freeing anything else
// fails as the platform documents instead of corrupting the heap.
struct LocalBlocks {
    std::mutex mutex;
    std::unordered_set<void*> live;
};

LocalBlocks& localBlocks() {
    static LocalBlocks blocks;
    return blocks;
}

}  // namespace

extern "C" {

HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) {
    mapiemu::noteCall("LocalAlloc");
    // Movable blocks need LocalLock, which this workstation does not offer.
    if ((uFlags & ~static_cast<UINT>(LMEM_ZEROINIT | kHarmlessFlags)) != 0) {
        mapiemu::setThreadError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SIZE_T size = uBytes ? uBytes : 1;
    void* block = (uFlags & LMEM_ZEROINIT) ? std::calloc(1, size) : std::malloc(size);
    if (!block) {
        mapiemu::setThreadError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    LocalBlocks& blocks = localBlocks();
    std::lock_guard<std::mutex> guard(blocks.mutex);
    blocks.live.insert(block);
    return block;
}

HLOCAL WINAPI LocalFree(HLOCAL hMem) {
    mapiemu::noteCall("LocalFree");
    if (!hMem) return nullptr;
    LocalBlocks& blocks = localBlocks();
    {
        std::lock_guard<std::mutex> guard(blocks.mutex);
        if (blocks.live.erase(hMem) == 0) {
            mapiemu::setThreadError(ERROR_INVALID_HANDLE);
            return hMem;
        }
    }
    std::free(hMem);
    return nullptr;
}

}  // extern "C"
