#include "kernel/engine/engine_impl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kernel/engine/multimedia_clock.h"
#include "kernel/engine/testing/kernel_converter_chains.h"
#include "kernel/engine/testing/patch_fixture.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISubpatchPinBlocks.h"

namespace Qev::testing {
namespace engine_impl_test {

CBlockSchedulingInfoImpl& InfoOf(IBlockOperations& block)
{
    return dynamic_cast<CBlockSchedulingInfoImpl&>(*block.GetSchedulingInfo());
}

IBlockSignatureOperations& SignatureOf(IBlockOperations& block)
{
    return dynamic_cast<IBlockSignatureOperations&>(*block.GetSignature());
}

// A block with an optional int input "in", an int output "out" and a double
// parameter "gain", which records where and when it executed.
class RelayBlock final : public CBlockImplBase<IBlockOperations> {
public:
    explicit RelayBlock(const OBJECT_CREATIONCTX* context) : CBlockImplBase(context) {}

    std::atomic<int> executions{0};
    std::thread::id thread;
    TIME passTime = 0;

protected:
    void InitSignature() override
    {
        Signature().AddInput("in", "kernel", "int", false, false, 0);
        Signature().AddInput("real", "kernel", "double", false, false, 0);
        Signature().AddOutput("out", "kernel", "int", nullptr, nullptr, 0);
        Signature().AddParameter("gain", "kernel", "double", "", "", nullptr, 0);
    }
    bool OnExecute() override
    {
        thread = std::this_thread::get_id();
        passTime = GetEngineServices()->GetCurrentTime();
        ++executions;
        return true;
    }
};

// Stands for a subpatch block: it holds an inner patch and runs it through a
// nested engine, one pass of its own pass's kind per execution.
class HostBlock final : public CBlockImplBase<ISubpatchBlockOperations> {
public:
    HostBlock(const OBJECT_CREATIONCTX* context, CEngineEnvironment environment)
        : CBlockImplBase(context), m_environment(std::move(environment))
    {
    }

    IPatch* GetInnerPatch() override { return m_inner.get(); }
    void OnInnerParameterChanged(IBlock*, IParameterPinSignature*) override {}
    bool HasPatch() const override { return m_inner.get() != nullptr; }
    IPatch* GetPatch() override { return m_inner.get(); }
    void SetPatch(IPatch* patch) override
    {
        m_inner.reset(dynamic_cast<CPatchImpl*>(patch));
        m_inner->SetSubpatchBlock(this);
    }

    IEngine* Engine() const { return m_engine.get(); }
    IEngineNesting* Nesting() const { return dynamic_cast<IEngineNesting*>(m_engine.get()); }
    std::thread::id initThread;
    TIME executeTime = 0;

protected:
    bool OnInit() override
    {
        initThread = std::this_thread::get_id();
        m_engine.reset(CreateEngine(m_environment));
        Nesting()->SetParentEngine(InfoOf(*this).GetEngine(), GetEngineServices());
        return m_engine->Initialize(m_inner.get(), GetClock(), RUN_LEVEL_PRODUCTION, 0);
    }
    bool OnCheck() override { return m_engine->Check(); }
    bool OnStart() override { return m_engine->Start(); }
    bool OnExecute() override
    {
        executeTime = GetEngineServices()->GetCurrentTime();
        return Nesting()->RunPass(2);
    }
    void OnStop() override { m_engine->Stop(); }
    void OnDone() override
    {
        m_engine->Deinitialize();
        m_engine.reset();
    }

private:
    CEngineEnvironment m_environment;
    counted<CPatchImpl> m_inner;
    counted<IEngine> m_engine;
};

struct Originator final : IPatchModelEvents::IParameterValueChangedCallback {};

class SetParameterCommand final : public ISetParamCommand {
public:
    SetParameterCommand(std::int32_t type, IParameterPinSignature* parameter, IDatatype* value)
        : m_type(type), m_parameter(parameter), m_value(value)
    {
    }
    void Destroy() override {}
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    std::int32_t GetCommandType() const override { return m_type; }
    IParameterPinSignature* GetParameterSignature() override { return m_parameter; }
    IDatatype* GetValue() override { return m_value; }

private:
    std::int32_t m_type;
    IParameterPinSignature* m_parameter;
    IDatatype* m_value;
};

class BareCommand final : public ICommand {
public:
    void Destroy() override {}
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    std::int32_t GetCommandType() const override { return COMMAND_SET_PARAMETER; }
};

class EngineImplTest : public ::testing::Test, protected PatchFixture {
protected:
    EngineImplTest()
    {
        services.AddConverter("kernel:int", "kernel:double");
        services.SetKernelProperty("clock_period", "250000");
        environment.kernel = Kernel();
        environment.services = &services;
        environment.converters = &converters;
        environment.setEngineRunning = [this](const IPatch*, bool running) { runningFlags.push_back(running); };
        environment.flushNotifications = [this](const IPatch*, TIME) { ++flushes; };
        engine.reset(CreateEngine(environment));
    }

