#include "common/files/global_memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

struct TQGlobalBlock {
    void* data;
    SIZE_T size;
    unsigned locks;
};

HGLOBAL GlobalAlloc(UINT flags, SIZE_T size) noexcept
{
    // malloc(0) may return null; one byte keeps every block addressable.
    void* data = (flags & GMEM_ZEROINIT) ? std::calloc(size ? size : 1, 1) : std::malloc(size ? size : 1);
    auto* block = data ? new (std::nothrow) TQGlobalBlock{data, size, 0} : nullptr;
    if (!block) {
        std::free(data);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return block;
}

HGLOBAL GlobalFree(HGLOBAL block) noexcept
{
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return block;
    }
    std::free(block->data);
    delete block;
    return nullptr;
}

void* GlobalLock(HGLOBAL block) noexcept
{
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++block->locks;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL block) noexcept
{
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (block->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return 0;
    }
    if (--block->locks == 0) {
        SetLastError(NO_ERROR);
        return 0;
    }
    return static_cast<BOOL>(block->locks);
}

SIZE_T GlobalSize(HGLOBAL block) noexcept
{
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return block->size;
}
