// The engine tried as a host drives it, with the kernel's own blocks: runs
// repeated on one engine and on fresh ones, failures and exceptions of blocks,
// and the blocks' profiling entries.
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/threads/platform/win32_api.h"
#include "kernel/blocks/testing/probe_block.h"
#include "kernel/core/profiler_impl.h"
#include "kernel/engine/engine_impl.h"
#include "kernel/engine/multimedia_clock.h"
#include "kernel/engine/testing/kernel_block_patch.h"
#include "kernel/objects/profiling.h"
#include "kernel/patch/block_signature_impl.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "qev/IEngineStop.h"
#include "qev/IScalarDatatypes.h"

namespace Qev::testing {
namespace {

constexpr TIME kMs = 10000;
constexpr auto kPatience = std::chrono::seconds(20);

// The multimedia clock, counted while it lives.
class CountedClock final : public CMultimediaClockImpl {
public:
    CountedClock(const OBJECT_CREATIONCTX* context, std::atomic<int>& alive)
        : CMultimediaClockImpl(context), m_alive(alive)
    {
        ++m_alive;
    }
    ~CountedClock() override { --m_alive; }

private:
    std::atomic<int>& m_alive;
};

// A device-like block: it is woken through an event handle of its own, and
// once woken it switches all its activations off, as a block does whose
// device went away.
class WakeOnceBlock final : public CKernelBlock {
public:
    WakeOnceBlock(const OBJECT_CREATIONCTX* context, IKernel* kernel) : CKernelBlock(context, kernel)
    {
        GetSchedulingInfo()->SetOnRequestActivation(true);
    }
    ~WakeOnceBlock() override { CloseHandle(event); }

    HANDLE event = CreateEventQ(FALSE, FALSE);
    std::atomic<int> executions{0};  // the wakes

protected:
    void InitSignature() override
    {
        RegisterOutput(pin_info("out").name("Out").type_catalog_id("kernel").type_class_id("int"));
    }
    bool OnInit() override
    {
        GetSchedulingInfo()->SetOnRequestActivation(true);
        GetSchedulingInfo()->GetOnRequestActivationInfo()->SetEventHandle(event);
        return true;
    }
    bool OnExecute() override
    {
        // With no activation kind left on, every pass executes the block.
        if (!GetSchedulingInfo()->IsOnRequestActivation())
            return true;
        ++executions;
        GetSchedulingInfo()->DisableActivations();
        return true;
    }
};

// Throws what the test asks for from Execute, on every clock tick.
struct ForeignFailure {
    int code;
};

class ThrowingBlock final : public CKernelBlock {
public:
    ThrowingBlock(const OBJECT_CREATIONCTX* context, IKernel* kernel) : CKernelBlock(context, kernel)
    {
        ActivateOnTickOrStart(true);
    }
    std::atomic<int> executions{0};
    bool fail = false;  // return false instead of throwing

protected:
    void InitSignature() override
    {
        RegisterOutput(pin_info("out").name("Out").type_catalog_id("kernel").type_class_id("int"));
    }
    bool OnExecute() override
    {
        ++executions;
        if (fail)
            return false;
        throw ForeignFailure{7};
    }
};

// Blocks that keep the engine busy, as a block with a period of no length, a
// block that asks for its activation again at once, or one whose Execute
// takes longer than its period would; each gives a value to its output at
// every execution. `tame` makes it switch its activations off at its next
// execution, so that a test that failed can still end its run.
class BusyBlock final : public CKernelBlock {
public:
    enum Mode { kAsksAgain, kNoPeriod, kOverruns };
    BusyBlock(const OBJECT_CREATIONCTX* context, IKernel* kernel) : CKernelBlock(context, kernel) {}