    RelayBlock* Relay(const char* label)
    {
        const OBJECT_CREATIONCTX context = Context(&relayClass);
        RelayBlock* block = AddBlock<RelayBlock>(label, &context);
        services.labels[block] = label;
        return block;
    }
    void Link(IBlockOperations* from, const char* output, IBlockOperations* to, const char* input)
    {
        IPin* source = SignatureOf(*from).GetOutputs()->GetItem(output)->GetPin();
        auto& target = SignatureOf(*to);
        IPin* pin = target.GetInputs()->Contains(input) ? target.GetInputs()->GetItem(input)->GetPin()
                                                        : target.GetParameters()->GetItem(input)->GetPin();
        ASSERT_TRUE(patch->Link(source, pin));
    }
    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        for (const auto& [level, text] : services.logger.lines)
            if (level == MESSAGE_LEVEL_MESSAGE)
                lines.push_back(text);
        return lines;
    }
    std::vector<std::string> Messages(std::int32_t level) const
    {
        std::vector<std::string> texts;
        for (const auto& message : services.events.messages)
            if (message.level == level)
                texts.push_back(message.text);
        return texts;
    }
    CEngineRunner& Runner() { return dynamic_cast<CEngineImpl&>(*engine).PatchEngine().Runner(); }

    FakeBlockClass relayClass{"relay"};
    KernelConverters converters{services};
    CEngineEnvironment environment;
    std::vector<bool> runningFlags;
    std::atomic<int> flushes{0};
    counted<IEngine> engine;
};

TEST_F(EngineImplTest, AnEngineNeedsAKernel)
{
    EXPECT_EQ(ThrownText([] { CreateEngine(CEngineEnvironment{}); }), "Null pointer to kernel.\n");
}

TEST_F(EngineImplTest, PhasesAreLoggedAndTheOwnClockTicksOnTheKernelPeriod)
{
    Relay("a");
    ASSERT_TRUE(engine->Initialize(patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0));
    IClock* clock = Runner().GetClock();
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->GetPeriod(), 250000);
    EXPECT_EQ(clock->GetClockCallback(), &Runner());
    EXPECT_EQ(patch->GetEngine(), dynamic_cast<IPatchEngine*>(dynamic_cast<CEngineImpl*>(engine.get())));
    ASSERT_TRUE(engine->Check());
    ASSERT_TRUE(engine->Start());
    engine->Stop();
    engine->Deinitialize();
    EXPECT_EQ(patch->GetEngine(), nullptr);
    engine->Deinitialize();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "Initializing patch \"\" at runlevel 1\n",
                              "Checking patch \"\"\n",
                              "Starting patch \"\"\n",
                              "Stopping patch \"\"\n",
                              "Deinitializing patch \"\"\n",
                              "Deinitializing patch \"(unknown)\"\n",
                          }));
    EXPECT_EQ(runningFlags, (std::vector<bool>{true, false, false}));
    EXPECT_GE(flushes.load(), 3);
}

