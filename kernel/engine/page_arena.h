#pragma once
// Memory for many small objects that go all together: pages mapped for them
// alone, handed out one after the other and unmapped all at once when the
// arena ends, with nothing given back before. A compilation keeps the
// answers it asks of the patch again and again in one: a long patch's
// compilation makes more of them than its run makes after it, and in the
// heap they would leave that much free memory among the run's objects for
// good.
#include <cstddef>
#include <memory_resource>

namespace Qev {

class CPageArena final : public std::pmr::memory_resource {
public:
    CPageArena() = default;
    ~CPageArena() override;
    CPageArena(const CPageArena&) = delete;
    CPageArena& operator=(const CPageArena&) = delete;

    // The bytes mapped so far.
    std::size_t MappedBytes() const { return m_mapped; }

private:
    // At the start of each mapping: the one mapped before it.
    struct Mapping {
        Mapping* previous;
        std::size_t size;
    };

    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    // Nothing is given back before the arena ends.
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    // The first mapping's size; each one after doubles it, up to the largest.
    static constexpr std::size_t kFirstMapping = std::size_t{64} << 10;
    static constexpr std::size_t kLargestMapping = std::size_t{16} << 20;

    Mapping* m_last = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
    std::size_t m_nextSize = kFirstMapping;
    std::size_t m_mapped = 0;
};

}  // namespace Qev
