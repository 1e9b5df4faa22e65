#pragma once
// The one table of the kernel's own blocks: class id, the texts and bitmap the
// kernel catalog registers the class with, and the allocator that the kernel's
// factory calls.
#include <cstdint>
#include <span>

#include "kernel/objects/kernel_factories.h"

namespace Qev {

struct kernel_block_registration {
    const char* classID;
    const char* name;
    const char* description;  // null: the kernel string descriptionID
    int descriptionID;
    const char* category;
    std::uint32_t bitmap;
    BlockAllocator create;
};

std::span<const kernel_block_registration> KernelBlockRegistrations();

// The same classes as rows of the kernel factory table.
std::span<const kernel_block_row> KernelBlockRows();

// The registration of a class id, or null.
const kernel_block_registration* FindKernelBlock(const char* classID);

}  // namespace Qev