TEST_F(EngineImplTest, AGivenClockIsUsedUnchanged)
{
    Relay("a");
    const OBJECT_CREATIONCTX context = Context(nullptr);
    counted<IClock> clock(new CMultimediaClockImpl(&context));
    ASSERT_TRUE(engine->Initialize(patch.get(), clock.get(), RUN_LEVEL_PRODUCTION, 0));
    EXPECT_EQ(Runner().GetClock(), clock.get());
    EXPECT_EQ(clock->GetPeriod(), 0);
    EXPECT_EQ(clock->GetClockCallback(), nullptr);
    engine->Deinitialize();
}

TEST_F(EngineImplTest, AHostReachesTheRunsClockThroughTheEngine)
{
    Relay("a");
    auto* services = dynamic_cast<IEngineServices*>(engine.get());
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(services->GetClock(), nullptr);
    ASSERT_TRUE(engine->Initialize(patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0));
    EXPECT_EQ(services->GetClock(), Runner().GetClock());
    ASSERT_NE(services->GetClock(), nullptr);
    ASSERT_TRUE(engine->Check());
    ASSERT_TRUE(engine->Start());
    const TIME first = services->GetClock()->GetTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const TIME later = services->GetClock()->GetTime();
    EXPECT_GE(later - first, 200000);  // 20 ms in 100-ns ticks
    engine->Stop();
    EXPECT_EQ(services->GetClock()->GetTime(), 0);
    engine->Deinitialize();
    EXPECT_EQ(services->GetClock(), nullptr);
}

TEST_F(EngineImplTest, CheckAndStopBeforeInitializeFail)
{
    EXPECT_THROW(engine->Check(), std::exception);
    EXPECT_THROW(engine->Stop(), std::exception);
    // The worker thread survives the failures.
    Relay("a");
    EXPECT_TRUE(engine->Initialize(patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0));
    engine->Deinitialize();
}

TEST_F(EngineImplTest, ExcludedBlocksAreReportedAndListedUntilDeinitialize)
{
    FakeBlockClass adderClass{"adder"};
    FakeBlock* lonely = AddBlock<FakeBlock>("lonely", services, adderClass);  // input "a" is required
    services.labels[lonely] = "lonely 100%d";
    Relay("kept");
    ASSERT_TRUE(engine->Initialize(patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0));
    EXPECT_EQ(Messages(MESSAGE_LEVEL_DEBUG), (std::vector<std::string>{
                                                 "The following blocks are excluded from execution:\n",
                                                 "lonely 100%d (tests, adder)\n",
                                             }));
    EXPECT_EQ(services.events.messages.back().source, lonely);
    ASSERT_EQ(engine->GetBlocks()->GetCount(), 1);
    EXPECT_EQ(engine->GetBlocks()->GetAt(0), lonely);
    engine->Deinitialize();
    EXPECT_EQ(engine->GetBlocks()->GetCount(), 0);
}

TEST_F(EngineImplTest, APatchWithALoopFailsAndIsDeinitialized)
{
    FakeBlockClass adderClass{"adder"};
    FakeBlock* a = AddBlock<FakeBlock>("A", services, adderClass);
    FakeBlock* b = AddBlock<FakeBlock>("B", services, adderClass);
    Link(a, "out", b, "a");
    Link(b, "out", a, "a");
    EXPECT_FALSE(engine->Initialize(patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0));
    EXPECT_EQ(Messages(MESSAGE_LEVEL_ERROR), std::vector<std::string>{"Patch contains loops.\n"});
    EXPECT_EQ(services.events.messages.back().source, patch.get());
    EXPECT_EQ(LogLines().back(), "Deinitializing patch \"\"\n");
    EXPECT_EQ(runningFlags, (std::vector<bool>{true, false}));
    EXPECT_EQ(patch->GetEngine(), nullptr);
}

