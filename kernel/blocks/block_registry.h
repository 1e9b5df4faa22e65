#pragma once
// The one table of the kernel's own blocks: class id, the texts and bitmap the
// kernel catalog registers the class with, and the allocator that the kernel's
// factory calls.
#include <array>
#include <cstddef>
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

// The rows of the kernel factory table for a table of registrations.
template <std::size_t N>
std::array<kernel_block_row, N> FactoryRowsOf(const kernel_block_registration (&blocks)[N])
{
    std::array<kernel_block_row, N> rows{};
    for (std::size_t i = 0; i < N; ++i)
        rows[i] = {blocks[i].classID, blocks[i].create};
    return rows;
}

std::span<const kernel_block_registration> KernelBlockRegistrations();

// The same classes as rows of the kernel factory table.
std::span<const kernel_block_row> KernelBlockRows();

// The registration of a class id, or null.
const kernel_block_registration* FindKernelBlock(const char* classID);

}  // namespace Qev
