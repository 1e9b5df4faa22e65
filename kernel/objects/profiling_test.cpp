#include "kernel/objects/profiling.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kernel/objects/collection_impl.h"
#include "kernel/objects/object_class_impl.h"
#include "kernel/objects/test_fixtures/fake_datatype.h"

namespace profiling_test {

using Qev::testing::ObjectModelServices;

template <class I>
using Counted = tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<I>>>;

class FakeStatistics : public Counted<Qev::IProfilingStatistics> {
public:
    void Reset() override { samples.clear(); }
    std::int64_t GetMean() const override { return mean; }
    double GetStdDev() const override { return stdDev; }
    std::int64_t GetMin() const override { return min; }
    std::int64_t GetMax() const override { return max; }
    std::int64_t GetCount() const override { return count; }
    void AddSample(std::int64_t sample) override
    {
        if (failAdding)
            throw std::runtime_error("statistics failure");
        samples.push_back(sample);
    }

    std::int64_t count = 0;
    std::int64_t mean = 0, min = 0, max = 0;
    double stdDev = 0;
    bool failAdding = false;
    std::vector<std::int64_t> samples;
};

class FakeInfo : public Qev::CObjectImpl<Qev::IProfilingInfo> {
public:
    FakeInfo(const Qev::OBJECT_CREATIONCTX* context, std::string name, Qev::IObject* source)
        : CObjectImpl(context), m_name(std::move(name)), m_source(source)
    {
        statistics.AddRef();
    }
    const char* GetName() const override { return m_name.c_str(); }
    void Enable(bool) override {}
    bool IsEnabled() const override { return true; }
    Qev::IProfilingStatistics* GetStatistics() override { return &statistics; }
    const Qev::IProfilingStatistics* GetStatistics() const override { return &statistics; }
    Qev::IObject* GetObject() const override { return m_source; }
    Qev::IProfiler* GetProfiler() override { return nullptr; }
    const Qev::IProfiler* GetProfiler() const override { return nullptr; }

    FakeStatistics statistics;

private:
    std::string m_name;
    Qev::IObject* m_source;
};

// A profiler over a list of infos: every collection it hands out is new.
class FakeProfiler : public Qev::CObjectImpl<Qev::IProfiler> {
public:
    using CObjectImpl::CObjectImpl;
    using Collection = Qev::CCollectionImpl<Qev::IProfilingInfoCollection>;

    Qev::IProfilingInfoCollection* GetAllProfilingInfos() override { return Collect(nullptr, true); }
    Qev::IProfilingInfoCollection* GetObjectProfilingInfos(const Qev::IObject* source) override
    {
        return Collect(source, false);
    }

    // Not used by the reports.
    void Enable(bool) override {}
    bool IsEnabled() const override { return true; }
    void ResetStatistics() override {}
    Qev::IObjectClass* RegisterProfilingInfoClass(const char*, const char*, const char*) override { return nullptr; }
    Qev::IObjectClass* GetProfilingInfoClass(const char*) override { return nullptr; }
    const Qev::IObjectClass* GetProfilingInfoClass(const char*) const override { return nullptr; }
    Qev::IProfilingInfo* GetProfilingInfo(const Qev::IObjectClass*, const char*) override { return nullptr; }
    Qev::IProfilingInfo* GetProfilingInfo(Qev::IObject*, const Qev::IObjectClass*, const char*) override
    {
        return nullptr;
    }
    Qev::IProfilingInfo* FindProfilingInfo(const Qev::IObjectClass*, const char*) override { return nullptr; }
    const Qev::IProfilingInfo* FindProfilingInfo(const Qev::IObjectClass*, const char*) const override
    {
        return nullptr;
    }
    Qev::IProfilingInfo* FindProfilingInfo(const Qev::IObject*, const Qev::IObjectClass*, const char*) override
    {
        return nullptr;
    }
    const Qev::IProfilingInfo* FindProfilingInfo(const Qev::IObject*, const Qev::IObjectClass*,
                                                 const char*) const override
    {
        return nullptr;
    }
    void RemoveObjectProfilingInfo(Qev::IProfilingInfo*) override {}
    const Qev::IProfilingInfoCollection* GetObjectProfilingInfos(const Qev::IObject*) const override
    {
        return nullptr;
    }
    void AddProfilingInfo(Qev::IProfilingInfo*) override {}
    void RemoveProfilingInfo(Qev::IProfilingInfo*) override {}
    Qev::IProfilingInfoCollection* GetProfilingInfos() override { return nullptr; }
    const Qev::IProfilingInfoCollection* GetProfilingInfos() const override { return nullptr; }
    Qev::IObjectClassList* GetProfilingInfoClasses() override { return nullptr; }
    const Qev::IObjectClassList* GetProfilingInfoClasses() const override { return nullptr; }
    const Qev::IProfilingInfoCollection* GetAllProfilingInfos() const override { return nullptr; }

