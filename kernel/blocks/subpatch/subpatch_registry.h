#pragma once
// The kernel blocks of this folder: the subpatch and for-loop blocks, the
// for-loop index and the pin blocks, in the shape of the kernel block table.
#include <span>

#include "kernel/blocks/block_registry.h"

namespace Qev {

std::span<const kernel_block_row> SubpatchBlockRows();

}  // namespace Qev
