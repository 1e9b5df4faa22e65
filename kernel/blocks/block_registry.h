#pragma once
// The one table of the kernel's own blocks: class id, the texts, library path
// and bitmap the kernel catalog registers the class with, and the allocator
// that the kernel's factory calls.
#include <span>

#include "kernel/objects/kernel_factories.h"

namespace Qev {

std::span<const kernel_block_row> KernelBlockRows();

// The row of a class id, or null.
const kernel_block_row* FindKernelBlock(const char* classID);

}  // namespace Qev
