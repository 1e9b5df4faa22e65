// Mapping, handing out and giving back the arena's blocks.
#include "common/files/page_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace tqc {

namespace {

constexpr std::size_t kPage = 4096;

std::size_t RoundUp(std::size_t size, std::size_t unit) { return (size + unit - 1) / unit * unit; }
char* Align(char* at, std::size_t alignment)
{
    return reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(at), alignment));
}

}  // namespace

// A fault costs microseconds; clearing a huge page about as much as a few
// dozen faults, so huge pages pay from an eighth of one on.
PageMapping MapPages(std::size_t size)
{
    const bool huge = size >= kHugePageSize / 8;
    size = RoundUp(std::max<std::size_t>(size, 1), huge ? kHugePageSize : kPage);
    const std::size_t mapped = huge ? size + kHugePageSize : size;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    char* at = static_cast<char*>(raw);
    if (huge) {
        // The huge pages inside the mapping; the pieces around them go back.
        char* const aligned = Align(at, kHugePageSize);
        if (aligned != at)
            ::munmap(at, static_cast<std::size_t>(aligned - at));
        if (const std::size_t after = static_cast<std::size_t>(at + mapped - (aligned + size)); after != 0)
            ::munmap(aligned + size, after);
        at = aligned;
#if defined(MADV_HUGEPAGE)
        ::madvise(at, size, MADV_HUGEPAGE);  // a kernel that does not take the advice maps small pages
#endif
    }
    return {at, size};
}

void UnmapPages(PageMapping mapping) { ::munmap(mapping.at, mapping.size); }

PageArena::~PageArena() { UnmapBlocks(m_last); }

PageArena* PageArena::MakeInside(std::size_t firstBytes)
{
    PageArena own;
    own.MapBlock(std::max(firstBytes, kFirstBlock) + sizeof(PageArena));
    char* const at = own.m_next;
    own.m_next += sizeof(PageArena);
    static_assert(sizeof(Block) % alignof(PageArena) == 0, "the arena follows its first block's record");
    PageArena* const arena = new (at) PageArena;
    arena->m_last = std::exchange(own.m_last, nullptr);
    arena->m_next = own.m_next;
    arena->m_end = own.m_end;
    arena->m_mapped = own.m_mapped;
    return arena;
}

void PageArena::Destroy(PageArena* arena)
{
    // The arena's own memory goes with its first block, after it is done with.
    Block* const last = std::exchange(arena->m_last, nullptr);
    arena->~PageArena();
    UnmapBlocks(last);
}

void* PageArena::Allocate(std::size_t bytes, std::size_t alignment)
{
    char* at = m_next ? Align(m_next, alignment) : nullptr;
    if (!at || at > m_end || static_cast<std::size_t>(m_end - at) < bytes) {
        MapBlock(bytes + alignment);
        at = Align(m_next, alignment);
    }
    m_next = at + bytes;
    return at;
}

void PageArena::MapBlock(std::size_t atLeast)
{
    const std::size_t size = m_last ? std::min(2 * m_last->size, kLargestBlock) : kFirstBlock;
    const PageMapping block = MapPages(std::max(size, sizeof(Block) + atLeast));
    m_last = new (block.at) Block{m_last, block.size};
    m_next = block.at + sizeof(Block);
    m_end = block.at + block.size;
    m_mapped += block.size;
}

void PageArena::UnmapBlocks(Block* last)
{
    while (Block* block = last) {
        last = block->previous;
        UnmapPages({reinterpret_cast<char*>(block), block->size});
    }
}

}  // namespace tqc