TEST_F(EngineImplTest, CheckReportsTheConvertersOfInputAndParameterLinks)
{
    RelayBlock* source = Relay("src");
    RelayBlock* sink = Relay("sink");
    Link(source, "out", sink, "real");
    Link(source, "out", sink, "gain");
    ASSERT_TRUE(engine->Initialize(patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0));
    services.events.messages.clear();
    ASSERT_TRUE(engine->Check());
    struct Line {
        IObject* source;
        std::string text;
    };
    const std::vector<Line> expected = {
        {nullptr, "\nThe following datatype converters are used in the patch:\n"},
        {source, "From block 'src' "},
        {sink, "to block 'sink':\n"},
        {sink, "\t(, ) []\n"},
        {sink, "\n"},
        {nullptr, "\nThe following datatype converters are used in the patch to connect output pins to parameter "
                  "pins:\n"},
        {source, "From block 'src' "},
        {source, "\n"},
        {nullptr, "\t(, ) []\n"},
        {nullptr, "\n"},
    };
    ASSERT_EQ(services.events.messages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(services.events.messages[i].source, expected[i].source) << i;
        EXPECT_EQ(services.events.messages[i].text, expected[i].text) << i;
        EXPECT_EQ(services.events.messages[i].level, MESSAGE_LEVEL_WARNING) << i;
    }
    engine->Deinitialize();
}

