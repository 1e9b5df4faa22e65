#include "kernel/engine/huge_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>

#include "common/threads/threads.h"
#include "common/threads/signal_stack.h"

// Linux 6.1 on: the pages of the range made over into huge pages at once,
// without waiting for the background daemon, whatever the system's settings
// for huge pages on faults.
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif

namespace Qev {

namespace {

constexpr std::size_t kSmallPageSize = 4096;
constexpr std::size_t kSmallPages = kHugePageSize / kSmallPageSize;
// Of the region's small pages, how many must be in memory: the rest are
// filled in by the huge page (an eighth of it at most).
constexpr std::size_t kMinResident = kSmallPages - kSmallPages / 8;
// How often a collapse that the system found busy for a moment is asked again.
constexpr int kCollapseAttempts = 3;

}  // namespace

void CHugePageRegions::Add(const void* address)
{
    if (!address)
        return;
    const auto* region =
        reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(address) & ~(kHugePageSize - 1));
    if (region == m_last)
        return;
    m_last = region;
    const auto at = std::lower_bound(m_regions.begin(), m_regions.end(), region, std::less<>());
    if (at == m_regions.end() || *at != region)
        m_regions.insert(at, region);
}

bool CollapseHugePage(const void* region) noexcept
{
    void* start = const_cast<void*>(region);
    // The region's small pages that are in memory; a region that reaches
    // past its mapping (the heap's first or last one) fails here.
    std::array<unsigned char, kSmallPages> resident{};
    if (sysconf(_SC_PAGESIZE) != static_cast<long>(kSmallPageSize) ||
        mincore(start, kHugePageSize, resident.data()) != 0)
        return false;
    const auto count = static_cast<std::size_t>(
        std::count_if(resident.begin(), resident.end(), [](unsigned char page) { return (page & 1) != 0; }));
    if (count < kMinResident)
        return false;
    // EAGAIN: a page of the region was busy for a moment (being reclaimed or
    // migrated); ENOMEM and the others stand.
    for (int attempt = 0; attempt < kCollapseAttempts; ++attempt) {
        if (madvise(start, kHugePageSize, MADV_COLLAPSE) == 0)
            return true;
        if (errno != EAGAIN)
            return false;
    }
    return false;
}

void CHugePageCollapse::SetRegions(std::span<const void* const> regions)
{
    Stop();
    m_regions.assign(regions.begin(), regions.end());
}

void CHugePageCollapse::Start(std::chrono::milliseconds delay)
{
    if (m_thread.joinable() || m_regions.size() < kMinRegions)
        return;
    m_stop = false;
    m_collapsed = 0;
    m_thread = std::thread(tqc::WithSignalStack([this, delay] { Run(delay); }));
}

void CHugePageCollapse::Stop() noexcept
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void CHugePageCollapse::Run(std::chrono::milliseconds delay)
{
    tqc::SetThreadName("qev huge pages");
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_wake.wait_for(lock, delay, [this] { return m_stop; }))
        return;
    for (const void* region : m_regions) {
        if (m_stop)
            return;
        // The lock is not held while the system works: a stop waits for this
        // region only.
        lock.unlock();
        const bool collapsed = CollapseHugePage(region);
        lock.lock();
        m_collapsed += collapsed ? 1 : 0;
    }
}

}  // namespace Qev
