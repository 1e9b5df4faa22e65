#include "kernel/objects/profiling.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "kernel/objects/collection_impl.h"
#include "kernel/objects/object_class_impl.h"
#include "kernel/objects/test_fixtures/fake_datatype.h"

namespace {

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

}  // namespace