    Mode mode = kAsksAgain;
    std::atomic<int> executions{0};
    std::atomic<bool> tame{false};

protected:
    void InitSignature() override
    {
        RegisterOutput(pin_info("out").name("Out").type_catalog_id("kernel").type_class_id("int"));
    }
    bool OnInit() override
    {
        IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
        if (mode == kAsksAgain) {
            scheduling->SetOnRequestActivation(true);
            ActivateOnTickOrStart(false);
            return true;
        }
        scheduling->SetTimeBasedActivation(true);
        ITimeBasedActivationInfo* time = scheduling->GetTimeBasedActivationInfo();
        time->SetPeriod(mode == kNoPeriod ? 0 : kMs);
        time->SetPeriodic(true);
        return true;
    }
    bool OnExecute() override
    {
        if (tame) {
            GetSchedulingInfo()->DisableActivations();
            return true;
        }
        ++executions;
        IInt* out = GetOutputDatatype<IInt>("out");
        out->SetValue(executions);
        out->SetCreationTime(std::max(GetEngineServices()->GetCurrentTime(), out->GetCreationTime() + 1));
        if (mode == kOverruns)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (mode == kAsksAgain)
            RequestActivationNow();
        return true;
    }
};

// A block whose Execute on a clock tick (or its Init, with inInit) waits
// until the stop of its engine is requested.
class WaitsForTheStopBlock final : public CKernelBlock {
public:
    WaitsForTheStopBlock(const OBJECT_CREATIONCTX* context, IKernel* kernel) : CKernelBlock(context, kernel)
    {
        ActivateOnTickOrStart(true);
    }

    bool inInit = false;
    std::atomic<bool> waiting{false};
    std::atomic<int> inits{0};

protected:
    void InitSignature() override
    {
        RegisterOutput(pin_info("out").name("Out").type_catalog_id("kernel").type_class_id("int"));
    }
    bool OnInit() override
    {
        ++inits;
        if (inInit)
            WaitForTheStop();
        return true;
    }
    bool OnExecute() override
    {
        IInt* out = GetOutputDatatype<IInt>("out");
        out->SetValue(1);
        out->SetCreationTime(GetEngineServices()->GetCurrentTime());
        WaitForTheStop();
        return true;
    }

private:
    void WaitForTheStop()
    {
        waiting = true;
        const ISchedulingEngine* engine = dynamic_cast<CBlockSchedulingInfoImpl&>(*GetSchedulingInfo()).GetEngine();
        const auto limit = std::chrono::steady_clock::now() + kPatience;
        while (!engine->IsStopRequested() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        waiting = false;
    }
};

class EngineRunsTest : public ::testing::Test, protected KernelBlockPatch {
protected:
    EngineRunsTest()
    {
        services.SetKernelProperty("clock_period", "20000");  // 2 ms
        environment.kernel = Kernel();
        environment.services = &services;
        environment.createClock = [this]() -> IClock* {
            const OBJECT_CREATIONCTX context = Context(nullptr);
            return new CountedClock(&context, liveClocks);
        };
        engine = NewEngine();
    }

    counted<IEngine> NewEngine() { return counted<IEngine>(CreateEngine(environment)); }
    bool Run(IEngine& on)
    {
        return on.Initialize(patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0) && on.Check() && on.Start();
    }
    static void Finish(IEngine& on)
    {
        on.Stop();
        on.Deinitialize();
    }
    std::vector<std::string> Messages(std::int32_t level) const { return services.events.TextsOfLevel(level); }

