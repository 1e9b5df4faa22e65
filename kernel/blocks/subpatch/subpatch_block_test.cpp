#include "kernel/blocks/subpatch/subpatch_block.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "kernel/blocks/subpatch/for_loop.h"
#include "kernel/blocks/subpatch/subpatch_input_pin.h"
#include "kernel/blocks/subpatch/subpatch_output_pin.h"
#include "kernel/blocks/subpatch/subpatch_parameter_pin.h"
#include "kernel/blocks/subpatch/testing/subpatch_fixture.h"
#include "kernel/datatypes/scalar_datatypes.h"
#include "kernel/engine/testing/kernel_converter_chains.h"
#include "kernel/patch/opened_names.h"
#include "qev/IDatatypeLayouts.h"

namespace Qev::testing {
namespace subpatch_block_test {

IBlockOperations* OperationsOf(IBlock* block) { return dynamic_cast<IBlockOperations*>(block); }

CPatchImpl* InnerOf(CSubpatchBlockBaseImpl* subpatch) { return dynamic_cast<CPatchImpl*>(subpatch->GetPatch()); }

constexpr TIME kSecond = 10'000'000;

class SubpatchTest : public ::testing::Test, protected SubpatchFixture {
protected:
    // A subpatch in `patch` around [input pin "x" -> scalar_arith_op_int(+1) ->
    // output pin "y"].
    // With `exportGain`, a parameter pin block "gain" exports the scalar.
    CSubpatchBlockImpl* AddIncrementSubpatch(CPatchImpl* patch, const std::string& label, bool inplace = true,
                                             bool exportGain = false)
    {
        CPatchImpl* inner = NewPatch();
        auto* in = AddAs<CSubpatchInputPinBlockImpl>(inner, "subpatch_input_pin", "in");
        IBlockOperations* op = Add(inner, "scalar_arith_op_int", "op");
        auto* out = AddAs<CSubpatchOutputPinBlockImpl>(inner, "subpatch_output_pin", "out");
        EXPECT_TRUE(SetParameter(inner, op, "scalar_value", "1"));
        for (IBlockOperations* pin : {static_cast<IBlockOperations*>(in), static_cast<IBlockOperations*>(out)})
            EXPECT_TRUE(SetParameter(inner, pin, "is_inplace", inplace ? "1" : "0"));
        Link(inner, in, "output", op, "input");
        Link(inner, op, "output", out, "input");
        if (exportGain)
            Link(inner, Add(inner, "subpatch_parameter_pin", "gain"), "output", op, "scalar_value");
        in->SetID("x");
        out->SetID("y");
        auto* subpatch = AddAs<CSubpatchBlockImpl>(patch, "subpatch", label);
        subpatch->SetPatch(inner);
        return subpatch;
    }

    // int_generator(5) -> the block's input; its output -> a probe.
    CProbeBlock* FeedAndProbe(CPatchImpl* outer, IBlockOperations* block, const char* input, const char* output)
    {
        IBlockOperations* generator = Add(outer, "int_generator", "gen");
        EXPECT_TRUE(SetParameter(outer, generator, "value", "5"));
        auto* probe = AddAs<CProbeBlock>(outer, "probe", "probe");
        Link(outer, generator, "output", block, input);
        Link(outer, block, output, probe, "input");
        return probe;
    }

    // The block's output leaves `inner` through the subpatch output pin of the
    // id, and reaches a probe in `outer`.
    CProbeBlock* ProbeInnerOutput(CPatchImpl* outer, CPatchImpl* inner, IBlockOperations* block, const char* output,
                                  const char* pinID)
    {
        auto* out = AddAs<CSubpatchOutputPinBlockImpl>(inner, "subpatch_output_pin", "out");
        Link(inner, block, output, out, "input");
        out->SetID(pinID);
        auto* subpatch = AddAs<CSubpatchBlockImpl>(outer, "subpatch", "sub");
        subpatch->SetPatch(inner);
        auto* probe = AddAs<CProbeBlock>(outer, "probe", "probe");
        Link(outer, subpatch, pinID, probe, "input");
        return probe;
    }

    // The inner patch of a for loop, with its bounds.
    CPatchImpl* NewLoopPatch(int begin, int end, int step)
    {
        CPatchImpl* inner = NewPatch();
        AddIntParameterPin(inner, "kernel::index_begin", begin);
        AddIntParameterPin(inner, "kernel::index_end", end);
        AddIntParameterPin(inner, "kernel::index_step", step);
        return inner;
    }
    // A loop over the inner patch between the generator and a probe.
    CProbeBlock* AddLoop(CPatchImpl* outer, CPatchImpl* inner, const char* input, const char* output)
    {
        IBlockOperations* generator = Add(outer, "int_generator", "gen");
        auto* loop = AddAs<CForLoopBlockImpl>(outer, "for_loop", "loop");
        loop->SetPatch(inner);
        auto* probe = AddAs<CProbeBlock>(outer, "probe", "probe");
        Link(outer, generator, "output", loop, input);
        Link(outer, loop, output, probe, "input");
        return probe;
    }

    // Whether the views were told that the block's parameter has the value.
    bool ToldTheViews(IBlockOperations* block, const char* id, const char* value) const
    {
        for (const auto& change : services.events.parameterChanges)
            if (change.source == static_cast<IObject*>(block) && change.parameterID == id && change.value == value)
                return true;
        return false;
    }

