#include "kernel/core/profiler_impl.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/core/testing/fake_objects.h"
#include "kernel/objects/module.h"
#include "kernel/objects/test_fixtures/fake_kernel_services.h"

namespace Qev {
namespace profiler_impl_test {

TEST(ProfilingStatisticsTest, StartsEmpty)
{
    CProfilingStatisticsImpl statistics;
    EXPECT_EQ(statistics.GetCount(), 0);
    EXPECT_EQ(statistics.GetMean(), 0);
    EXPECT_EQ(statistics.GetStdDev(), 0.0);
    EXPECT_EQ(statistics.GetMin(), 0x7FFFFFFFFFFFFFFF);
    EXPECT_EQ(statistics.GetMax(), static_cast<std::int64_t>(0x8000000000000000ull));
}

TEST(ProfilingStatisticsTest, UsesIntegerMeansAsInTheWorkedExample)
{
    CProfilingStatisticsImpl statistics;
    for (std::int64_t sample : {10, 20, 30})
        statistics.AddSample(sample);
    statistics.AddSample(-5);  // ignored
    EXPECT_EQ(statistics.GetCount(), 3);
    EXPECT_EQ(statistics.GetMean(), 20);
    EXPECT_EQ(statistics.GetMin(), 10);
    EXPECT_EQ(statistics.GetMax(), 30);
    EXPECT_DOUBLE_EQ(statistics.GetStdDev(), std::sqrt(66.0));  // 1400 / 3 = 466, 466 - 400

    statistics.Reset();
    EXPECT_EQ(statistics.GetCount(), 0);
    EXPECT_EQ(statistics.GetMin(), 0x7FFFFFFFFFFFFFFF);
}

TEST(ProfilingStatisticsTest, LargeSamplesDoNotWrapTheSumOfSquares)
{
    CProfilingStatisticsImpl statistics;
    statistics.AddSample(4000000000);  // its square exceeds 64 bits
    statistics.AddSample(4000000002);
    EXPECT_EQ(statistics.GetMean(), 4000000001);
    EXPECT_DOUBLE_EQ(statistics.GetStdDev(), 1.0);
}

class ProfilerTest : public ::testing::Test {
protected:
    ProfilerTest()
    {
        const OBJECT_CREATIONCTX context = testing::ContextOf(m_services);
        profiler = new CProfilerImpl(&context);
        profiler->AddRef();
        all = profiler->GetProfilingInfoClass(PROFILER_CLASS_ALL);
        user = profiler->GetProfilingInfoClass(PROFILER_CLASS_USER);
    }
    ~ProfilerTest() override
    {
        if (profiler)
            profiler->Release();
    }

