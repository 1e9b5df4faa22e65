#pragma once
// Memory mapped from the system for one owner and given back whole.
//
// MapPages / UnmapPages  anonymous memory of at least a size, rounded up to
//                        whole pages; from an eighth of a huge page on, whole
//                        huge pages aligned to them and advised to be mapped
//                        so where the kernel allows, so that filling it takes
//                        a fault every huge page rather than every page.
// PageArena              many small objects that go all together: blocks of
//                        such memory handed out one after the other, each
//                        block twice the last up to a largest size, and all
//                        unmapped at once when the arena ends, with nothing
//                        given back before. Nothing of it is in the heap, so
//                        objects that go with it leave no holes among those
//                        that stay. A memory resource, so that polymorphic
//                        containers can live in it.
//
// std::bad_alloc when the system has no memory left. No locks: an arena
// belongs to one thread at a time.
#include <cstddef>
#include <memory_resource>

namespace tqc {

// The processor's large page, which the system maps where it is advised to.
inline constexpr std::size_t kHugePageSize = std::size_t{2} << 20;

struct PageMapping {
    char* at;
    std::size_t size;
};
PageMapping MapPages(std::size_t size);
void UnmapPages(PageMapping mapping);

class PageArena final : public std::pmr::memory_resource {
public:
    // An arena that maps its first block when first asked for memory.
    PageArena() = default;
    ~PageArena() override;
    PageArena(const PageArena&) = delete;
    PageArena& operator=(const PageArena&) = delete;

    // An arena that lies in its own first block, of about that many bytes:
    // its owner holds one pointer, which moves freely. Given back by Destroy.
    static PageArena* MakeInside(std::size_t firstBytes);
    // Gives back every block of such an arena, its own with them.
    static void Destroy(PageArena* arena);

    void* Allocate(std::size_t bytes, std::size_t alignment);
    // The last allocation, which starts at `start`, keeps its first `keep`
    // bytes; the room after them is handed out again.
    void TrimLast(char* start, std::size_t keep) { m_next = start + keep; }

    // The bytes mapped so far.
    std::size_t MappedBytes() const { return m_mapped; }

private:
    // At the start of each block: the one mapped before it.
    struct Block {
        Block* previous;
        std::size_t size;
    };

    void* do_allocate(std::size_t bytes, std::size_t alignment) override { return Allocate(bytes, alignment); }
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    // A new block that holds at least that much, made the last one.
    void MapBlock(std::size_t atLeast);
    static void UnmapBlocks(Block* last);

    // The first block's size by default; each one after doubles the last, up
    // to the largest (a request larger than that gets a block of its size).
    static constexpr std::size_t kFirstBlock = std::size_t{64} << 10;
    static constexpr std::size_t kLargestBlock = std::size_t{16} << 20;

    Block* m_last = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
    std::size_t m_mapped = 0;
};

}  // namespace tqc