    CSubpatchParameterPinBlockImpl* AddIntParameterPin(CPatchImpl* patch, const char* label, int value)
    {
        auto* pin = AddAs<CSubpatchParameterPinBlockImpl>(patch, "subpatch_parameter_pin", label);
        counted<IInt> datatype(dynamic_cast<IInt*>(services.CreateDatatype("kernel", "int")));
        datatype->SetValue(value);
        CSubpatchParameterPinBlockImpl::Settings settings;
        settings.name = label;
        pin->Configure(datatype.get(), settings);
        return pin;
    }
};

class SubpatchDataFlowTest : public SubpatchTest, public ::testing::WithParamInterface<bool> {};

// By swap (in place) or by copy, the value crosses both boundaries.
TEST_P(SubpatchDataFlowTest, AValueCrossesASubpatchAndComesOutIncremented)
{
    CPatchImpl* outer = NewPatch();
    CProbeBlock* probe = FeedAndProbe(outer, AddIncrementSubpatch(outer, "sub", GetParam()), "x", "y");

    ASSERT_TRUE(StartPatch(outer)) << ::testing::PrintToString(Messages(3));
    EXPECT_EQ(probe->Values(), std::vector<std::string>{"6"});
    // Nothing new arrives: the subpatch is not activated again.
    Pass(5);
    EXPECT_EQ(probe->Values().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(InPlaceOrCopied, SubpatchDataFlowTest, ::testing::Bool());

TEST_F(SubpatchTest, SubpatchesNestTwoLevelsDeep)
{
    CPatchImpl* middle = NewPatch();
    auto* in = AddAs<CSubpatchInputPinBlockImpl>(middle, "subpatch_input_pin", "in");
    CSubpatchBlockImpl* innermost = AddIncrementSubpatch(middle, "inner");
    auto* out = AddAs<CSubpatchOutputPinBlockImpl>(middle, "subpatch_output_pin", "out");
    Link(middle, in, "output", innermost, "x");
    Link(middle, innermost, "y", out, "input");
    in->SetID("a");
    out->SetID("b");
    CPatchImpl* outer = NewPatch();
    auto* subpatch = AddAs<CSubpatchBlockImpl>(outer, "subpatch", "sub");
    subpatch->SetPatch(middle);
    CProbeBlock* probe = FeedAndProbe(outer, subpatch, "a", "b");

    ASSERT_TRUE(StartPatch(outer)) << ::testing::PrintToString(Messages(3));
    EXPECT_EQ(probe->Values(), std::vector<std::string>{"6"});
}

TEST_F(SubpatchTest, ForLoopWithFeedbackSumsItsIndices)
{
    CPatchImpl* inner = NewLoopPatch(0, 5, 1);
    auto* accumulator = AddAs<CSubpatchInputPinBlockImpl>(inner, "subpatch_input_pin", "acc");
    IBlockOperations* index = Add(inner, "for_loop_index", "index");
    IBlockOperations* sum = Add(inner, "arith_op", "add");
    auto* result = AddAs<CSubpatchOutputPinBlockImpl>(inner, "subpatch_output_pin", "sum");
    Link(inner, accumulator, "output", sum, "input_1");
    Link(inner, index, "output", sum, "input_2");
    Link(inner, sum, "output", result, "input");
    accumulator->SetID("start");
    result->SetID("total");
    ASSERT_TRUE(SetParameter(inner, accumulator, "feedback_pin", "1"));
    ASSERT_EQ(accumulator->GetFeedbackSource(), result);

    CPatchImpl* outer = NewPatch();
    CProbeBlock* probe = AddLoop(outer, inner, "start", "total");
    auto* loop = outer->GetBlock("loop");
    for (const char* id : {"pin::kernel::index_begin", "pin::kernel::index_end", "pin::kernel::index_step"})
        EXPECT_TRUE(dynamic_cast<IBlockSignatureOperations*>(OperationsOf(loop)->GetSignature())
                        ->GetParameters()
                        ->Contains(id))
            << id;
    EXPECT_EQ(ParameterText(OperationsOf(loop), "pin::kernel::index_end"), "5");

    ASSERT_TRUE(StartPatch(outer)) << ::testing::PrintToString(Messages(3));
    EXPECT_EQ(probe->Values(), std::vector<std::string>{"10"});
}

TEST_F(SubpatchTest, ActivationPinFiresOncePerLoopActivationNotPerIteration)
{
    CPatchImpl* inner = NewLoopPatch(0, 3, 1);
    auto* in = AddAs<CSubpatchInputPinBlockImpl>(inner, "subpatch_input_pin", "in");
    auto* unused = AddAs<CSubpatchOutputPinBlockImpl>(inner, "subpatch_output_pin", "unused");
    IBlockOperations* activation = Add(inner, "subpatch_activation_pin", "activation");
    auto* out = AddAs<CSubpatchOutputPinBlockImpl>(inner, "subpatch_output_pin", "out");
    Link(inner, in, "output", unused, "input");
    Link(inner, activation, "output", out, "input");
    in->SetID("x");
    out->SetID("fired");
    unused->SetID("unused");
    CPatchImpl* outer = NewPatch();
    CProbeBlock* probe = AddLoop(outer, inner, "x", "fired");

    ASSERT_TRUE(StartPatch(outer)) << ::testing::PrintToString(Messages(3));
    EXPECT_EQ(probe->Values().size(), 1u);
}

// Nothing inside activates the subpatch but an activation pin: the subpatch
// does not run on the outer passes, so its activation pin does not fire.
TEST_F(SubpatchTest, ASubpatchThatNothingActivatesDoesNotRunOnEveryPass)
{
    CPatchImpl* inner = NewPatch();
    CPatchImpl* outer = NewPatch();
    CProbeBlock* probe = ProbeInnerOutput(outer, inner, Add(inner, "subpatch_activation_pin", "activation"),
                                          "output", "fired");
    ASSERT_TRUE(StartPatch(outer)) << ::testing::PrintToString(Messages(3));
    for (const std::int32_t kind : {4, 5, 2, 4})
        Pass(kind);
    EXPECT_TRUE(probe->Values().empty());
}

// A for loop whose inner generator emits at patch start runs its iterations
// then, and not again on every later outer pass (its on-request generator
// asks for nothing more).
TEST_F(SubpatchTest, AForLoopWithoutAnActivatingInputDoesNotRerunEveryPass)
{
    CPatchImpl* inner = NewLoopPatch(0, 3, 1);
    auto* iterations = AddAs<CProbeBlock>(inner, "probe", "iterations");
    Link(inner, Add(inner, "for_loop_index", "index"), "output", iterations, "input");
    IBlockOperations* generator = Add(inner, "int_generator", "gen");
    auto* out = AddAs<CSubpatchOutputPinBlockImpl>(inner, "subpatch_output_pin", "out");
    Link(inner, generator, "output", out, "input");
    out->SetID("value");
    CPatchImpl* outer = NewPatch();
    auto* loop = AddAs<CForLoopBlockImpl>(outer, "for_loop", "loop");
    loop->SetPatch(inner);
    ASSERT_TRUE(StartPatch(outer)) << ::testing::PrintToString(Messages(3));
    EXPECT_EQ(iterations->Values(), (std::vector<std::string>{"0", "1", "2"}));
    for (const std::int32_t kind : {4, 5, 2, 4})
        Pass(kind);
    EXPECT_EQ(iterations->Values().size(), 3u);
}

// Begin equal to end: no iteration runs, but the changes queued for inner
// blocks are applied, and the execution succeeds.
TEST_F(SubpatchTest, AnEmptyRangeRunsNoIterationAndAppliesQueuedChanges)
{
    CPatchImpl* inner = NewLoopPatch(2, 2, 1);
    auto* in = AddAs<CSubpatchInputPinBlockImpl>(inner, "subpatch_input_pin", "in");
    IBlockOperations* op = Add(inner, "scalar_arith_op_int", "op");
    auto* out = AddAs<CSubpatchOutputPinBlockImpl>(inner, "subpatch_output_pin", "out");
    Link(inner, in, "output", op, "input");
    Link(inner, op, "output", out, "input");
    in->SetID("x");
    out->SetID("y");
    auto* iterations = AddAs<CProbeBlock>(inner, "probe", "iterations");
    Link(inner, Add(inner, "for_loop_index", "index"), "output", iterations, "input");
    CPatchImpl* outer = NewPatch();
    AddLoop(outer, inner, "x", "y");
    auto* loop = dynamic_cast<CForLoopBlockImpl*>(outer->GetBlock("loop"));
    ASSERT_TRUE(StartPatch(outer)) << ::testing::PrintToString(Messages(3));
    ASSERT_TRUE(SetParameter(inner, op, "scalar_value", "7"));
    EXPECT_EQ(ParameterText(op, "scalar_value"), "0");
    EXPECT_TRUE(loop->Execute());
    EXPECT_EQ(ParameterText(op, "scalar_value"), "7");
    EXPECT_TRUE(iterations->Values().empty());
}

TEST_F(SubpatchTest, ForLoopSkipsSettingsThatWouldNeverEnd)
{
    CPatchImpl* outer = NewPatch();
    CPatchImpl* inner = NewLoopPatch(5, 2, 1);
    auto* loop = AddAs<CForLoopBlockImpl>(outer, "for_loop", "loop");
    loop->SetPatch(inner);
    ASSERT_TRUE(StartPatch(outer));
    EXPECT_FALSE(loop->Execute());
    EXPECT_FALSE(loop->Execute());
    const std::string warning = "The current settings would cause an infinite loop. The loop will be skipped!";
    std::size_t posted = 0;
    for (const std::string& text : Messages(3))
        posted += text == warning;
    EXPECT_EQ(posted, 1u);
}

// A loop of two billion iterations runs inside the start of the patch; a stop
// from another thread ends it after the iteration in progress.
TEST_F(SubpatchTest, StopEndsALongLoopBetweenIterations)
{
    CPatchImpl* inner = NewLoopPatch(0, std::numeric_limits<std::int32_t>::max(), 1);
    auto* in = AddAs<CSubpatchInputPinBlockImpl>(inner, "subpatch_input_pin", "in");
    auto* out = AddAs<CSubpatchOutputPinBlockImpl>(inner, "subpatch_output_pin", "out");
    Link(inner, in, "output", out, "input");
    in->SetID("x");
    out->SetID("y");
    auto* iterations = AddAs<CProbeBlock>(inner, "probe", "iterations");
    Link(inner, Add(inner, "for_loop_index", "index"), "output", iterations, "input");
    CPatchImpl* outer = NewPatch();
    CProbeBlock* probe = AddLoop(outer, inner, "x", "y");

    bool started = false;
    std::thread start([&] { started = StartPatch(outer); });
    ASSERT_TRUE(iterations->WaitRecords(3)) << ::testing::PrintToString(Messages(3));
    Engine()->Stop();
    start.join();
    EXPECT_TRUE(started);
    EXPECT_LT(iterations->Records().size(), 100'000'000u);
    EXPECT_TRUE(probe->Values().empty());  // the loop did not complete
}

TEST_F(SubpatchTest, WithoutDrawingBlocksTheSubpatchDrawsItself)
{
    CPatchImpl* outer = NewPatch();
    CPatchImpl* inner = NewPatch();
    Add(inner, "int_generator", "gen");
    inner->AddPropertySet("subpatch");
    inner->SetPropertyString("subpatch", "owner_drawn_block", "gen");
    auto* subpatch = AddAs<CSubpatchBlockImpl>(outer, "subpatch", "sub");
    subpatch->SetPatch(inner);
    EXPECT_FALSE(subpatch->IsOwnerDrawn());
    EXPECT_EQ(ParameterText(subpatch, CSubpatchBlockBaseImpl::kOwnerDrawnParameterID), "0");
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(subpatch->GetLayout());
    auto* combo = dynamic_cast<IComboDatatypeLayout*>(
        layout->GetParameterLayout(CSubpatchBlockBaseImpl::kOwnerDrawnParameterID));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetItemCount(), 1);
    EXPECT_STREQ(combo->GetItem(0), "***");
    // The saved label names no block that can draw: the choice is cleared.
    char label[16] = "x";
    inner->GetPropertyString("subpatch", "owner_drawn_block", label, sizeof label);
    EXPECT_STREQ(label, "");
}

// A removed drawing block is never used again: the subpatch draws itself.
TEST_F(SubpatchTest, AnInnerDisplayBlockDrawsTheSubpatchUntilItIsRemoved)
{
    CPatchImpl* outer = NewPatch();
    CPatchImpl* inner = NewPatch();
    FakeBlockClass displayClass("display");
    counted<FakeBlock> display(new FakeBlock(services, displayClass, true));
    display->InitInstance(nullptr, nullptr, nullptr);
    inner->AddBlock(display.get(), "display");
    Add(inner, "int_generator", "gen");
    auto* subpatch = AddAs<CSubpatchBlockImpl>(outer, "subpatch", "sub");
    subpatch->SetPatch(inner);
    const char* id = CSubpatchBlockBaseImpl::kOwnerDrawnParameterID;
    EXPECT_FALSE(subpatch->IsOwnerDrawn());

    ASSERT_TRUE(SetParameter(outer, subpatch, id, "1"));
    EXPECT_TRUE(subpatch->IsOwnerDrawn());
    EXPECT_EQ(subpatch->GetOwnerDrawnBlockLabel(), "display");
    char label[32] = {};
    inner->GetPropertyString("subpatch", "owner_drawn_block", label, sizeof label);
    EXPECT_STREQ(label, "display");

    // The saved choice is selected again in a subpatch given the same patch.
    auto* reloaded = AddAs<CSubpatchBlockImpl>(outer, "subpatch", "again");
    inner->SetSubpatchBlock(nullptr);
    reloaded->SetPatch(inner);
    EXPECT_EQ(ParameterText(reloaded, id), "1");
    EXPECT_TRUE(reloaded->IsOwnerDrawn());

    inner->RemoveBlock(display.get());
    EXPECT_FALSE(reloaded->IsOwnerDrawn());
    EXPECT_FALSE(subpatch->IsOwnerDrawn());
    reloaded->RebuildSignature();
    EXPECT_EQ(ParameterText(reloaded, id), "0");
    inner->GetPropertyString("subpatch", "owner_drawn_block", label, sizeof label);
    EXPECT_STREQ(label, "");
}

// The inner patch has no patch-start pass of its own: an inner generator emits
// once, in the outer patch-start pass, as it does at top level.
TEST_F(SubpatchTest, InnerGeneratorEmitsOnceAtPatchStart)
{
    CPatchImpl* outer = NewPatch();
    CPatchImpl* inner = NewPatch();
    IBlockOperations* generator = Add(inner, "int_generator", "gen");
    ASSERT_TRUE(SetParameter(inner, generator, "value", "5"));
    CProbeBlock* probe = ProbeInnerOutput(outer, inner, generator, "output", "value");

    ASSERT_TRUE(StartPatch(outer)) << ::testing::PrintToString(Messages(3));
    Pass(4);
    Pass(5);
    EXPECT_EQ(probe->Values(), std::vector<std::string>{"5"});
}

TEST_F(SubpatchTest, BangGeneratorSwitchedToPeriodicWhileRunningFires)
{
    CPatchImpl* outer = NewPatch();
    CPatchImpl* inner = NewPatch();
    IBlockOperations* bang = Add(inner, "bang_generator", "bang");
    CProbeBlock* probe = ProbeInnerOutput(outer, inner, bang, "bang", "bang");

    ASSERT_TRUE(StartPatch(outer)) << ::testing::PrintToString(Messages(3));
    EXPECT_TRUE(probe->Values().empty());
    ASSERT_TRUE(SetParameter(inner, bang, "periodic", "1"));
    // The change reaches the inner block with the next pass; from then on the
    // bang fires once per period (1 s).
    Pass(4);
    const std::size_t fired = probe->Values().size();
    EXPECT_LE(fired, 1u);
    clock.now = 3 * kSecond / 2;
    Pass(4);
    EXPECT_EQ(probe->Values().size(), fired + 1);
    Pass(4);
    EXPECT_EQ(probe->Values().size(), fired + 1);
    clock.now = 5 * kSecond / 2;
    Pass(4);
    EXPECT_EQ(probe->Values().size(), fired + 2);
}

// An inner block that listens to clock ticks runs on the outer tick passes
// only, although the subpatch (holding an on-request block) is offered every
// pass, as the same block does at top level.
TEST_F(SubpatchTest, InnerClockTickListenerRunsOnTickPassesOnly)
{
    CPatchImpl* outer = NewPatch();
    CPatchImpl* inner = NewPatch();
    IBlockOperations* generator = Add(inner, "int_generator", "gen");
    ASSERT_TRUE(SetParameter(inner, generator, "value", "5"));
    ASSERT_TRUE(SetParameter(inner, generator, "continuous_output", "1"));
    Add(inner, "bang_generator", "bang");
    CProbeBlock* probe = ProbeInnerOutput(outer, inner, generator, "output", "value");

    // Start runs a patch-start and an alarm pass: no tick yet.
    ASSERT_TRUE(StartPatch(outer)) << ::testing::PrintToString(Messages(3));
    EXPECT_TRUE(probe->Values().empty());
    const struct {
        std::int32_t kind;
        std::size_t values;  // recorded by the probe after the pass
    } passes[] = {{2, 0}, {5, 0}, {4, 1}, {2, 1}, {5, 1}, {4, 2}};
    // Each pass at a time of its own, so that every value is a new one.
    for (const auto& pass : passes) {
        clock.now += kSecond;
        Pass(pass.kind);
        EXPECT_EQ(probe->Values().size(), pass.values) << "after a pass of kind " << pass.kind;
    }
}

TEST_F(SubpatchTest, ExportedParameterIsMirroredBothWaysAndARefusalReverts)
{
    CPatchImpl* outer = NewPatch();
    CPatchImpl* inner = NewPatch();
    auto* gain = AddAs<CSubpatchParameterPinBlockImpl>(inner, "subpatch_parameter_pin", "gain");
    IBlockOperations* op = Add(inner, "scalar_arith_op_int", "op");
    Link(inner, gain, "output", op, "scalar_value");
    ASSERT_NE(gain->GetParameterPin(), nullptr);
    auto* subpatch = AddAs<CSubpatchBlockImpl>(outer, "subpatch", "sub");
    subpatch->SetPatch(inner);

    // Outer to inner, and on to the linked parameter.
    ASSERT_TRUE(SetParameter(outer, subpatch, "gain", "3"));
    EXPECT_EQ(ParameterText(gain, "parameter"), "3");
    EXPECT_EQ(ParameterText(op, "scalar_value"), "3");
    // Inner to outer.
    ASSERT_TRUE(SetParameter(inner, gain, "parameter", "7"));
    EXPECT_EQ(ParameterText(subpatch, "gain"), "7");
    EXPECT_EQ(ParameterText(op, "scalar_value"), "7");
    // The inner parameter refuses: the outer one shows the kept value again.
    gain->GetParameterPin()->SetDesignTime(false);
    services.events.parameterChanges.clear();
    SetParameter(outer, subpatch, "gain", "9");
    EXPECT_EQ(ParameterText(subpatch, "gain"), "7");
    EXPECT_EQ(ParameterText(gain, "parameter"), "7");
    EXPECT_TRUE(ToldTheViews(subpatch, "gain", "7"));
}

// While the patch runs, a change of the exported parameter is queued for the
// subpatch block and reaches the inner block with the next pass.
TEST_F(SubpatchTest, ExportedParameterChangedWhileRunningReachesTheInnerBlock)
{
    CPatchImpl* outer = NewPatch();
    CSubpatchBlockImpl* subpatch = AddIncrementSubpatch(outer, "sub", true, true);
    CProbeBlock* probe = FeedAndProbe(outer, subpatch, "x", "y");
    CPatchImpl* inner = InnerOf(subpatch);
    IBlockOperations* op = OperationsOf(inner->GetBlock("op"));
    IBlockOperations* gain = OperationsOf(inner->GetBlock("gain"));

    ASSERT_TRUE(StartPatch(outer)) << ::testing::PrintToString(Messages(3));
    ASSERT_EQ(probe->Values(), std::vector<std::string>{"6"});
    ASSERT_TRUE(SetParameter(outer, subpatch, "gain", "3"));
    EXPECT_EQ(ParameterText(op, "scalar_value"), "1");
    Pass(5);
    EXPECT_EQ(ParameterText(gain, "parameter"), "3");
    EXPECT_EQ(ParameterText(op, "scalar_value"), "3");
}

// While the patch runs, the inner parameter may refuse a change that the
// outer one took: once the queued change was applied (or not), the outer
// parameter shows the inner value again.
TEST_F(SubpatchTest, ARefusedChangeWhileRunningIsRevertedToo)
{
    CPatchImpl* outer = NewPatch();
    CSubpatchBlockImpl* subpatch = AddIncrementSubpatch(outer, "sub", true, true);
    FeedAndProbe(outer, subpatch, "x", "y");
    auto* gain = dynamic_cast<CSubpatchParameterPinBlockImpl*>(InnerOf(subpatch)->GetBlock("gain"));
    ASSERT_TRUE(StartPatch(outer)) << ::testing::PrintToString(Messages(3));
    gain->GetParameterPin()->SetRunTime(false);
    services.events.parameterChanges.clear();
    ASSERT_TRUE(SetParameter(outer, subpatch, "gain", "9"));
    Pass(5);
    EXPECT_EQ(ParameterText(gain, "parameter"), "1");
    EXPECT_EQ(ParameterText(subpatch, "gain"), "1");
    EXPECT_TRUE(ToldTheViews(subpatch, "gain", "1"));
}

// A parameter pin block of one class linked to a parameter of another: the
// value reaches it through the converter chain, at design time and, through
// the chain prepared at Init, while the patch runs. A pair without a chain
// makes the design-time propagation report it and Init fail.
TEST_F(SubpatchTest, AParameterPinConvertsItsValueForALinkedParameterOfAnotherClass)
{
    KernelConverters chains(services);
    services.converterChains = &chains;
    services.AddConverter("kernel:int", "kernel:double");
    CPatchImpl* inner = NewPatch();
    auto* in = AddAs<CSubpatchInputPinBlockImpl>(inner, "subpatch_input_pin", "in");
    IBlockOperations* op = Add(inner, "scalar_arith_op_double", "op");
    auto* out = AddAs<CSubpatchOutputPinBlockImpl>(inner, "subpatch_output_pin", "out");
    Link(inner, in, "output", op, "input");
    Link(inner, op, "output", out, "input");
    in->SetID("x");
    out->SetID("y");
    CSubpatchParameterPinBlockImpl* gain = AddIntParameterPin(inner, "gain", 1);
    Link(inner, gain, "output", op, "scalar_value");
    ASSERT_TRUE(SetParameter(inner, gain, "parameter", "4"));
    EXPECT_EQ(ParameterText(op, "scalar_value"), "4");

    CPatchImpl* outer = NewPatch();
    auto* subpatch = AddAs<CSubpatchBlockImpl>(outer, "subpatch", "sub");
    subpatch->SetPatch(inner);
    FeedAndProbe(outer, subpatch, "x", "y");
    ASSERT_TRUE(StartPatch(outer)) << ::testing::PrintToString(Messages(3));
    ASSERT_TRUE(SetParameter(inner, gain, "parameter", "6"));
    Pass(5);
    Pass(5);
    EXPECT_EQ(ParameterText(op, "scalar_value"), "6");
    StopPatch();

    services.converterChains = nullptr;
    services.events.messages.clear();
    ASSERT_TRUE(SetParameter(inner, gain, "parameter", "8"));
    EXPECT_EQ(ParameterText(op, "scalar_value"), "6");
    ASSERT_FALSE(Messages(3).empty());
    EXPECT_EQ(Messages(3).front(), "Failed to propagate parameter value. A conversion is needed, but the proper "
                                   "converters could not be created: Failed to allocate converters\n");
    services.events.messages.clear();
    EXPECT_FALSE(StartPatch(outer));
    std::size_t reported = 0;
    for (const std::string& text : Messages(3))
        reported += text == "A converter for an output link was not found";
    EXPECT_EQ(reported, 1u);
}

// While the patch runs, a linked parameter that is not run-time keeps its
// value; at design time it gets it.
TEST_F(SubpatchTest, APropagationWhileRunningSkipsParametersThatAreNotRunTime)
{
    CPatchImpl* outer = NewPatch();
    CSubpatchBlockImpl* subpatch = AddIncrementSubpatch(outer, "sub", true, true);
    FeedAndProbe(outer, subpatch, "x", "y");
    CPatchImpl* inner = InnerOf(subpatch);
    IBlockOperations* op = OperationsOf(inner->GetBlock("op"));
    auto* gain = dynamic_cast<CSubpatchParameterPinBlockImpl*>(inner->GetBlock("gain"));
    IParameterPinSignature* scalar =
        dynamic_cast<IBlockSignatureOperations*>(op->GetSignature())->GetParameters()->GetItem("scalar_value");
    scalar->SetRunTime(false);
    ASSERT_TRUE(SetParameter(inner, gain, "parameter", "2"));
    EXPECT_EQ(ParameterText(op, "scalar_value"), "2");
    ASSERT_TRUE(StartPatch(outer)) << ::testing::PrintToString(Messages(3));
    ASSERT_TRUE(SetParameter(inner, gain, "parameter", "5"));
    Pass(5);
    Pass(5);
    EXPECT_EQ(ParameterText(gain, "parameter"), "5");
    EXPECT_EQ(ParameterText(op, "scalar_value"), "2");
}

// Before the engine initialises a patch, a parameter pin block of a datatype
// from another catalog hands its value to the parameters it is linked to (a
// stored value reaches them so); kernel datatypes wait for the blocks' Init.
TEST_F(SubpatchTest, TheEnginePropagatesParameterPinsBeforeInit)
{
    services.RegisterDatatype<CIntImpl>("test_catalog", "number");
    CPatchImpl* patch = NewPatch();
    auto* source = AddAs<CSubpatchParameterPinBlockImpl>(patch, "subpatch_parameter_pin", "source");
    auto* target = AddAs<CSubpatchParameterPinBlockImpl>(patch, "subpatch_parameter_pin", "target");
    auto* kernelSource = AddIntParameterPin(patch, "kernel_source", 1);
    auto* kernelTarget = AddIntParameterPin(patch, "kernel_target", 1);
    counted<IDatatype> number(services.CreateDatatype("test_catalog", "number"));
    dynamic_cast<IInt*>(number.get())->SetValue(1);
    CSubpatchParameterPinBlockImpl::Settings settings;
    settings.name = "number";
    for (CSubpatchParameterPinBlockImpl* pin : {source, target})
        pin->Configure(number.get(), settings);
    Link(patch, source, "output", target, "parameter");
    Link(patch, kernelSource, "output", kernelTarget, "parameter");
    // Stored values, as a loaded patch holds them: not propagated yet.
    dynamic_cast<IInt*>(source->GetParameterDatatype())->SetValue(7);
    dynamic_cast<IInt*>(kernelSource->GetParameterDatatype())->SetValue(7);
    ASSERT_TRUE(StartPatch(patch)) << ::testing::PrintToString(Messages(3));
    EXPECT_EQ(ParameterText(target, "parameter"), "7");
    EXPECT_EQ(ParameterText(kernelTarget, "parameter"), "1");
}

TEST_F(SubpatchTest, ParametersOfPinBlocksLabelledKernelGetThePinPrefix)
{
    CPatchImpl* outer = NewPatch();
    CPatchImpl* inner = NewPatch();
    struct Case {
        const char* label;
        const char* id;
    };
    const Case cases[] = {{"kernel", "pin::kernel"}, {"kernel::x", "pin::kernel::x"}, {"my_kernel", "my_kernel"}};
    for (const Case& c : cases)
        AddIntParameterPin(inner, c.label, 1);
    AddAs<CSubpatchParameterPinBlockImpl>(inner, "subpatch_parameter_pin", "untyped");
    auto* subpatch = AddAs<CSubpatchBlockImpl>(outer, "subpatch", "sub");
    subpatch->SetPatch(inner);
    auto* parameters = dynamic_cast<IBlockSignatureOperations*>(subpatch->GetSignature())->GetParameters();
    for (const Case& c : cases)
        EXPECT_TRUE(parameters->Contains(c.id)) << c.label;
    EXPECT_FALSE(parameters->Contains("untyped"));
    EXPECT_TRUE(parameters->Contains(CSubpatchBlockBaseImpl::kOwnerDrawnParameterID));
}

// Two pin blocks with one id would give one pin: the rebuild fails with an
// error instead of merging them.
TEST_F(SubpatchTest, TwoPinBlocksWithOneIdFailTheRebuild)
{
    for (const char* classID : {"subpatch_input_pin", "subpatch_output_pin"}) {
        SCOPED_TRACE(classID);
        CPatchImpl* inner = NewPatch();
        for (const char* label : {"first", "second"})
            dynamic_cast<IIDBase*>(Add(inner, classID, label))->SetID("x");
        CPatchImpl* outer = NewPatch();
        auto* subpatch = AddAs<CSubpatchBlockImpl>(outer, "subpatch", "sub");
        const std::string kind = std::string(classID) == "subpatch_input_pin" ? "input" : "output";
        try {
            subpatch->SetPatch(inner);
            ADD_FAILURE() << "the rebuild merged the pins";
        } catch (const IException& e) {
            EXPECT_EQ(std::string(e.GetDescription()),
                      "Two subpatch " + kind + " pin blocks have the id \"x\".\n");
        }
        subpatch->SetPatch(nullptr);
    }
}

// While any engine runs, the events of a patch being loaded come after its
// links were made: those that change nothing of the signature leave the pins,
// and the outer links, as they are; a real change still reshapes the block.
TEST_F(SubpatchTest, LateEventsThatChangeNothingKeepTheOuterLinks)
{
    CPatchImpl* outer = NewPatch();
    CSubpatchBlockImpl* subpatch = AddIncrementSubpatch(outer, "sub");
    CProbeBlock* probe = FeedAndProbe(outer, subpatch, "x", "y");
    const auto linked = [&](const char* id, bool input) {
        auto& signature = *dynamic_cast<IBlockSignatureOperations*>(subpatch->GetSignature());
        IPin* pin = input ? signature.GetInputs()->GetItem(id)->GetPin() : signature.GetOutputs()->GetItem(id)->GetPin();
        return (input ? pin->GetIncomingLinks() : pin->GetOutgoingLinks())->GetCount();
    };
    ASSERT_EQ(linked("x", true), 1);
    ASSERT_EQ(linked("y", false), 1);
    CPatchImpl* inner = InnerOf(subpatch);
    for (IBlock* block : {inner->GetBlock("in"), inner->GetBlock("op"), inner->GetBlock("out")})
        subpatch->OnBlockSignatureChanged(block, OperationsOf(block)->GetSignature());
    subpatch->OnPatchTopologyChanged(inner);
    subpatch->OnParameterLayoutChanged(inner->GetBlock("in"), "is_inplace", nullptr);
    EXPECT_EQ(linked("x", true), 1);
    EXPECT_EQ(linked("y", false), 1);
    ASSERT_TRUE(StartPatch(outer)) << ::testing::PrintToString(Messages(3));
    EXPECT_EQ(probe->Values(), std::vector<std::string>{"6"});
    StopPatch();

    // A new input pin block is a change: the block gets the pin.
    dynamic_cast<IIDBase*>(Add(inner, "subpatch_input_pin", "more"))->SetID("z");
    subpatch->OnPatchTopologyChanged(inner);
    auto* inputs = dynamic_cast<IBlockSignatureOperations*>(subpatch->GetSignature())->GetInputs();
    EXPECT_TRUE(inputs->Contains("z"));
}

// A rule that refuses the names under "/outside", as a server's would.
class OutsideRefused final : public IOpenedNameRule {
public:
    std::string Refusal(IBlock*, const char* pinID, std::uint32_t kinds, const std::string& name) const override
    {
        asked.emplace_back(std::string(pinID) + ":" + std::to_string(kinds));
        return name.rfind("/outside", 0) == 0 ? "the path \"" + name + "\" lies outside (the test's rule)" : "";
    }
    mutable std::vector<std::string> asked;
};

// Held to a rule on the outermost patch, a block of an inner patch refuses a
// name for a parameter that opens it, set on it or brought by a link from a
// parameter pin, and fails Init on one it held before; a plain text passes.
TEST_F(SubpatchTest, ANameTheRuleRefusesIsRefusedByTheBlockThatWouldOpenIt)
{
    CPatchImpl* inner = NewPatch();
    IBlockOperations* media = Add(inner, "string_generator", "media");
    ASSERT_TRUE(SetParameter(inner, media, "string_type", "1"));  // a file name
    IBlockOperations* text = Add(inner, "string_generator", "text");
    auto* pin = AddAs<CSubpatchParameterPinBlockImpl>(inner, "subpatch_parameter_pin", "clip");
    counted<IDatatype> datatype(services.CreateDatatype("kernel", "string"));
    CSubpatchParameterPinBlockImpl::Settings settings;
    settings.name = "clip";
    pin->Configure(datatype.get(), settings);
    Link(inner, pin, "output", media, "value");
    CPatchImpl* outer = NewPatch();
    auto* subpatch = AddAs<CSubpatchBlockImpl>(outer, "subpatch", "sub");
    subpatch->SetPatch(inner);
    ASSERT_TRUE(SetParameter(inner, media, "value", "/outside/before.png"));

    auto rule = std::make_shared<OutsideRefused>();
    outer->HoldNamesTo(rule);
    EXPECT_TRUE(outer->NamesHeld());
    // The first rule stays.
    outer->HoldNamesTo(std::make_shared<OutsideRefused>());
    EXPECT_EQ(inner->OpenedNameRefusal(media, "value", OpenedNameBit(OPENED_FILE), "/outside/x"),
              "the path \"/outside/x\" lies outside (the test's rule)");

    // The name it held before the rule fails the run's Init, with the rule.
    EXPECT_FALSE(StartPatch(outer));
    const auto said = [&](const std::string& part) {
        for (const std::string& message : Messages(MESSAGE_LEVEL_ERROR))
            if (message.find(part) != std::string::npos)
                return true;
        for (const std::string& message : Messages(MESSAGE_LEVEL_WARNING))
            if (message.find(part) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(said("parameter \"value\" is not opened: the path \"/outside/before.png\" lies outside (the test's rule)"))
        << ::testing::PrintToString(Messages(MESSAGE_LEVEL_ERROR));
    StopPatch();

    ASSERT_TRUE(SetParameter(inner, media, "value", "/inside/a.png"));
    EXPECT_FALSE(SetParameter(inner, media, "value", "/outside/b.png"));
    EXPECT_EQ(ParameterText(media, "value"), "/inside/a.png");
    EXPECT_TRUE(said("the value \"/outside/b.png\" of parameter \"value\" is refused (the path \"/outside/b.png\" lies outside (the test's rule))"));
    // Through the link from the pin: the pin takes it, the block it feeds does not.
    SetParameter(inner, pin, "parameter", "/outside/c.png");
    EXPECT_EQ(ParameterText(media, "value"), "/inside/a.png");
    SetParameter(inner, pin, "parameter", "/inside/d.png");
    EXPECT_EQ(ParameterText(media, "value"), "/inside/d.png");
    // A text that opens nothing is not asked about.
    rule->asked.clear();
    EXPECT_TRUE(SetParameter(inner, text, "value", "/outside/words"));
    EXPECT_EQ(rule->asked, std::vector<std::string>{}) << ::testing::PrintToString(rule->asked);
    ASSERT_TRUE(StartPatch(outer)) << ::testing::PrintToString(Messages(MESSAGE_LEVEL_ERROR));
    StopPatch();
}

// A subpatch's parameter opens what its parameter pin feeds inside: the
// kernel (and the remote-control server with it) reads the kinds of names
// from the outer parameter as from the inner one.
TEST_F(SubpatchTest, AnExportedParameterOpensWhatThePinFeedsInside)
{
    CPatchImpl* inner = NewPatch();
    IBlockOperations* media = Add(inner, "string_generator", "media");
    ASSERT_TRUE(SetParameter(inner, media, "string_type", "1"));  // a file name
    IBlockOperations* text = Add(inner, "string_generator", "text");
    auto* pin = AddAs<CSubpatchParameterPinBlockImpl>(inner, "subpatch_parameter_pin", "clip");
    auto* plain = AddAs<CSubpatchParameterPinBlockImpl>(inner, "subpatch_parameter_pin", "words");
    counted<IDatatype> datatype(services.CreateDatatype("kernel", "string"));
    CSubpatchParameterPinBlockImpl::Settings settings;
    for (auto* block : {pin, plain}) {
        settings.name = block == pin ? "clip" : "words";
        block->Configure(datatype.get(), settings);
    }
    Link(inner, pin, "output", media, "value");
    Link(inner, plain, "output", text, "value");
    EXPECT_EQ(OpenedNamesOf(media, "value"), OpenedNameBit(OPENED_FILE));
    EXPECT_EQ(OpenedNamesOf(pin, "parameter"), OpenedNameBit(OPENED_FILE));
    EXPECT_EQ(OpenedNamesOf(plain, "parameter"), 0u);
    EXPECT_EQ(OpenedNamesOf(pin, "name"), 0u);  // a pin block's own settings open nothing
    CPatchImpl* outer = NewPatch();
    auto* subpatch = AddAs<CSubpatchBlockImpl>(outer, "subpatch", "sub");
    subpatch->SetPatch(inner);
    EXPECT_EQ(OpenedNamesOf(subpatch, "clip"), OpenedNameBit(OPENED_FILE));
    EXPECT_EQ(OpenedNamesOf(subpatch, "words"), 0u);
}

TEST_F(SubpatchTest, SubpatchWithoutPatch)
{
    CPatchImpl* outer = NewPatch();
    auto* subpatch = AddAs<CSubpatchBlockImpl>(outer, "subpatch", "sub");
    EXPECT_FALSE(subpatch->HasPatch());
    EXPECT_EQ(ThrownText([&] { subpatch->GetPatch(); }),
              "The Subpatch block has no subpatch assigned to it. Assign a patch before calling SetPatch.\n");
}

TEST(ForLoopIterationCount, CountsInSixtyFourBits)
{
    struct Case {
        std::int32_t begin, end, step;
        std::int64_t count;
    };
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const Case cases[] = {
        {0, 3, 1, 3},          {3, 0, -1, 3},          {6, 1, -2, 3},      {0, 1, 1, 1},
        {4, 4, 1, 0},          {0, 5, 0, -1},          {5, 2, 1, -1},      {2, 5, -1, -1},
        {kMax - 1, kMax, 1, 1}, {kMin, kMax, kMax, 3}, {kMax, kMin, kMin, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ForLoopIterationCount(c.begin, c.end, c.step), c.count) << c.begin << " " << c.end << " " << c.step;
}

}  // namespace subpatch_block_test
}  // namespace Qev::testing