    CEngineEnvironment environment;
    std::atomic<int> liveClocks{0};
    counted<IEngine> engine;
};

// Creation times of the records, as the bang generator stamps them.
std::vector<TIME> TimesOf(const CProbeBlock& probe)
{
    std::vector<TIME> times;
    for (const auto& record : probe.Records())
        times.push_back(record.creationTime);
    return times;
}

// A second run, on the same engine or on a fresh one as the console's
// repetitions make them, starts from scratch: the absolute-time bang fires
// again, and a bang asked for at the start of the run comes at once rather
// than at the time the block last fired in the first run.
TEST_F(EngineRunsTest, ASecondRunBehavesLikeTheFirst)
{
    constexpr TIME kAbsolute = 200 * kMs;
    for (const bool freshEngine : {false, true}) {
        SCOPED_TRACE(freshEngine ? "fresh engine" : "same engine");
        patch.reset(new CPatchImpl(&services, Kernel()));
        IBlock* generator = Add("bang_generator", "generator");
        auto* probe = Make<CProbeBlock>("probe");
        ASSERT_TRUE(Set(generator, "absolute", "1"));
        ASSERT_TRUE(Set(generator, "absolute_time_instant", std::to_string(kAbsolute)));
        ASSERT_TRUE(Link(generator, "bang", probe, "input"));

        ASSERT_TRUE(Run(*engine));
        ASSERT_TRUE(probe->WaitRecords(1, kPatience));
        Finish(*engine);
        ASSERT_EQ(TimesOf(*probe).size(), 1u);
        EXPECT_GE(TimesOf(*probe)[0], kAbsolute);

        counted<IEngine> second = freshEngine ? NewEngine() : engine;
        ASSERT_TRUE(Run(*second));
        ASSERT_TRUE(Set(generator, "bang", "1"));
        ASSERT_TRUE(probe->WaitRecords(3, std::chrono::seconds(5)))
            << "the bang and the absolute time of the second run";
        Finish(*second);
        const std::vector<TIME> times = TimesOf(*probe);
        EXPECT_LT(times[1], kAbsolute) << "the bang asked for at the start came at once";
        EXPECT_GE(times[2], kAbsolute);
        EXPECT_EQ(times.size(), 3u);
    }
    EXPECT_TRUE(Messages(MESSAGE_LEVEL_ERROR).empty());
}

// What a run leaves on the pins of a block that did not run (it was inactive)
// does not activate it in the next run.
TEST_F(EngineRunsTest, NothingCarriesOverOnThePinsIntoTheNextRun)
{
    for (const bool throughSyncIn : {false, true}) {
        SCOPED_TRACE(throughSyncIn ? "sync-in, exclusive" : "activating input");
        patch.reset(new CPatchImpl(&services, Kernel()));
        IBlock* generator = Add("bang_generator", "generator");
        auto* probe = Make<CProbeBlock>("probe");
        ASSERT_TRUE(Link(generator, "bang", probe, "input"));
        if (throughSyncIn) {
            ASSERT_TRUE(LinkSync(generator, probe));
            ASSERT_TRUE(Set(probe, "kernel::sync_in_mode", "0"));
        }
        ASSERT_TRUE(Set(probe, "kernel::active_status", "0"));
        ASSERT_TRUE(Run(*engine));
        ASSERT_TRUE(Set(generator, "bang", "1"));
        const auto fired = std::chrono::steady_clock::now() + kPatience;
        while (InfoOf(generator).GetActivationTime() == 0 && std::chrono::steady_clock::now() < fired)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Finish(*engine);
        ASSERT_NE(InfoOf(generator).GetActivationTime(), 0) << "the generator fired";

        ASSERT_TRUE(Set(probe, "kernel::active_status", "1"));
        ASSERT_TRUE(Run(*engine));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // passes of the second run
        Finish(*engine);
        EXPECT_TRUE(probe->Records().empty());
    }
}

// Values that a block signature holds for its standard parameters, as the
// patch reader leaves them, reach the scheduling info, the block's log level
// and the engine; a run makes none of the standard parameters or sync pins.
TEST_F(EngineRunsTest, HeldStandardValuesRunTheBlocksWithoutMakingTheirParameters)
{
    const auto signatureOf = [](IBlock* block) -> CBlockSignatureImpl& {
        auto* signature = ExactBlockSignature(dynamic_cast<IBlockOperations*>(block)->GetSignature());
        EXPECT_NE(signature, nullptr);
        return *signature;
    };
    const auto made = [&](IBlock* block) {
        const CBlockSignatureImpl& signature = signatureOf(block);
        std::string ids;
        const CBlockSignatureImpl::KernelParameters& standard = *signature.GetKernelParameters();
        for (std::int32_t i = 0; i < standard.GetCount(); ++i)
            if (const IParameterPinSignature* parameter = standard.MadeAt(i))
                ids += std::string(parameter->GetID()) + " ";
        if (signature.MadeSyncInSignature())
            ids += "sync-in ";
        if (signature.MadeSyncOutSignature())
            ids += "sync-out ";
        return ids;
    };
    IBlock* generator = Add("int_generator", "generator");
    ASSERT_TRUE(Set(generator, "continuous_output", "1"));
    auto* running = Make<CProbeBlock>("running");
    auto* inactive = Make<CProbeBlock>("inactive");
    ASSERT_TRUE(Link(generator, "output", running, "input"));
    ASSERT_TRUE(Link(generator, "output", inactive, "input"));
    signatureOf(inactive).SetStandardValue(StandardParameter::ActiveStatus, 0);
    // Exclusive, but the sync-in pin is not linked: the block runs on its input.
    signatureOf(running).SetStandardValue(StandardParameter::SyncInMode, 0);
    signatureOf(running).SetStandardValue(StandardParameter::LogLevel, 5);
    for (IBlock* block : {generator, static_cast<IBlock*>(running), static_cast<IBlock*>(inactive)})
        signatureOf(block).ApplySchedulingParameters();
    EXPECT_FALSE(InfoOf(inactive).IsActive());
    EXPECT_EQ(InfoOf(running).GetSyncInMode(), 0);
    EXPECT_EQ(running->GetLogLevel(), 5);

    ASSERT_TRUE(Run(*engine));
    ASSERT_TRUE(running->WaitRecords(3, kPatience));
    EXPECT_EQ(InfoOf(running).GetEffectiveSyncInMode(), 2);
    Finish(*engine);
    EXPECT_TRUE(inactive->Records().empty());
    for (IBlock* block : {generator, static_cast<IBlock*>(running), static_cast<IBlock*>(inactive)})
        EXPECT_EQ(made(block), "") << patch->GetBlockLabel(block);

    // The first ask through the interface makes the parameter with the held value.
    IParameterPinSignature* level = Pins(running).GetLogLevelParameter();
    EXPECT_EQ(dynamic_cast<IInt*>(level->GetDatatype())->GetValue(), 5);
    EXPECT_EQ(Pins(running).GetParameter("kernel::log_level"), level);
    EXPECT_EQ(made(running), "kernel::log_level ");
    ASSERT_TRUE(Set(running, "kernel::log_level", "3"));
    EXPECT_EQ(running->GetLogLevel(), 3);
    EXPECT_EQ(signatureOf(running).StandardValue(StandardParameter::LogLevel), 3);
}

// A block that switched its activations off while running had its event
// handle removed then; the end of the run neither removes it again nor
// leaves any block attached, and Deinitialize does not throw.
TEST_F(EngineRunsTest, DeinitializeDetachesEveryBlockAfterAnActivationWasSwitchedOff)
{
    auto* device = Make<WakeOnceBlock>("device");
    auto* probe = Make<CProbeBlock>("probe");
    ASSERT_TRUE(Link(device, "out", probe, "input"));
    auto& engineImpl = dynamic_cast<CEngineImpl&>(*engine);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(Run(*engine));
        EXPECT_EQ(engineImpl.PatchEngine().Runner().GetEventMonitor().GetEventCount(), 1u);
        SetEvent(device->event);
        // Woken, the block switches its activations off, which takes the handle away.
        const auto woken = std::chrono::steady_clock::now() + kPatience;
        const CEventMonitor& monitor = engineImpl.PatchEngine().Runner().GetEventMonitor();
        while ((device->executions == run || monitor.GetEventCount() != 0) && std::chrono::steady_clock::now() < woken)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(device->executions, run + 1);
        EXPECT_EQ(engineImpl.PatchEngine().Runner().GetEventMonitor().GetEventCount(), 0u);
        engine->Stop();
        EXPECT_NO_THROW(engine->Deinitialize());
        EXPECT_FALSE(InfoOf(device).IsAttached());
        EXPECT_FALSE(InfoOf(probe).IsAttached());
        InfoOf(device).SetOnRequestActivation(true);  // for the next run
    }
    EXPECT_TRUE(Messages(MESSAGE_LEVEL_ERROR).empty());
}

// An exception of a type that is neither the kernel's nor a standard one
// fails only its block: the host goes on, the others blocks keep running.
TEST_F(EngineRunsTest, AForeignExceptionFailsOnlyItsBlock)
{
    auto* thrower = Make<ThrowingBlock>("thrower");
    IBlock* generator = Add("int_generator", "generator");
    ASSERT_TRUE(Set(generator, "continuous_output", "1"));
    auto* probe = Make<CProbeBlock>("probe");
    ASSERT_TRUE(Link(generator, "output", probe, "input"));
    ASSERT_TRUE(Run(*engine));
    ASSERT_TRUE(probe->WaitRecords(5, kPatience));
    // The stop ends a pass with the block in hand: the thrower may come after
    // the probe in the pass that gave the fifth record.
    const auto limit = std::chrono::steady_clock::now() + kPatience;
    while (thrower->executions < 5 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Finish(*engine);
    EXPECT_GE(thrower->executions, 5);
    const std::vector<std::string> critical = Messages(MESSAGE_LEVEL_CRITICAL_ERROR);
    ASSERT_FALSE(critical.empty());
    EXPECT_EQ(critical.front(), "Block thrower: unhandled exception of type Qev::testing::(anonymous "
                                "namespace)::ForeignFailure in method Execute; exception message is \n");
}

// A second Initialize while the first run holds the engine is refused; the
// first run goes on, and no clock is left behind.
TEST_F(EngineRunsTest, InitializeOnAnInitializedEngineIsRefused)
{
    IBlock* generator = Add("int_generator", "generator");
    auto* probe = Make<CProbeBlock>("probe");
    ASSERT_TRUE(Link(generator, "output", probe, "input"));
    ASSERT_TRUE(engine->Initialize(patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0));
    counted<CPatchImpl> other(new CPatchImpl(&services, Kernel()));
    EXPECT_FALSE(engine->Initialize(other.get(), nullptr, RUN_LEVEL_PRODUCTION, 0));
    EXPECT_EQ(Messages(MESSAGE_LEVEL_ERROR),
              std::vector<std::string>{"Error initializing engine:\nEngine has already been initialized.\n"});
    EXPECT_EQ(liveClocks, 1);
    EXPECT_EQ(patch->GetEngine(), dynamic_cast<IPatchEngine*>(engine.get()));
    EXPECT_EQ(other->GetEngine(), nullptr);
    ASSERT_TRUE(engine->Check());
    ASSERT_TRUE(engine->Start());
    EXPECT_TRUE(probe->WaitRecords(1, kPatience));
    Finish(*engine);
    EXPECT_EQ(liveClocks, 0);
}

std::int64_t SampleCount(IProfiler& profiler, IBlock* block, const char* infoClass, const char* phase)
{
    IProfilingInfo* info = profiler.FindProfilingInfo(block, profiler.GetProfilingInfoClass(infoClass), phase);
    return info ? info->GetStatistics()->GetCount() : -1;
}

// Each hook of each block is timed into the block's "profiler::all" and
// "profiler::user" entries; a hook that fails adds no sample, and the block
// report shows the times.
TEST_F(EngineRunsTest, TheProfilerTimesEveryHookOfEveryBlock)
{
    OBJECT_CREATIONCTX context = Context(nullptr);
    counted<CProfilerImpl> profiler(new CProfilerImpl(&context));
    services.profiler.real = profiler.get();
    IBlock* generator = Add("int_generator", "generator");
    ASSERT_TRUE(Set(generator, "continuous_output", "1"));
    auto* probe = Make<CProbeBlock>("probe");
    auto* failing = Make<ThrowingBlock>("failing");
    failing->fail = true;
    ASSERT_TRUE(Link(generator, "output", probe, "input"));
    ASSERT_TRUE(Run(*engine));
    ASSERT_TRUE(probe->WaitRecords(3, kPatience));
    Finish(*engine);

    const auto records = static_cast<std::int64_t>(probe->Records().size());
    for (const char* infoClass : {"profiler::all", "profiler::user"}) {
        SCOPED_TRACE(infoClass);
        for (const char* phase : {"object::init", "object::check", "object::start", "object::stop", "object::done"}) {
            EXPECT_EQ(SampleCount(*profiler, generator, infoClass, phase), 1) << phase;
            EXPECT_EQ(SampleCount(*profiler, failing, infoClass, phase), 1) << phase;
        }
        EXPECT_EQ(SampleCount(*profiler, probe, infoClass, "object::execute"), records);
        EXPECT_GE(SampleCount(*profiler, generator, infoClass, "object::execute"), records);
        EXPECT_EQ(SampleCount(*profiler, failing, infoClass, "object::execute"), 0) << "failed samples are discarded";
    }
    EXPECT_GT(failing->executions, 0);
    // An activation's whole bracket holds its hook: the bracket that starts
    // where the activation before it in the pass ended does too.
    const auto statistics = [&](IBlock* block, const char* infoClass) {
        return profiler->FindProfilingInfo(block, profiler->GetProfilingInfoClass(infoClass), "object::execute")
            ->GetStatistics();
    };
    for (IBlock* block : {generator, static_cast<IBlock*>(probe)}) {
        IProfilingStatistics* all = statistics(block, "profiler::all");
        IProfilingStatistics* user = statistics(block, "profiler::user");
        EXPECT_EQ(all->GetCount(), user->GetCount());
        EXPECT_GE(all->GetMin(), user->GetMin());
        EXPECT_GE(all->GetMax(), user->GetMax());
        EXPECT_GE(all->GetMean(), user->GetMean());
    }

    const std::string path = ::testing::TempDir() + "engine_runs_profile_" + std::to_string(::getpid()) + ".txt";
    WriteBlockProfilingReport(profiler.get(), {{probe, "probe"}}, path);
    std::stringstream report;
    report << std::ifstream(path).rdbuf();
    std::remove(path.c_str());
    EXPECT_NE(report.str().find("\tobject::execute\n\t# samples: " + std::to_string(records) + "\n"),
              std::string::npos)
        << report.str();
    services.profiler.real = nullptr;
    engine.reset();  // the blocks' run tables hold the profiler's infos
}

#if defined(__GLIBC__)
// The answers that a compilation of a long chain keeps while it runs, more
// bytes than the run's own objects made after it, leave no free heap among
// those objects, where it would stay resident for as long as the run.
TEST_F(EngineRunsTest, ACompilationLeavesNoHolesAmongTheRunsObjects)
{
    constexpr int kBlocks = 4000;
    IBlock* previous = Add("int_generator", "generator");
    for (int i = 1; i < kBlocks; ++i) {
        IBlock* block = Add("scalar_arith_op_int", "add_" + std::to_string(i));
        ASSERT_TRUE(Link(previous, "output", block, "input"));
        previous = block;
    }
    const std::size_t freeBefore = ::mallinfo2().fordblks;
    ASSERT_TRUE(engine->Initialize(patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0) && engine->Check());
    const std::size_t freeAfter = ::mallinfo2().fordblks;
    engine->Deinitialize();
    const double freePerBlock =
        (static_cast<double>(freeAfter) - static_cast<double>(freeBefore)) / static_cast<double>(kBlocks);
    // Kept in the heap, the answers would leave about a kilobyte a block.
    EXPECT_LT(freePerBlock, 256.0);
}
#endif

// Whatever is due, the stop goes first: a block that asks for its
// activation again at once, one with a period of no length (always due) and
// one whose every Execute takes twenty of its periods each stop within a
// second, and the block downstream of it gets no value after the stop.
TEST_F(EngineRunsTest, NothingDueKeepsTheStopWaiting)
{
    for (const BusyBlock::Mode mode : {BusyBlock::kAsksAgain, BusyBlock::kNoPeriod, BusyBlock::kOverruns}) {
        SCOPED_TRACE(mode);
        patch.reset(new CPatchImpl(&services, Kernel()));
        auto* busy = Make<BusyBlock>("busy");
        busy->mode = mode;
        auto* probe = Make<CProbeBlock>("probe");
        ASSERT_TRUE(Link(busy, "out", probe, "input"));
        ASSERT_TRUE(Run(*engine));
        ASSERT_TRUE(probe->WaitRecords(3, kPatience));
        const auto asked = std::chrono::steady_clock::now();
        auto stopped = std::async(std::launch::async, [this] { engine->Stop(); });
        const bool inTime = stopped.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
        EXPECT_TRUE(inTime) << "the stop waited behind what was due";
        if (!inTime)
            busy->tame = true;
        stopped.get();
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
        const std::size_t records = probe->Records().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(probe->Records().size(), records);
        engine->Deinitialize();
    }
}

// A stop requested from another thread returns at once; the pass in
// progress finishes, since the block it is executing returns within the
// pass's grace (the block after it runs once, and no pass follows), and
// meanwhile the engine names the block and its method.
TEST_F(EngineRunsTest, AStopRequestedLetsThePassInHandFinish)
{
    auto* waiter = Make<WaitsForTheStopBlock>("waiter");
    auto* probe = Make<CProbeBlock>("probe");
    ASSERT_TRUE(Link(waiter, "out", probe, "input"));
    auto* stop = dynamic_cast<IEngineStop*>(engine.get());
    ASSERT_NE(stop, nullptr);
    SEngineCallInProgress call{};
    EXPECT_FALSE(stop->GetCallInProgress(&call));
    ASSERT_TRUE(Run(*engine));
    const auto limit = std::chrono::steady_clock::now() + kPatience;
    while (!waiter->waiting && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(waiter->waiting);
    ASSERT_TRUE(stop->GetCallInProgress(&call));
    EXPECT_EQ(std::string(call.label), "waiter");
    EXPECT_EQ(std::string(call.classID), "caller's block");
    EXPECT_EQ(std::string(call.method), "Execute");
    EXPECT_FALSE(stop->IsStopRequested());
    stop->RequestStop();
    EXPECT_TRUE(stop->IsStopRequested());
    engine->Stop();
    EXPECT_EQ(probe->Records().size(), 1u);
    EXPECT_FALSE(stop->GetCallInProgress(&call));
    engine->Deinitialize();
    // The next run starts without the request.
    ASSERT_TRUE(engine->Initialize(patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0));
    EXPECT_FALSE(stop->IsStopRequested());
    engine->Deinitialize();
}

// A stop requested while a block's Init is in hand: the blocks after it are
// not initialised, and the engine deinitialises the patch.
TEST_F(EngineRunsTest, AStopRequestedDuringInitEndsItBeforeTheNextBlock)
{
    // Whichever of the two the order puts first waits.
    auto* first = Make<WaitsForTheStopBlock>("first");
    auto* second = Make<WaitsForTheStopBlock>("second");
    first->inInit = second->inInit = true;
    auto* stop = dynamic_cast<IEngineStop*>(engine.get());
    auto initialised = std::async(std::launch::async,
                                  [this] { return engine->Initialize(patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0); });
    const auto limit = std::chrono::steady_clock::now() + kPatience;
    while (!first->waiting && !second->waiting && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SEngineCallInProgress call{};
    ASSERT_TRUE(stop->GetCallInProgress(&call));
    EXPECT_EQ(std::string(call.method), "Init");
    stop->RequestStop();
    EXPECT_FALSE(initialised.get());
    EXPECT_EQ(first->inits + second->inits, 1);
    EXPECT_FALSE(InfoOf(first).IsAttached());
}

}  // namespace
}  // namespace Qev::testing
