#pragma once
// Profiling: a scope that times a stretch of code into profiling statistics, and
// the two report writers over the profiler's statistics.
#include <cstdint>
#include <string>
#include <vector>

#include "common/threads/precise_time.h"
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
