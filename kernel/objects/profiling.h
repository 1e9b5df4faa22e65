#pragma once
// Profiling: a scope that times a stretch of code into profiling statistics, and
// the two report writers over the profiler's statistics.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "common/threads/precise_time.h"
#include "kernel/objects/compact_spin_mutex.h"
#include "kernel/objects/small_object_pool.h"
#include "qev/IPatch.h"
#include "qev/IProfiler.h"

namespace Qev {

// Adds the time from construction to destruction, in 100-ns ticks (truncated
// toward zero), as one sample to the statistics. A cancelled scope records
// nothing; with a nonzero skip mode, neither does a scope left by an exception.
// Belongs to the thread that made it; never throws from its destructor.
class profiling_scope {
public:
    profiling_scope(IProfilingInfo* info, std::int32_t skipMode);
    profiling_scope(IProfilingStatistics* statistics, std::int32_t skipMode);
    profiling_scope(const profiling_scope&) = delete;
    profiling_scope& operator=(const profiling_scope&) = delete;
    ~profiling_scope();

    void cancel() { m_cancelled = true; }

private:
    IProfilingStatistics* m_statistics;
    tqc::xtime m_start;
    std::int32_t m_skipMode;
    bool m_cancelled = false;
    int m_exceptionsAtStart;
};

// The engine's timing of one activation of a block, without a scope object:
// the caller reads tqc::fast_counter before the timed step and, only when the
// step succeeded, adds the time since as one sample (100-ns ticks, truncated
// toward zero). No reference is taken: the caller holds the statistics' info
// for the run. A failure to add the sample is swallowed. Returns the end
// reading, which may start the next timed step.
inline std::int64_t AddSampleSince(IProfilingStatistics* statistics, std::int64_t startCount) noexcept
{
    const std::int64_t end = tqc::fast_counter();
    try {
        statistics->AddSample(tqc::fast_counter_ns(end - startCount) / 100);
    } catch (...) {
    }
    return end;
}

// What profiling statistics count of their samples. With no sample the
// minimum is TIME_INFINITE and the maximum TIME_UNKNOWN, so that counts merge
// by adding and comparing.
struct sample_counts {
    // The sum of squares is kept in 128 bits: a long run of samples does not
    // wrap it and turn the standard deviation into nonsense. Aligned as the
    // other counts, so that no padding comes before it.
    __extension__ typedef __int128 square_sum __attribute__((aligned(8)));
    __extension__ typedef unsigned __int128 square_bits;

    std::int64_t count = 0;
    std::int64_t sum = 0;
    std::int64_t min = TIME_INFINITE;
    std::int64_t max = TIME_UNKNOWN;
    square_sum squareSum = 0;

    // A sample that is not negative.
    void add(std::int64_t sample) noexcept
    {
        ++count;
        sum += sample;
        squareSum += static_cast<square_sum>(sample) * sample;
        min = sample < min ? sample : min;
        max = sample > max ? sample : max;
    }
    // As if the other's samples had been added here too.
    void merge(const sample_counts& other) noexcept;
    std::int64_t mean() const noexcept { return count == 0 ? 0 : sum / count; }
    double std_dev() const noexcept;
};

// The samples that one thread adds without a lock or an atomic exchange (the
// engine's worker times every activation of a block), of which any thread may
// take a consistent copy: a copy is read again while a sample is being added.
// A reset asked for from another thread is done by the writer at its next
// sample; copies show no sample from the request on.
// Samples are 100-ns ticks, or differences of two tqc::fast_counter readings
// when the accumulator is made for counts: the writer then adds the counter's
// difference as it is, and the copies and takes turn the counts into ticks
// (so the scaling costs the reader, not every sample).
class sample_accumulator {
public:
    sample_accumulator() = default;
    struct in_counter_counts_t {};
    static constexpr in_counter_counts_t in_counter_counts{};
    explicit sample_accumulator(in_counter_counts_t) noexcept : m_counterCounts(true) {}
    sample_accumulator(const sample_accumulator&) = delete;
    sample_accumulator& operator=(const sample_accumulator&) = delete;