    testing::FakeKernelServices m_services;
    CProfilerImpl* profiler;
    IObjectClass* all;
    IObjectClass* user;
};

TEST_F(ProfilerTest, HasTheTwoClassesAndKeepsTheFirstRegistration)
{
    ASSERT_NE(all, nullptr);
    ASSERT_NE(user, nullptr);
    EXPECT_STREQ(all->GetName(), "All code");
    EXPECT_STREQ(user->GetDescription(), "This profiling info class accounts for user code only.");
    EXPECT_EQ(profiler->RegisterProfilingInfoClass(PROFILER_CLASS_ALL, "other", "other"), all);
    EXPECT_STREQ(all->GetName(), "All code");
    EXPECT_EQ(profiler->GetProfilingInfoClass("Profiler::all"), nullptr);
    IObjectClassList* classes = profiler->GetProfilingInfoClasses();
    EXPECT_EQ(classes->GetCount(), 2);
    classes->Destroy();
}

TEST_F(ProfilerTest, GlobalInfosAreFoundOnlyOnceAdded)
{
    IProfilingInfo* first = profiler->GetProfilingInfo(all, "object::execute");
    first->AddRef();
    IProfilingInfo* second = profiler->GetProfilingInfo(all, "object::execute");
    EXPECT_NE(first, second);
    second->AddRef();
    second->Release();  // never registered: ends with the caller's reference
    profiler->AddProfilingInfo(first);
    profiler->AddProfilingInfo(first);
    EXPECT_EQ(profiler->GetProfilingInfo(all, "object::execute"), first);
    EXPECT_EQ(profiler->FindProfilingInfo(all, "object::execute"), first);
    EXPECT_EQ(profiler->FindProfilingInfo(user, "object::execute"), nullptr);
    EXPECT_EQ(first->GetObject(), nullptr);
    EXPECT_EQ(first->GetClass(), all);
    EXPECT_EQ(first->GetProfiler(), profiler);
    first->Release();

    profiler->RemoveProfilingInfo(profiler->FindProfilingInfo(all, "object::execute"));
    EXPECT_EQ(profiler->FindProfilingInfo(all, "object::execute"), nullptr);
}

TEST_F(ProfilerTest, SourceEntriesHoldTheirSourceUntilTheLastInfoIsRemoved)
{
    testing::LiveCount live;
    auto* block = new testing::FakeSource(&live);
    IProfilingInfo* init = profiler->GetProfilingInfo(block, all, "object::init");
    IProfilingInfo* execute = profiler->GetProfilingInfo(block, user, "object::execute");
    EXPECT_EQ(profiler->GetProfilingInfo(block, all, "object::init"), init);
    EXPECT_EQ(profiler->FindProfilingInfo(block, user, "object::execute"), execute);
    EXPECT_EQ(init->GetObject(), block);
    EXPECT_EQ(block->GetCount(), 1);

    profiler->RemoveObjectProfilingInfo(init);
    EXPECT_EQ(profiler->FindProfilingInfo(block, all, "object::init"), nullptr);
    profiler->RemoveObjectProfilingInfo(execute);  // the entry stays, empty
    EXPECT_EQ(live.alive, 1);

    IProfilingInfo* again = profiler->GetProfilingInfo(block, all, "object::done");
    profiler->RemoveProfilingInfo(again);  // last info: the entry and the source go
    EXPECT_EQ(live.alive, 0);
}

// A source that, as it ends, removes its own infos and asks for others, as a
// patch that ran does when the profiler lets go of it last.
class SourceThatCleansUp : public testing::FakeSource {
public:
    SourceThatCleansUp(testing::LiveCount* live, IProfiler* profiler, IObjectClass* infoClass)
        : testing::FakeObject<IObject>(live), m_profiler(profiler), m_class(infoClass)
    {
    }
    ~SourceThatCleansUp() override
    {
        if (IProfilingInfo* info = m_profiler->FindProfilingInfo(this, m_class, "object::execute"))
            m_profiler->RemoveObjectProfilingInfo(info);
        IProfilingInfoCollection* left = m_profiler->GetObjectProfilingInfos(this);
        left->Destroy();
    }

private:
    IProfiler* m_profiler;
    IObjectClass* m_class;
};

TEST_F(ProfilerTest, SourcesThatCallBackWhileTheProfilerEndsAreReleased)
{
    testing::LiveCount live;
    for (int i = 0; i < 50; ++i) {
        auto* source = new SourceThatCleansUp(&live, profiler, all);
        profiler->GetProfilingInfo(source, all, "object::execute")->GetStatistics()->AddSample(i);
        profiler->GetProfilingInfo(source, user, "object::init");
    }
    EXPECT_EQ(live.alive, 50);
    profiler->Release();
    profiler = nullptr;
    EXPECT_EQ(live.alive, 0);
}

TEST_F(ProfilerTest, CollectsAndResetsEveryInfo)
{
    testing::FakeSource a;
    testing::FakeSource b;
    a.AddRef();
    b.AddRef();
    IProfilingInfo* global = profiler->GetProfilingInfo(all, "object::loops_solver");
    profiler->AddProfilingInfo(global);
    IProfilingInfo* ofA = profiler->GetProfilingInfo(&a, all, "object::start");
    IProfilingInfo* ofB = profiler->GetProfilingInfo(&b, all, "object::stop");
    for (IProfilingInfo* info : {global, ofA, ofB})
        info->GetStatistics()->AddSample(5);

    IProfilingInfoCollection* everything = profiler->GetAllProfilingInfos();
    ASSERT_EQ(everything->GetCount(), 3);
    EXPECT_EQ(everything->GetAt(0), global);
    const bool aFirst = static_cast<const IObject*>(&a) < static_cast<const IObject*>(&b);
    EXPECT_EQ(everything->GetAt(1), aFirst ? ofA : ofB);
    everything->Destroy();
    IProfilingInfoCollection* ofSource = profiler->GetObjectProfilingInfos(&a);
    ASSERT_EQ(ofSource->GetCount(), 1);
    EXPECT_EQ(ofSource->GetAt(0), ofA);
    ofSource->Destroy();
    IProfilingInfoCollection* globals = profiler->GetProfilingInfos();
    EXPECT_EQ(globals->GetCount(), 1);
    globals->Destroy();

    profiler->ResetStatistics();
    for (IProfilingInfo* info : {global, ofA, ofB})
        EXPECT_EQ(info->GetStatistics()->GetCount(), 0);
    profiler->RemoveProfilingInfo(ofA);
    profiler->RemoveProfilingInfo(ofB);
}

TEST_F(ProfilerTest, ABlocksTwelveInfosAreCollectedInAddressOrderAndRemovedOneByOne)
{
    testing::FakeSource block;
    block.AddRef();
    const char* phases[] = {"object::init", "object::check", "object::start",
                            "object::execute", "object::stop", "object::done"};
    std::vector<IProfilingInfo*> made;
    for (const char* phase : phases)
        for (IObjectClass* infoClass : {all, user})
            made.push_back(profiler->GetProfilingInfo(&block, infoClass, phase));
    for (const char* phase : phases)
        EXPECT_EQ(profiler->GetProfilingInfo(&block, user, phase), profiler->FindProfilingInfo(&block, user, phase));

    IProfilingInfoCollection* infos = profiler->GetObjectProfilingInfos(&block);
    ASSERT_EQ(infos->GetCount(), 12);
    std::vector<IProfilingInfo*> collected;
    for (std::int32_t i = 0; i < infos->GetCount(); ++i)
        collected.push_back(infos->GetAt(i));
    infos->Destroy();
    EXPECT_TRUE(std::is_sorted(collected.begin(), collected.end(), std::less<>()));
    EXPECT_TRUE(std::is_permutation(collected.begin(), collected.end(), made.begin(), made.end()));

    for (std::size_t i = 0; i < made.size(); i += 2)
        profiler->RemoveProfilingInfo(made[i]);
    infos = profiler->GetObjectProfilingInfos(&block);
    EXPECT_EQ(infos->GetCount(), 6);
    infos->Destroy();
    EXPECT_EQ(profiler->FindProfilingInfo(&block, all, "object::init"), nullptr);
    EXPECT_EQ(profiler->FindProfilingInfo(&block, user, "object::init"), made[1]);
    for (std::size_t i = 1; i < made.size(); i += 2)
        profiler->RemoveProfilingInfo(made[i]);
    EXPECT_EQ(block.GetCount(), 1);  // the last info took the source entry with it
}

// Declared infos are made when the source's infos are first asked for, and
// every kind of query answers as it does for infos made at once.
TEST_F(ProfilerTest, DeclaredInfosAnswerEveryQueryAsIfMadeAtOnce)
{
    const char* phases[] = {"object::init", "object::check", "object::start",
                            "object::execute", "object::stop", "object::done"};
    const auto declare = [&](testing::FakeSource& source) {
        CProfilerImpl::DeclaredInfos infos;
        for (const char* phase : phases)
            for (IObjectClass* infoClass : {all, user})
                infos.emplace_back(infoClass, phase);
        profiler->DeclareObjectProfilingInfos(&source, std::move(infos));
    };
    const auto count = [](IProfilingInfoCollection* infos) {
        const std::int32_t n = infos->GetCount();
        infos->Destroy();
        return n;
    };
    struct Case {
        const char* query;
        std::function<void(testing::FakeSource&)> ask;
        std::int32_t infos = 12;  // that the source then has
    };
    const Case cases[] = {
        {"find",
         [&](testing::FakeSource& b) { EXPECT_NE(profiler->FindProfilingInfo(&b, user, "object::stop"), nullptr); }},
        {"find through const",
         [&](testing::FakeSource& b) {
             const IProfiler& view = *profiler;
             const IProfilingInfo* info = view.FindProfilingInfo(&b, all, "object::done");
             ASSERT_NE(info, nullptr);
             EXPECT_STREQ(info->GetName(), "object::done");
             EXPECT_EQ(info->GetClass(), all);
             EXPECT_EQ(info->GetObject(), &b);
         }},
        {"list the source's",
         [&](testing::FakeSource& b) { EXPECT_EQ(count(profiler->GetObjectProfilingInfos(&b)), 12); }},
        {"list all", [&](testing::FakeSource&) { EXPECT_EQ(count(profiler->GetAllProfilingInfos()), 12); }},
        {"get a declared one",
         [&](testing::FakeSource& b) {
             IProfilingInfo* got = profiler->GetProfilingInfo(&b, all, "object::init");
             EXPECT_EQ(got, profiler->FindProfilingInfo(&b, all, "object::init"));
         }},
        {"get another one",
         [&](testing::FakeSource& b) {
             EXPECT_NE(profiler->GetProfilingInfo(&b, user, "custom"), nullptr);
         },
         13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        testing::FakeSource block;
        block.AddRef();
        declare(block);
        EXPECT_EQ(block.GetCount(), 2);  // held from the declaration on, as by a made info
        c.ask(block);
        EXPECT_EQ(count(profiler->GetObjectProfilingInfos(&block)), c.infos);
        declare(block);  // declared again: nothing is made twice
        IProfilingInfoCollection* infos = profiler->GetObjectProfilingInfos(&block);
        std::vector<IProfilingInfo*> made;
        for (std::int32_t i = 0; i < infos->GetCount(); ++i)
            made.push_back(infos->GetAt(i));
        infos->Destroy();
        EXPECT_EQ(made.size(), static_cast<std::size_t>(c.infos));
        for (IProfilingInfo* info : made)
            profiler->RemoveProfilingInfo(info);
        EXPECT_EQ(block.GetCount(), 1);  // the last info took the source entry with it
    }
}

// The statistics of declared infos are handed out before the infos exist:
// samples added to them are the made infos' own, a reset reaches them either
// way, and they outlive the infos for a holder of a reference.
TEST_F(ProfilerTest, DeclaredStatisticsBecomeTheInfosOwn)
{
    testing::FakeSource block;
    block.AddRef();
    CProfilerImpl::DeclaredInfos declared{{all, "object::init"}, {user, "object::init"}, {all, "object::execute"}};
    profiler->DeclareObjectProfilingInfos(&block, declared);
    IProfilingStatistics* execute = profiler->GetProfilingStatistics(&block, all, "object::execute");
    IProfilingStatistics* init = profiler->GetProfilingStatistics(&block, user, "object::init");
    ASSERT_NE(execute, nullptr);
    ASSERT_NE(init, nullptr);
    EXPECT_NE(execute, init);
    EXPECT_EQ(profiler->GetProfilingStatistics(&block, all, "object::execute"), execute);
    execute->AddRef();
    for (std::int64_t sample : {10, 20, 30})
        execute->AddSample(sample);
    init->AddSample(5);
    profiler->ResetStatistics();  // before the infos are made
    EXPECT_EQ(init->GetCount(), 0);
    EXPECT_EQ(execute->GetCount(), 0);
    execute->AddSample(40);

    // Asking about the block's infos makes them, over the same statistics.
    IProfilingInfo* info = profiler->FindProfilingInfo(&block, all, "object::execute");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetStatistics(), execute);
    EXPECT_EQ(info->GetStatistics()->GetMean(), 40);
    EXPECT_EQ(profiler->GetProfilingStatistics(&block, all, "object::execute"), execute);
    profiler->ResetStatistics();  // after
    EXPECT_EQ(execute->GetCount(), 0);

    // Not declared: the info is made and its statistics given.
    IProfilingStatistics* other = profiler->GetProfilingStatistics(&block, user, "custom");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(profiler->FindProfilingInfo(&block, user, "custom")->GetStatistics(), other);

    IProfilingInfoCollection* infos = profiler->GetObjectProfilingInfos(&block);
    std::vector<IProfilingInfo*> made;
    for (std::int32_t i = 0; i < infos->GetCount(); ++i)
        made.push_back(infos->GetAt(i));
    infos->Destroy();
    EXPECT_EQ(made.size(), 4u);
    for (IProfilingInfo* each : made)
        profiler->RemoveProfilingInfo(each);
    execute->AddSample(3);  // still held
    EXPECT_EQ(execute->GetMax(), 3);
    execute->Release();
}

// A declared info's statistics keep no counts while they hold at most one
// sample: whatever the samples, their figures are those of statistics of
// their own fed alike, before and after the counts are asked for (as the
// engine does to join its accumulators), and after a reset.
TEST_F(ProfilerTest, DeclaredStatisticsAnswerAsStatisticsOfTheirOwn)
{
    struct Case {
        const char* name;
        std::vector<std::int64_t> samples;
    };
    const Case cases[] = {
        {"none", {}},
        {"one", {7}},
        {"one of zero", {0}},
        {"one as large as a sample can be", {std::numeric_limits<std::int64_t>::max()}},
        {"a negative one, ignored", {-3}},
        {"two", {7, 12}},
        {"many, the first the largest", {100, 2, 3, 40, 5}},
    };
    const auto figures = [](const IProfilingStatistics& s) {
        return std::vector<double>{static_cast<double>(s.GetCount()), static_cast<double>(s.GetMean()),
                                   s.GetStdDev(), static_cast<double>(s.GetMin()),
                                   static_cast<double>(s.GetMax())};
    };
    for (const Case& c : cases) {
        for (const bool askValues : {false, true}) {
            // Held by the profiler from the declaration on, until the fixture ends.
            auto* block = new testing::FakeSource;
            block->AddRef();
            profiler->DeclareObjectProfilingInfos(block, {{all, "object::init"}, {user, "object::init"}});
            IProfilingStatistics* declared = profiler->GetProfilingStatistics(block, all, "object::init");
            ASSERT_NE(declared, nullptr) << c.name;
            declared->AddRef();
            CProfilingStatisticsImpl own;
            for (std::size_t i = 0; i < c.samples.size(); ++i) {
                declared->AddSample(c.samples[i]);
                own.AddSample(c.samples[i]);
                if (askValues && i == 0) {
                    ASSERT_NE(CProfilerImpl::StatisticsValues(declared), nullptr) << c.name;
                }
            }
            EXPECT_EQ(figures(*declared), figures(own)) << c.name << (askValues ? ", counts asked for" : "");
            profiler->ResetStatistics();
            own.Reset();
            EXPECT_EQ(figures(*declared), figures(own)) << c.name << ", reset";
            declared->AddSample(9);
            own.AddSample(9);
            EXPECT_EQ(figures(*declared), figures(own)) << c.name << ", a sample after the reset";
            // The other slot of the table took none of them.
            EXPECT_EQ(profiler->GetProfilingStatistics(block, user, "object::init")->GetCount(), 0) << c.name;
            declared->Release();
            block->Release();
        }
    }
}

// Every declared info has statistics of its own, whatever its place among
// the source's infos and however many there are: up to what one table holds
// and past it. Each keeps its own samples, a reference to any of them keeps
// them past the infos, and the infos made later hold the same statistics.
TEST_F(ProfilerTest, EveryDeclaredInfoCountsApartWhateverTheirNumber)
{
    const std::size_t most = CDeclaredStatisticsTable::kMostSlots;
    for (const std::size_t count : {std::size_t{1}, std::size_t{12}, most, most + 1, 2 * most}) {
        auto* block = new testing::FakeSource;
        block->AddRef();
        std::vector<std::string> names;
        CProfilerImpl::DeclaredInfos declared;
        for (std::size_t i = 0; i < count; ++i) {
            names.push_back("phase " + std::to_string(i));
            declared.emplace_back(all, names.back());
        }
        profiler->DeclareObjectProfilingInfos(block, declared);
        std::vector<IProfilingStatistics*> statistics;
        for (std::size_t i = 0; i < count; ++i) {
            IProfilingStatistics* each = profiler->GetProfilingStatistics(block, all, names[i].c_str());
            ASSERT_NE(each, nullptr) << count << " infos, " << names[i];
            // The first ones one sample, the others two: the one sample kept in place or the counts made.
            each->AddSample(static_cast<std::int64_t>(i) + 1);
            if (i % 2 == 1)
                each->AddSample(static_cast<std::int64_t>(i) + 3);
            statistics.push_back(each);
        }
        IProfilingStatistics* last = statistics.back();
        last->AddRef();
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(statistics[i]->GetCount(), i % 2 == 1 ? 2 : 1) << count << " infos, " << names[i];
            EXPECT_EQ(statistics[i]->GetMin(), static_cast<std::int64_t>(i) + 1) << count << " infos, " << names[i];
            EXPECT_EQ(profiler->FindProfilingInfo(block, all, names[i].c_str())->GetStatistics(), statistics[i])
                << count << " infos, " << names[i];
        }
        IProfilingInfoCollection* infos = profiler->GetObjectProfilingInfos(block);
        std::vector<IProfilingInfo*> made;
        for (std::int32_t i = 0; i < infos->GetCount(); ++i)
            made.push_back(infos->GetAt(i));
        infos->Destroy();
        EXPECT_EQ(made.size(), count);
        for (IProfilingInfo* each : made)
            profiler->RemoveProfilingInfo(each);
        last->AddSample(1000);  // still held
        EXPECT_EQ(last->GetMax(), 1000) << count << " infos";
        last->Release();
        block->Release();
    }
}

// Statistics are made on first request, once, whoever asks first; a reset
// before that leaves them empty.
TEST_F(ProfilerTest, StatisticsAreMadeOnceWhenFirstAskedFor)
{
    testing::FakeSource block;
    block.AddRef();
    IProfilingInfo* info = profiler->GetProfilingInfo(&block, all, "object::execute");
    profiler->ResetStatistics();
    std::vector<const IProfilingStatistics*> seen(8);
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < seen.size(); ++i)
        readers.emplace_back([&, i] { seen[i] = info->GetStatistics(); });
    for (std::thread& reader : readers)
        reader.join();
    for (const IProfilingStatistics* statistics : seen)
        EXPECT_EQ(statistics, seen[0]);
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0]->GetCount(), 0);
    info->GetStatistics()->AddSample(7);
    EXPECT_EQ(static_cast<const IProfilingInfo*>(info)->GetStatistics()->GetMax(), 7);
    profiler->ResetStatistics();
    EXPECT_EQ(info->GetStatistics()->GetCount(), 0);
    profiler->RemoveProfilingInfo(info);
}

TEST_F(ProfilerTest, EnabledFlagsAreStoredOnly)
{
    EXPECT_TRUE(profiler->IsEnabled());
    profiler->Enable(false);
    EXPECT_FALSE(profiler->IsEnabled());
    IProfilingInfo* info = profiler->GetProfilingInfo(all, "x");
    info->AddRef();
    info->Enable(false);
    EXPECT_FALSE(info->IsEnabled());
    info->Release();
}

}  // namespace profiler_impl_test
}  // namespace Qev
