#pragma once
// Movable global memory blocks: the handle-based allocator that some interfaces
// of the common library take (whole-file images, scrambled data).
//
// A block is reached through an opaque handle; its bytes are reached by locking
// it, which returns a pointer and counts the lock. The block does not move while
// it exists, so the lock count only tells how many users hold a pointer. The
// functions keep the meaning and the results of their Win32 namesakes and report
// failures through the per-thread last error.
#include <cstddef>
#include <cstdint>

#include "common/base/win32.h"

struct TQGlobalBlock;
using HGLOBAL = TQGlobalBlock*;
using SIZE_T = std::size_t;

inline constexpr UINT GMEM_FIXED = 0x0000u;
inline constexpr UINT GMEM_MOVEABLE = 0x0002u;
inline constexpr UINT GMEM_ZEROINIT = 0x0040u;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

inline constexpr DWORD ERROR_NOT_LOCKED = 158;

// A new block of `size` bytes (zeroed with GMEM_ZEROINIT), or null with
// ERROR_NOT_ENOUGH_MEMORY. A block of 0 bytes is valid and locks to a pointer
// that must not be dereferenced.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T size) noexcept;
// Null on success; the handle itself when it is null (ERROR_INVALID_HANDLE).
HGLOBAL GlobalFree(HGLOBAL block) noexcept;
// The block's bytes, with one more lock; null with ERROR_INVALID_HANDLE.
void* GlobalLock(HGLOBAL block) noexcept;
// Releases one lock and returns the locks that remain. 0 with NO_ERROR when the
// last lock went; 0 with ERROR_NOT_LOCKED when the block was not locked.
BOOL GlobalUnlock(HGLOBAL block) noexcept;
// The block's size in bytes; 0 with ERROR_INVALID_HANDLE for a null handle.
SIZE_T GlobalSize(HGLOBAL block) noexcept;