    // The writer only. A negative sample is ignored.
    void add(std::int64_t sample) noexcept
    {
        if (sample < 0)
            return;
        const bool reset = m_resetRequested.load(std::memory_order_relaxed);
        sample_counts counts = reset ? sample_counts{} : read();
        counts.add(sample);
        publish(counts, reset);
    }
    // From any thread.
    sample_counts copy() const noexcept;
    void request_reset() noexcept { m_resetRequested.store(true, std::memory_order_release); }
    // The writer only: the samples added since the last take, and none from
    // now on.
    sample_counts take() noexcept
    {
        const bool reset = m_resetRequested.load(std::memory_order_relaxed);
        const sample_counts counts = reset ? sample_counts{} : read();
        publish(sample_counts{}, reset);
        return in_ticks(counts);
    }

private:
    // The counts as ticks (unchanged when the samples are ticks).
    sample_counts in_ticks(const sample_counts& counts) const noexcept;
    sample_counts read() const noexcept
    {
        sample_counts counts;
        counts.count = m_count.load(std::memory_order_relaxed);
        counts.sum = m_sum.load(std::memory_order_relaxed);
        counts.min = m_min.load(std::memory_order_relaxed);
        counts.max = m_max.load(std::memory_order_relaxed);
        counts.squareSum = static_cast<sample_counts::square_sum>(
            (static_cast<sample_counts::square_bits>(m_squareHigh.load(std::memory_order_relaxed)) << 64) |
            m_squareLow.load(std::memory_order_relaxed));
        return counts;
    }
    // The counts as the writer leaves them, between two steps of the
    // sequence: odd while they change. Plain stores on x86. A reset that the
    // writer saw is done; one asked for since stays asked for.
    void publish(const sample_counts& counts, bool resetDone) noexcept
    {
        const std::uint32_t sequence = m_sequence.load(std::memory_order_relaxed);
        m_sequence.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        m_count.store(counts.count, std::memory_order_relaxed);
        m_sum.store(counts.sum, std::memory_order_relaxed);
        m_min.store(counts.min, std::memory_order_relaxed);
        m_max.store(counts.max, std::memory_order_relaxed);
        const auto square = static_cast<sample_counts::square_bits>(counts.squareSum);
        m_squareLow.store(static_cast<std::uint64_t>(square), std::memory_order_relaxed);
        m_squareHigh.store(static_cast<std::uint64_t>(square >> 64), std::memory_order_relaxed);
        if (resetDone)
            m_resetRequested.store(false, std::memory_order_relaxed);
        m_sequence.store(sequence + 2, std::memory_order_release);
    }

    std::atomic<std::uint32_t> m_sequence{0};
    std::atomic<bool> m_resetRequested{false};
    bool m_counterCounts = false;
    std::atomic<std::int64_t> m_count{0};
    std::atomic<std::int64_t> m_sum{0};
    std::atomic<std::int64_t> m_min{TIME_INFINITE};
    std::atomic<std::int64_t> m_max{TIME_UNKNOWN};
    std::atomic<std::uint64_t> m_squareLow{0};
    std::atomic<std::uint64_t> m_squareHigh{0};
};

// What a profiling statistics object counts, under its own lock: its own
// samples and, while an accumulator is joined to it, the accumulator's. The
// engine joins the accumulators of its run records to the statistics of the
// blocks' activations for the run: every query answers with both, and the
// accumulator's samples become the statistics' own when it leaves.
class profiling_statistics_values {
public:
    // Storage from the pools of small kernel objects: a running block makes
    // those of its Execute timings.
    static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }

    void Reset();
    std::int64_t GetMean() const { return Counts().mean(); }
    double GetStdDev() const { return Counts().std_dev(); }
    std::int64_t GetMin() const { return Counts().min; }
    std::int64_t GetMax() const { return Counts().max; }
    std::int64_t GetCount() const { return Counts().count; }
    void AddSample(std::int64_t sample);

    // One accumulator at a time, which must hold no sample yet; it leaves on
    // its writer's thread, or when nobody writes it any more.
    void Join(sample_accumulator* accumulator);
    void Leave(sample_accumulator* accumulator);
    // Its own samples and the joined accumulator's.
    sample_counts Counts() const;

private:

    // Almost always taken by one thread: a one-byte lock that costs one
    // exchange.
    mutable detail::compact_spin_mutex m_lock;
    sample_accumulator* m_joined = nullptr;
    sample_counts m_own;
};

// Every profiling info of the profiler (GetAllProfilingInfos: the global ones,
// then those of each source) with its class and its statistics.
// Nothing for a null profiler or a file that cannot be opened.
void WriteProfilingReport(IProfiler* profiler, const std::string& path);

// The profiling infos of the blocks of the patch (GetObjectProfilingInfos of
// each block), each once, grouped by profiling-info class in the order the
// classes are met. Nothing when the
// profiler or the patch is null or the file cannot be opened.
void WriteBlockProfilingReport(IProfiler* profiler, IPatch* patch, const std::string& path);

// A block of a patch with its label.
struct labelled_block {
    IBlock* block;
    std::string label;
};

// The block report over blocks given with their labels, in patch order.
void WriteBlockProfilingReport(IProfiler* profiler, const std::vector<labelled_block>& blocks,
                               const std::string& path);

}  // namespace Qev