    std::vector<FakeInfo*> infos;

private:
    Collection* Collect(const Qev::IObject* source, bool all)
    {
        auto* collection = new Collection();
        for (FakeInfo* info : infos)
            if (all || info->GetObject() == source)
                collection->Add(info);
        return collection;
    }
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Profiling : public ::testing::Test {
protected:
    ~Profiling() override
    {
        for (FakeInfo* info : infos)
            info->Release();
        std::remove(path.c_str());
    }

    FakeInfo* Info(Qev::IObjectClass* infoClass, const char* name, Qev::IObject* owner)
    {
        auto* info = new FakeInfo(services.Context(infoClass), name, owner);
        info->AddRef();
        infos.push_back(info);
        profiler.infos.push_back(info);
        return info;
    }

    ObjectModelServices services;
    Qev::CPlainObjectClassImpl executeClass{nullptr, "execute", "Execute", "Time spent in Execute"};
    Qev::CPlainObjectClassImpl checkClass{nullptr, "check", "Check", "Time spent in Check"};
    Qev::CPlainObjectClassImpl blockClass{nullptr, "delay", "Delay", "Delays its input"};
    std::vector<FakeInfo*> infos;
    FakeProfiler profiler{services.Context(nullptr)};
    // Of this process only: other runs of the suite write theirs at the same time.
    std::string path = ::testing::TempDir() + "profiling_report_" + std::to_string(::getpid()) + ".txt";
};

TEST_F(Profiling, ScopeAddsOneSampleUnlessSkippedOrCancelled)
{
    FakeStatistics statistics;
    statistics.AddRef();
    { Qev::profiling_scope scope(&statistics, 0); }
    ASSERT_EQ(statistics.samples.size(), 1u);
    EXPECT_GE(statistics.samples[0], 0);
    {
        Qev::profiling_scope scope(&statistics, 0);
        scope.cancel();
    }
    { Qev::profiling_scope scope(static_cast<Qev::IProfilingInfo*>(nullptr), 0); }
    EXPECT_EQ(statistics.samples.size(), 1u);

    const auto leaveByException = [&](std::int32_t skipMode) {
        try {
            Qev::profiling_scope scope(&statistics, skipMode);
            throw std::runtime_error("leaving");
        } catch (const std::runtime_error&) {
        }
    };
    leaveByException(1);
    EXPECT_EQ(statistics.samples.size(), 1u);
    leaveByException(0);
    EXPECT_EQ(statistics.samples.size(), 2u);

    // A scope made while another exception unwinds still records when it ends normally.
    struct recorder_in_destructor {
        FakeStatistics* statistics;
        ~recorder_in_destructor() { Qev::profiling_scope scope(statistics, 1); }
    };
    try {
        recorder_in_destructor recorder{&statistics};
        throw std::runtime_error("unwinding");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(statistics.samples.size(), 3u);

    statistics.failAdding = true;
    EXPECT_NO_THROW({ Qev::profiling_scope scope(&statistics, 0); });
    EXPECT_EQ(statistics.AddRef(), 2);  // every scope gave its reference back
}

TEST_F(Profiling, ScopeOfAnInfoFeedsItsStatistics)
{
    FakeInfo* info = Info(&executeClass, "run", nullptr);
    { Qev::profiling_scope scope(info, 0); }
    EXPECT_EQ(info->statistics.samples.size(), 1u);
}

TEST_F(Profiling, ReportListsEveryInfo)
{
    Qev::CObjectImpl<Qev::IBlock> block(services.Context(&blockClass));
    FakeStatistics& statistics = Info(&executeClass, "delay execute", &block)->statistics;
    statistics.count = 3;
    statistics.mean = 20;
    statistics.stdDev = 5.5;
    statistics.min = 10;
    statistics.max = -1;
    Info(&checkClass, "engine", nullptr);
    Qev::WriteProfilingReport(&profiler, path);
    EXPECT_EQ(ReadFile(path),
              "delay execute(Class: execute; Execute; Time spent in Execute)\n"
              "\tDelay Delays its input\n"
              "\t# samples: 3\n"
              "\tMean     : 20\n"
              "\tStdDev   : 6\n"
              "\tMin      : 10\n"
              "\tMax      : -1\n"
              "\n"
              "engine(Class: check; Check; Time spent in Check)\n"
              "\tNo statistics available\n");

    Qev::WriteProfilingReport(nullptr, path + ".none");
    EXPECT_FALSE(std::ifstream(path + ".none").good());
}

TEST_F(Profiling, BlockReportListsEachBlocksOwnInfosOnce)
{
    Qev::CObjectImpl<Qev::IBlock> first(services.Context(&blockClass));
    Qev::CObjectImpl<Qev::IBlock> second(services.Context(&blockClass));
    Qev::CObjectImpl<Qev::IBlock> elsewhere(services.Context(&blockClass));
    const std::vector<Qev::labelled_block> patch = {{&first, "Delay 1"}, {&second, "Delay 2"}};

    Info(&checkClass, "second check", &second);
    FakeStatistics& firstExecute = Info(&executeClass, "first execute", &first)->statistics;
    firstExecute.count = 2;
    firstExecute.mean = 7;
    firstExecute.stdDev = 1;
    firstExecute.min = 6;
    firstExecute.max = 8;
    Info(&executeClass, "second execute", &second);
    Info(&executeClass, "not in the patch", &elsewhere);
    Info(&executeClass, "engine", nullptr);

    Qev::WriteBlockProfilingReport(&profiler, patch, path);
    EXPECT_EQ(ReadFile(path),
              "Profiling info class - id: execute; name: Execute; descrption: Time spent in Execute\n"
              "\tblock: Delay 1\n"
              "\t{\n"
              "\tfirst execute\n"
              "\t# samples: 2\n"
              "\tmean     : 7\n"
              "\tstd_dev   : 1\n"
              "\tmin      : 6\n"
              "\tmax      : 8\n"
              "\n"
              "\t}\t// block: Delay 1\n"
              "\tblock: Delay 2\n"
              "\t{\n"
              "\tsecond execute\n"
              "\tNo statistics available\n"
              "\t}\t// block: Delay 2\n"
              "Profiling info class - id: check; name: Check; descrption: Time spent in Check\n"
              "\tblock: Delay 2\n"
              "\t{\n"
              "\tsecond check\n"
              "\tNo statistics available\n"
              "\t}\t// block: Delay 2\n");

    Qev::WriteBlockProfilingReport(&profiler, static_cast<Qev::IPatch*>(nullptr), path + ".none");
    Qev::WriteBlockProfilingReport(nullptr, patch, path + ".none");
    EXPECT_FALSE(std::ifstream(path + ".none").good());
    // A file that cannot be opened is no error.
    EXPECT_NO_THROW(Qev::WriteBlockProfilingReport(&profiler, patch, ::testing::TempDir() + "missing/dir/x.txt"));
}

// The figures of counts, to compare two ways of counting the same samples.
struct figures {
    std::int64_t count, mean, min, max;
    double stdDev;
    bool operator==(const figures&) const = default;
};

figures FiguresOf(const Qev::sample_counts& counts)
{
    return {counts.count, counts.mean(), counts.min, counts.max, counts.std_dev()};
}

figures FiguresOf(const Qev::profiling_statistics_values& values)
{
    return {values.GetCount(), values.GetMean(), values.GetMin(), values.GetMax(), values.GetStdDev()};
}

TEST(SampleAccumulator, CountsAsTheLockedStatisticsWhereverTheSamplesGo)
{
    const std::vector<std::vector<std::int64_t>> runs = {
        {},
        {0},
        {7, -3, 7},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
        // Squares beyond 64 bits: their sum needs the 128 bits.
        {3'000'000'000'000, 5, 4'000'000'000'000},
    };
    for (const std::vector<std::int64_t>& samples : runs) {
        for (std::size_t split = 0; split <= samples.size(); ++split) {
            SCOPED_TRACE(::testing::Message() << samples.size() << " samples, " << split << " before joining");
            Qev::profiling_statistics_values alone;
            for (std::int64_t sample : samples)
                alone.AddSample(sample);
            // The first samples are the statistics' own, the others come
            // through a joined accumulator, which then leaves.
            Qev::profiling_statistics_values joined;
            Qev::sample_accumulator accumulator;
            for (std::size_t i = 0; i < split; ++i)
                joined.AddSample(samples[i]);
            joined.Join(&accumulator);
            for (std::size_t i = split; i < samples.size(); ++i)
                accumulator.add(samples[i]);
            EXPECT_EQ(FiguresOf(joined), FiguresOf(alone));
            joined.Leave(&accumulator);
            EXPECT_EQ(FiguresOf(joined), FiguresOf(alone));
            EXPECT_EQ(FiguresOf(accumulator.copy()), FiguresOf(Qev::sample_counts{}));
        }
    }
}

// An accumulator of fast-counter differences shows them in ticks: the bounds
// and the mean as the ticks of the counts, the spread as that of the samples
// each turned into ticks, whether it is read joined or after it left.
TEST(SampleAccumulator, CounterCountsAreShownInTicks)
{
    const auto ticks = [](std::int64_t counts) { return tqc::fast_counter_ns(counts) / 100; };
    const std::vector<std::int64_t> samples = {1'000'003, 7'500'011, 2'250'000, 40'000'037, 3};
    std::int64_t sum = 0;
    double tickSum = 0, tickSquares = 0;
    for (std::int64_t sample : samples) {
        sum += sample;
        const double ns = static_cast<double>(tqc::fast_counter_ns(sample)) / 100;
        tickSum += ns;
        tickSquares += ns * ns;
    }
    const auto count = static_cast<double>(samples.size());
    const double mean = tickSum / count;
    const double spread = std::sqrt(tickSquares / count - mean * mean);

    Qev::profiling_statistics_values values;
    Qev::sample_accumulator accumulator(Qev::sample_accumulator::in_counter_counts);
    values.Join(&accumulator);
    for (std::int64_t sample : samples)
        accumulator.add(sample);
    for (int read = 0; read < 2; ++read) {
        SCOPED_TRACE(read == 0 ? "joined" : "left");
        EXPECT_EQ(values.GetCount(), 5);
        EXPECT_EQ(values.GetMin(), ticks(3));
        EXPECT_EQ(values.GetMax(), ticks(40'000'037));
        EXPECT_EQ(values.GetMean(), ticks(sum) / 5);
        // The integer mean of the ticks enters the spread: one tick of room.
        EXPECT_NEAR(values.GetStdDev(), spread, 1.0);
        values.Leave(&accumulator);
    }
    EXPECT_EQ(accumulator.copy().count, 0);
    EXPECT_GT(ticks(40'000'037), 0) << "the counter runs at a few GHz at most";
}

TEST(SampleAccumulator, AResetAskedForElsewhereEmptiesItBeforeTheNextSample)
{
    Qev::profiling_statistics_values values;
    Qev::sample_accumulator accumulator;
    values.AddSample(100);
    values.Join(&accumulator);
    accumulator.add(10);
    accumulator.add(20);
    values.Reset();
    EXPECT_EQ(values.GetCount(), 0);
    EXPECT_EQ(accumulator.copy().count, 0);
    accumulator.add(30);
    EXPECT_EQ(FiguresOf(values), (figures{1, 30, 30, 30, 0.0}));
    values.Reset();
    values.Leave(&accumulator);
    EXPECT_EQ(values.GetCount(), 0);
    EXPECT_EQ(values.GetMin(), Qev::TIME_INFINITE);
    EXPECT_EQ(values.GetMax(), Qev::TIME_UNKNOWN);
}

// A reader on another thread never sees a sample half added: every copy is of
// a whole number of samples of the same value.
TEST(SampleAccumulator, ReadersOnOtherThreadsSeeWholeSamples)
{
    Qev::profiling_statistics_values values;
    Qev::sample_accumulator accumulator;
    values.Join(&accumulator);
    constexpr std::int64_t kSample = 3'000'000'001;
    std::atomic<bool> done{false};
    std::atomic<std::int64_t> added{0};
    std::atomic<std::int64_t> torn{0}, reads{0};
    std::thread reader([&] {
        while (!done.load(std::memory_order_acquire)) {
            const Qev::sample_counts counts = accumulator.copy();
            reads.fetch_add(1, std::memory_order_relaxed);
            const bool whole = counts.count == 0
                                   ? counts.sum == 0 && counts.squareSum == 0
                                   : counts.sum == counts.count * kSample &&
                                         counts.squareSum == static_cast<Qev::sample_counts::square_sum>(kSample) *
                                                                 kSample * counts.count &&
                                         counts.min == kSample && counts.max == kSample;
            if (!whole)
                torn.fetch_add(1, std::memory_order_relaxed);
            if (values.GetCount() > added.load(std::memory_order_acquire))
                torn.fetch_add(1, std::memory_order_relaxed);
        }
    });
    // Samples keep coming while the reader copies, at least 20000 times.
    std::int64_t samples = 0;
    while (reads.load(std::memory_order_relaxed) < 20'000 || samples < 100'000) {
        // Counted before the sample is added: a copy never holds more.
        added.store(samples + 1, std::memory_order_release);
        accumulator.add(kSample);
        ++samples;
    }
    done.store(true, std::memory_order_release);
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    values.Leave(&accumulator);
    EXPECT_EQ(values.GetCount(), samples);
    EXPECT_EQ(values.GetMean(), kSample);
}

}  // namespace profiling_test