TEST_F(EngineImplTest, IsDownstreamFollowsTheOrderAndTheLinks)
{
    RelayBlock* r1 = Relay("r1");
    RelayBlock* r2 = Relay("r2");
    RelayBlock* r3 = Relay("r3");
    RelayBlock* alone = Relay("alone");
    Link(r1, "out", r2, "in");
    Link(r2, "out", r3, "in");
    ASSERT_TRUE(engine->Initialize(patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0));
    auto& impl = dynamic_cast<CEngineImpl&>(*engine);
    struct Case {
        IBlock* from;
        IBlock* to;
        bool downstream;
    };
    const Case cases[] = {
        {r1, r2, true}, {r1, r3, true}, {r2, r3, true}, {r3, r1, false}, {r2, r1, false},
        {r1, alone, false}, {alone, r1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(impl.IsDownstream(c.from, c.to), c.downstream) << services.labels[c.from] << " -> "
                                                                 << services.labels[c.to];
    engine->Deinitialize();
}

TEST_F(EngineImplTest, ParameterChangesAndCommandsApplyAtTheNextPass)
{
    RelayBlock* block = Relay("r");
    IParameterPinSignature* gain = SignatureOf(*block).GetParameters()->GetItem("gain");
    counted<IDatatype> first(services.CreateDatatype("kernel", "double"));
    counted<IDatatype> second(services.CreateDatatype("kernel", "double"));
    dynamic_cast<IDouble&>(*first).SetValue(2.5);
    dynamic_cast<IDouble&>(*second).SetValue(4.0);
    Originator originator;
    ASSERT_TRUE(engine->Initialize(patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0));
    ASSERT_TRUE(engine->Check());
    ASSERT_TRUE(engine->Start());
    engine->SetPaused(true);
    engine->SetBlockParameterValue(block, gain, first.get(), &originator);
    engine->Step();
    engine->Stop();  // after the stepped pass, in posting order
    EXPECT_EQ(ValueText(gain->GetDatatype()), "2.5");
    ASSERT_FALSE(services.events.parameterChanges.empty());
    EXPECT_EQ(services.events.parameterChanges.back().source, block);
    EXPECT_EQ(services.events.parameterChanges.back().originator, &originator);

    auto& target = dynamic_cast<ICommandTarget&>(*engine);
    SetParameterCommand set(COMMAND_SET_PARAMETER, gain, second.get());
    SetParameterCommand layout(COMMAND_BLOCK_LAYOUT_ACTION, gain, second.get());
    BareCommand bare;
    EXPECT_FALSE(target.ExecuteCommand(&layout));
    EXPECT_EQ(ThrownText([&] { target.ExecuteCommand(&bare); }), "Invalid type cast.\n");
    EXPECT_TRUE(target.ExecuteCommand(&set));
    ASSERT_TRUE(engine->Start());
    engine->Step();
    engine->Stop();
    EXPECT_EQ(ValueText(gain->GetDatatype()), "4");
    engine->Deinitialize();
}

TEST_F(EngineImplTest, ANestedEngineRunsOnePassPerExecutionOnItsCallersThread)
{
    // The inner patch: a block run on request and one that asks for the
    // patch-start event, which only the outer patch raises.
    counted<CPatchImpl> inner(new CPatchImpl(&services, Kernel()));
    const OBJECT_CREATIONCTX requestedContext = Context(&relayClass);
    counted<RelayBlock> requested(new RelayBlock(&requestedContext));
    requested->InitInstance(nullptr, nullptr, nullptr);
    inner->AddBlock(requested.get(), "requested");
    InfoOf(*requested).SetOnRequestActivation(true);
    const OBJECT_CREATIONCTX starterContext = Context(&relayClass);
    counted<RelayBlock> starter(new RelayBlock(&starterContext));
    starter->InitInstance(nullptr, nullptr, nullptr);
    inner->AddBlock(starter.get(), "starter");
    InfoOf(*starter).SetEventBasedActivation(true);
    InfoOf(*starter).EventInfo().AddKernelEvent("kernel", "patch-start");

    FakeBlockClass hostClass{"host"};
    const OBJECT_CREATIONCTX hostContext = Context(&hostClass);
    HostBlock* host = AddBlock<HostBlock>("host", &hostContext, environment);
    host->SetPatch(inner.get());
    InfoOf(*host).SetOnRequestActivation(true);

    ASSERT_TRUE(engine->Initialize(patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0));
    ASSERT_TRUE(engine->Check());
    ASSERT_TRUE(engine->Start());
    EXPECT_EQ(starter->executions, 0);
    EXPECT_EQ(host->Nesting()->GetParentEngine(), InfoOf(*host).GetEngine());

    // The inner request reaches the host's own request, whose pass runs the
    // inner patch once, at the outer pass's time, on the outer worker thread.
    engine->SetPaused(true);
    InfoOf(*requested).GetOnRequestActivationInfo()->GetActivationRequest()->RequestActivation();
    engine->SetPaused(false);
    // A stop requested before the pass begins would keep it from executing.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (requested->executions == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    engine->Stop();
    EXPECT_EQ(requested->executions, 1);
    EXPECT_EQ(requested->thread, host->initThread);
    EXPECT_EQ(requested->passTime, host->executeTime);
    EXPECT_NE(host->initThread, std::this_thread::get_id());
    EXPECT_EQ(starter->executions, 0);
    engine->Deinitialize();
    EXPECT_EQ(host->Engine(), nullptr);
    EXPECT_EQ(InfoOf(*requested).GetSubpatchOwner(), nullptr);
}

TEST_F(EngineImplTest, ANestedEngineReportsDueTimeBasedBlocksAndActivationChanges)
{
    RelayBlock* timed = Relay("timed");
    InfoOf(*timed).SetTimeBasedActivation(true);
    InfoOf(*timed).TimeInfo().SetPeriodic(true, 100, 0);
    auto* nesting = dynamic_cast<IEngineNesting*>(engine.get());
    ASSERT_TRUE(engine->Initialize(patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0));
    const std::size_t changes = nesting->GetActivationChangeCount();
    EXPECT_TRUE(nesting->AnyExecutableActivatedBy(5, 1000000));
    EXPECT_FALSE(nesting->AnyExecutableActivatedBy(4, 1000000));
    InfoOf(*timed).SetTimeBasedActivation(false);
    EXPECT_EQ(nesting->GetActivationChangeCount(), changes + 1);
    EXPECT_FALSE(nesting->AnyExecutableActivatedBy(5, 1000000));
    engine->Deinitialize();
}

TEST_F(EngineImplTest, DestroyingARunningEngineStopsAndDeinitializesItsPatch)
{
    services.SetKernelProperty("clock_period", "10000");  // 1 ms
    RelayBlock* block = Relay("ticking");
    InfoOf(*block).SetEventBasedActivation(true);
    InfoOf(*block).EventInfo().AddKernelEvent("kernel", "clock-tick");
    ASSERT_TRUE(engine->Initialize(patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0));
    ASSERT_TRUE(engine->Check());
    ASSERT_TRUE(engine->Start());
    while (block->executions < 3)
        std::this_thread::yield();
    engine.reset();
    EXPECT_EQ(patch->GetEngine(), nullptr);
    EXPECT_FALSE(InfoOf(*block).IsAttached());
    EXPECT_EQ(LogLines().back(), "Deinitializing patch \"\"\n");
}

}  // namespace engine_impl_test
}  // namespace Qev::testing
