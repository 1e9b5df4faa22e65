#pragma once
// Huge pages under the objects that every pass reads. A long patch's run
// states, executables and blocks lie scattered over tens of megabytes of
// heap: in small pages a pass then misses the address translation cache at
// almost every block, and each miss walks the page tables (twice over in a
// virtual machine), which made the pass time of the same patch swing with
// wherever the heap happened to lie. With the processor's large pages the
// same memory takes a few dozen translations.
//
// Making a region over copies its 512 small pages into a huge page the system
// may first have to free and compact (a millisecond, far more when memory is
// fragmented): it is done on a thread of its own once the run has run a
// while, never on the way to the first pass.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "common/files/page_arena.h"

namespace Qev {

// The size of a huge page (the regions made over).
using tqc::kHugePageSize;

// The huge-page-aligned regions that hold a set of addresses, each once, in
// address order. An address costs a comparison with the region of the one
// before it (the objects of a block lie together) and at worst a search
// among the few regions.
class CHugePageRegions {
public:
    // A null address holds none.
    void Add(const void* address);
    void Add(std::initializer_list<const void*> addresses)
    {
        for (const void* address : addresses)
            Add(address);
    }
    template <class Range>
    void AddAll(const Range& addresses)
    {
        for (const auto* address : addresses)
            Add(address);
    }
    std::span<const void* const> Regions() const { return m_regions; }

private:
    std::vector<const void*> m_regions;
    const void* m_last = nullptr;
};

// Makes a region over into a huge page now, if most of its small pages are
// in memory already (a region mostly untouched would fill in the rest) and
// the system can (a region it finds busy for a moment is asked again):
// whether it is one now. Its bytes are kept either way.
bool CollapseHugePage(const void* region) noexcept;

// Makes regions over one at a time on a thread of its own, a while after it
// is started; stopping waits for the region in hand (or nothing, when the
// wait has not ended).
class CHugePageCollapse {
public:
    // Fewer regions than this gain nothing worth the memory that their
    // huge pages fill in: the 1000-block chain's pass reads 7 regions and ran
    // no faster with them, the 10 000-block chain's 28 did.
    static constexpr std::size_t kMinRegions = 16;
    // A run that ends sooner (a test, a timed run of a few milliseconds)
    // pays nothing for it, and the first passes run undisturbed.
    static constexpr std::chrono::milliseconds kDelay{200};

    CHugePageCollapse() = default;
    ~CHugePageCollapse() { Stop(); }
    CHugePageCollapse(const CHugePageCollapse&) = delete;
    CHugePageCollapse& operator=(const CHugePageCollapse&) = delete;

    // The regions to make over at the next start (replacing the last ones).
    void SetRegions(std::span<const void* const> regions);
    // A start while running, or with fewer than the minimum regions, does
    // nothing.
    void Start(std::chrono::milliseconds delay = kDelay);
    void Stop() noexcept;
    // The regions made over in the last start, once it has stopped.
    std::size_t Collapsed() const { return m_collapsed; }

private:
    void Run(std::chrono::milliseconds delay);

    std::vector<const void*> m_regions;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::size_t m_collapsed = 0;
    std::thread m_thread;
};

}  // namespace Qev
