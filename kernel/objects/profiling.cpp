#include "kernel/objects/profiling.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

#include "kernel/objects/counted_item.h"
#include "qev/IException.h"
#include "qev/IObjectClass.h"

namespace Qev {

namespace {

constexpr std::int64_t kNanosecondsPerTick = 100;

IProfilingStatistics* Hold(IProfilingStatistics* statistics)
{
    if (statistics)
        statistics->AddRef();
    return statistics;
}

std::int64_t ElapsedTicks(const tqc::xtime& start)
{
    const tqc::xtime now = tqc::precise_now();
    const std::int64_t nanoseconds =
        (now.sec - start.sec) * 1000000000LL + (static_cast<std::int64_t>(now.nsec) - start.nsec);
    return nanoseconds / kNanosecondsPerTick;
}

// The labels of the statistics lines, which differ between the two reports. All
// values are written as whole ticks.
struct statistics_labels {
    const char* count;
    const char* mean;
    const char* stdDev;
    const char* min;
    const char* max;
};

constexpr statistics_labels kReportLabels{"\t# samples: ", "\tMean     : ", "\tStdDev   : ", "\tMin      : ",
                                          "\tMax      : "};
constexpr statistics_labels kBlockReportLabels{"\t# samples: ", "\tmean     : ", "\tstd_dev   : ",
                                               "\tmin      : ", "\tmax      : "};

void WriteStatistics(std::ostream& out, const IProfilingStatistics* statistics, const statistics_labels& labels)
{
    if (!statistics || statistics->GetCount() == 0) {
        out << "\tNo statistics available\n";
        return;
    }
    out << labels.count << statistics->GetCount() << '\n'
        << labels.mean << statistics->GetMean() << '\n'
        << labels.stdDev << std::llround(statistics->GetStdDev()) << '\n'
        << labels.min << statistics->GetMin() << '\n'
        << labels.max << statistics->GetMax() << '\n'
        << '\n';
}

const char* Text(const char* text) { return text ? text : ""; }

// A collection of infos that the profiler made for the caller; deleted at the end.
class profiling_infos {
public:
    explicit profiling_infos(IProfilingInfoCollection* collection) : m_collection(collection) {}

    std::int32_t count() const { return m_collection.get() ? m_collection.get()->GetCount() : 0; }
    IProfilingInfo* at(std::int32_t index) const { return m_collection.get()->GetAt(index); }

private:
    detail::counted_item<ICollection<IProfilingInfo>> m_collection;
};

}  // namespace

// ---- Counts ----------------------------------------------------------------------------

void sample_counts::merge(const sample_counts& other) noexcept
{
    count += other.count;
    sum += other.sum;
    squareSum += other.squareSum;
    min = std::min(min, other.min);
    max = std::max(max, other.max);
}

double sample_counts::std_dev() const noexcept
{
    if (count == 0)
        return 0;
    const square_sum average = sum / count;
    const square_sum variance = squareSum / count - average * average;
    return variance > 0 ? std::sqrt(static_cast<double>(variance)) : 0.0;
}

sample_counts sample_accumulator::copy() const noexcept
{
    for (int tries = 0;; ++tries) {
        const std::uint32_t before = m_sequence.load(std::memory_order_acquire);
        if ((before & 1) == 0) {
            const bool reset = m_resetRequested.load(std::memory_order_relaxed);
            const sample_counts counts = read();
            std::atomic_thread_fence(std::memory_order_acquire);
            if (m_sequence.load(std::memory_order_relaxed) == before)
                return reset ? sample_counts{} : in_ticks(counts);
        }
        // The writer is between two steps: a few nanoseconds, unless it was
        // preempted there.
        if (tries > 64)
            std::this_thread::yield();
    }
}

sample_counts sample_accumulator::in_ticks(const sample_counts& counts) const noexcept
{
    if (!m_counterCounts || counts.count == 0)
        return counts;
    // Each bound and the sum as fast_counter_ns gives them; the squares
    // through the ticks per count, in the precision of a long double.
    const auto ticks = [](std::int64_t value) { return tqc::fast_counter_ns(value) / 100; };
    const tqc::fast_counter_scale& scale = tqc::fast_counter_calibration();
    const long double ticksPerCount =
        (scale.cycles ? std::ldexp(static_cast<long double>(scale.mult), -scale.shift) : 1.0L) / 100;
    sample_counts result;
    result.count = counts.count;
    result.sum = ticks(counts.sum);
    result.min = ticks(counts.min);
    result.max = ticks(counts.max);
    result.squareSum = static_cast<sample_counts::square_sum>(static_cast<long double>(counts.squareSum) *
                                                             ticksPerCount * ticksPerCount);
    return result;
}

void profiling_statistics_values::Reset()
{
    std::lock_guard guard(m_lock);
    m_own = {};
    if (m_joined)
        m_joined->request_reset();
}

void profiling_statistics_values::AddSample(std::int64_t sample)
{
    if (sample < 0)
        return;
    std::lock_guard guard(m_lock);
    m_own.add(sample);
}

void profiling_statistics_values::Join(sample_accumulator* accumulator)
{
    std::lock_guard guard(m_lock);
    m_joined = accumulator;
}

void profiling_statistics_values::Leave(sample_accumulator* accumulator)
{
    std::lock_guard guard(m_lock);
    if (m_joined != accumulator || !accumulator)
        return;
    m_own.merge(accumulator->take());
    m_joined = nullptr;
}

sample_counts profiling_statistics_values::Counts() const
{
    std::lock_guard guard(m_lock);
    sample_counts counts = m_own;
    if (m_joined)
        counts.merge(m_joined->copy());
    return counts;
}

// ---- profiling_scope -------------------------------------------------------------------

profiling_scope::profiling_scope(IProfilingStatistics* statistics, std::int32_t skipMode)
    : m_statistics(Hold(statistics)),
      m_start(m_statistics ? tqc::precise_now() : tqc::xtime{}),
      m_skipMode(skipMode),
      // Asked only when there is a sample to take: it costs a thread-local lookup.
      m_exceptionsAtStart(m_statistics ? std::uncaught_exceptions() : 0)
{
}

profiling_scope::profiling_scope(IProfilingInfo* info, std::int32_t skipMode)
    : profiling_scope(info ? info->GetStatistics() : nullptr, skipMode)
{
}

profiling_scope::~profiling_scope()
{
    if (!m_statistics)
        return;
    const bool unwinding = std::uncaught_exceptions() > m_exceptionsAtStart;
    if (!m_cancelled && !(m_skipMode != 0 && unwinding)) {
        try {
            m_statistics->AddSample(ElapsedTicks(m_start));
        } catch (const std::exception&) {
        } catch (const IException&) {
        }
    }
    m_statistics->Release();
}

// ---- Reports ---------------------------------------------------------------------------------

void WriteProfilingReport(IProfiler* profiler, const std::string& path)
{
    if (!profiler)
        return;
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    const profiling_infos infos(profiler->GetAllProfilingInfos());
    for (std::int32_t i = 0; i < infos.count(); ++i) {
        IProfilingInfo* info = infos.at(i);
        const IObjectClass* infoClass = info->GetClass();
        out << Text(info->GetName()) << "(Class: " << Text(infoClass ? infoClass->GetID() : nullptr) << "; "
            << Text(infoClass ? infoClass->GetName() : nullptr) << "; "
            << Text(infoClass ? infoClass->GetDescription() : nullptr) << ")\n";
        if (const IObject* owner = info->GetObject()) {
            const IObjectClass* ownerClass = owner->GetClass();
            out << '\t' << Text(ownerClass ? ownerClass->GetName() : nullptr) << ' '
                << Text(ownerClass ? ownerClass->GetDescription() : nullptr) << '\n';
        }
        WriteStatistics(out, info->GetStatistics(), kReportLabels);
    }
}

void WriteBlockProfilingReport(IProfiler* profiler, IPatch* patch, const std::string& path)
{
    if (!profiler || !patch)
        return;
    std::vector<labelled_block> blocks;
    if (ICollection<IBlock>* collection = patch->GetBlocks()) {
        for (std::int32_t i = 0; i < collection->GetCount(); ++i) {
            IBlock* block = collection->GetAt(i);
            if (block)
                blocks.push_back({block, Text(patch->GetBlockLabel(block))});
        }
    }
    WriteBlockProfilingReport(profiler, blocks, path);
}

void WriteBlockProfilingReport(IProfiler* profiler, const std::vector<labelled_block>& blocks,
                               const std::string& path)
{
    if (!profiler)
        return;
    using counted_info = std::shared_ptr<detail::counted_item<IProfilingInfo>>;
    struct entry {
        const labelled_block* block;
        counted_info info;
    };
    struct section {
        const IObjectClass* infoClass;
        std::vector<entry> entries;
    };

    // Each block's own infos, once, grouped by class in the order met.
    std::vector<section> sections;
    for (const labelled_block& block : blocks) {
        const profiling_infos infos(profiler->GetObjectProfilingInfos(block.block));
        for (std::int32_t i = 0; i < infos.count(); ++i) {
            IProfilingInfo* info = infos.at(i);
            const IObjectClass* infoClass = info->GetClass();
            auto found = std::find_if(sections.begin(), sections.end(),
                                      [&](const section& s) { return s.infoClass == infoClass; });
            if (found == sections.end())
                found = sections.insert(sections.end(), section{infoClass, {}});
            found->entries.push_back({&block, std::make_shared<detail::counted_item<IProfilingInfo>>(info)});
        }
    }

    std::ofstream out(path, std::ios::out | std::ios::trunc);
    for (const section& s : sections) {
        out << "Profiling info class - id: " << Text(s.infoClass ? s.infoClass->GetID() : nullptr)
            << "; name: " << Text(s.infoClass ? s.infoClass->GetName() : nullptr)
            << "; descrption: " << Text(s.infoClass ? s.infoClass->GetDescription() : nullptr) << '\n';
        for (const entry& e : s.entries) {
            const IProfilingInfo* info = e.info->get();
            out << "\tblock: " << e.block->label << '\n'
                << "\t{\n"
                << '\t' << Text(info->GetName()) << '\n';
            WriteStatistics(out, info->GetStatistics(), kBlockReportLabels);
            out << "\t}\t// block: " << e.block->label << '\n';
        }
    }
}

}  // namespace Qev
