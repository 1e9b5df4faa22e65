#include "kernel/engine/block_run_state.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kernel/engine/multimedia_clock.h"
#include "kernel/engine/patch_engine.h"
#include "kernel/engine/testing/kernel_converter_chains.h"
#include "kernel/datatypes/matrix_datatypes.h"
#include "kernel/engine/testing/patch_fixture.h"
#include "kernel/objects/init_info_impl.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"

namespace Qev::testing {
namespace block_run_state_test {

constexpr TIME kUnknown = static_cast<TIME>(0x8000000000000000ULL);

CBlockSchedulingInfoImpl& InfoOf(IBlockOperations& block)
{
    return dynamic_cast<CBlockSchedulingInfoImpl&>(*block.GetSchedulingInfo());
}

// Writes `value` to its int output on every clock-tick pass while `write` is
// set; each write is a new value with a new creation time.
class SourceBlock final : public CBlockImplBase<IBlockOperations> {
public:
    explicit SourceBlock(const OBJECT_CREATIONCTX* context) : CBlockImplBase(context) {}

    std::int32_t value = 0;
    bool write = true;
    bool fail = false;
    TIME presentation = kUnknown;  // set by the block when known

protected:
    void InitSignature() override { Signature().AddOutput("out", "kernel", "int", nullptr, nullptr, 0); }
    bool OnInit() override
    {
        InfoOf(*this).SetEventBasedActivation(true);
        InfoOf(*this).EventInfo().AddKernelEvent("kernel", "clock-tick");
        return true;
    }
    bool OnExecute() override
    {
        if (!write)
            return !fail;
        IDatatype* out = GetOutputSignature("out")->GetDatatype();
        interface_cast<IInt>(out)->SetValue(value);
        out->SetCreationTime(++m_stamp);
        if (presentation != kUnknown)
            out->SetPresentationTime(presentation);
        return true;
    }

private:
    TIME m_stamp = 0;
};

// Runs when its input changed (or its sync-in, when linked) and records what
// it read.
class SinkBlock final : public CBlockImplBase<IBlockOperations> {
public:
    SinkBlock(const OBJECT_CREATIONCTX* context, std::string inputClass)
        : CBlockImplBase(context), m_inputClass(std::move(inputClass))
    {
    }

    int executions = 0;
    std::string text;
    TIME presentation = kUnknown;

protected:
    void InitSignature() override
    {
        Signature().AddInput("in", "kernel", m_inputClass.c_str(), false, false, 0);
    }
    bool OnInit() override
    {
        InfoOf(*this).SetEventBasedActivation(true);
        InfoOf(*this).EventInfo().SetInputActivation("in", true);
        return true;
    }
    bool OnExecute() override
    {
        ++executions;
        IDatatype* in = GetInputSignature("in")->GetDatatype();
        text = in ? ValueText(in) : "";
        presentation = in ? in->GetPresentationTime() : kUnknown;
        return true;
    }

private:
    std::string m_inputClass;
};

// A generic output with nothing to inherit from: the block is ill-formed.
class GenericBlock final : public CBlockImplBase<IBlockOperations> {
public:
    explicit GenericBlock(const OBJECT_CREATIONCTX* context) : CBlockImplBase(context) {}
    int executions = 0;

protected:
    void InitSignature() override
    {
        Signature().AddOutput("out", "kernel", "generic_datatype", nullptr, nullptr, 0);
    }
    bool OnInit() override
    {
        InfoOf(*this).SetEventBasedActivation(true);
        InfoOf(*this).EventInfo().AddKernelEvent("kernel", "clock-tick");
        return true;
    }
    bool OnExecute() override
    {
        ++executions;
        return true;
    }
};

// Adds one to the value of its read-write int input, in place, and sends a
// trigger-like int on its own output so that a block can be ordered after it.
class IncrementBlock final : public CBlockImplBase<IBlockOperations> {
public:
    explicit IncrementBlock(const OBJECT_CREATIONCTX* context) : CBlockImplBase(context) {}

protected:
    void InitSignature() override
    {
        Signature().AddInput("in", "kernel", "int", false, true, 0);
        Signature().AddOutput("done", "kernel", "int", nullptr, nullptr, 0);
    }
    bool OnInit() override
    {
        InfoOf(*this).SetEventBasedActivation(true);
        InfoOf(*this).EventInfo().SetInputActivation("in", true);
        return true;
    }
    bool OnExecute() override
    {
        IDatatype* in = GetInputSignature("in")->GetDatatype();
        interface_cast<IInt>(in)->SetValue(interface_cast<IInt>(in)->GetValue() + 1);
        IDatatype* done = GetOutputSignature("done")->GetDatatype();
        done->SetCreationTime(done->GetCreationTime() + 1);
        return true;
    }
};

// On every tick writes the tick count to its output, then reads the input that
// its own output feeds back to.
class FeedbackBlock final : public CBlockImplBase<IBlockOperations> {
public:
    explicit FeedbackBlock(const OBJECT_CREATIONCTX* context) : CBlockImplBase(context) {}

    std::vector<std::int32_t> read;

protected:
    void InitSignature() override
    {
        Signature().AddInput("back", "kernel", "int", false, false, 0);
        Signature().AddOutput("out", "kernel", "int", nullptr, nullptr, 0);
    }
    bool OnInit() override
    {
        InfoOf(*this).SetEventBasedActivation(true);
        InfoOf(*this).EventInfo().AddKernelEvent("kernel", "clock-tick");
        return true;
    }
    bool OnExecute() override
    {
        IDatatype* out = GetOutputSignature("out")->GetDatatype();
        interface_cast<IInt>(out)->SetValue(++m_ticks);
        out->SetCreationTime(m_ticks);
        read.push_back(interface_cast<IInt>(GetInputSignature("back")->GetDatatype())->GetValue());
        return true;
    }

private:
    std::int32_t m_ticks = 0;
};

// An int matrix of the given size.
counted<IDatatype> NewMatrix(FakePatchServices& services, std::int32_t rows, std::int32_t columns)
{
    OBJECT_CREATIONCTX context;
    context.instanceID = services.NewInstanceID();
    context.kernelServices = &services;
    counted<IDatatypeInitInfo> size(new CIntMatrixInitInfoImpl(&context));
    dynamic_cast<IMatrixInitInfo&>(*size).rows = rows;
    dynamic_cast<IMatrixInitInfo&>(*size).columns = columns;
    counted<IDatatype> matrix(services.CreateDatatype("kernel", "int-matrix"));
    matrix->Init(size.get());
    return matrix;
}

// Emits an int matrix whose size it fixes in Init; its input takes one.
class MatrixBlock final : public CBlockImplBase<IBlockOperations> {
public:
    MatrixBlock(const OBJECT_CREATIONCTX* context, FakePatchServices& services)
        : CBlockImplBase(context), m_services(services)
    {
    }
    std::int32_t rows = 2;

protected:
    void InitSignature() override
    {
        Signature().AddInput("in", "kernel", "int-matrix", false, false, 0);
        // Generic: the block makes the matrix, with its size, in Init.
        Signature().AddOutput("out", "kernel", "generic_datatype", nullptr, nullptr, 0);
    }
    bool OnInit() override
    {
        GetOutputSignature("out")->SetDatatype(NewMatrix(m_services, rows, 2).get());
        return true;
    }

private:
    FakePatchServices& m_services;
};

// A generic input that requires the interface "scaled_op".
class ScaledSinkBlock final : public CBlockImplBase<IBlockOperations> {
public:
    explicit ScaledSinkBlock(const OBJECT_CREATIONCTX* context) : CBlockImplBase(context) {}

protected:
    void InitSignature() override
    {
        Signature()
            .AddInput("in", "kernel", "generic_datatype", false, false, 0)
            ->GetRequiredInterfaces()
            ->Add("kernel", "scaled_op");
    }
};

class BlockRunStateTest : public ::testing::Test, protected PatchFixture {
protected:
    BlockRunStateTest() { services.AddConverter("kernel:int", "kernel:double"); }

    SourceBlock* Source(const char* label)
    {
        const OBJECT_CREATIONCTX context = Context(&sourceClass);
        return AddBlock<SourceBlock>(label, &context);
    }
    SinkBlock* Sink(const char* label, const char* inputClass)
    {
        const OBJECT_CREATIONCTX context = Context(&sinkClass);
        return AddBlock<SinkBlock>(label, &context, inputClass);
    }
    void Link(IBlockOperations* from, const char* output, IBlockOperations* to, const char* input)
    {
        auto& source = dynamic_cast<IBlockSignatureOperations&>(*from->GetSignature());
        auto& target = dynamic_cast<IBlockSignatureOperations&>(*to->GetSignature());
        ASSERT_TRUE(patch->Link(source.GetOutputs()->GetItem(output)->GetPin(),
                                target.GetInputs()->GetItem(input)->GetPin()));
    }
    void LinkSync(IBlockOperations* from, IBlockOperations* to)
    {
        auto& source = dynamic_cast<IBlockSignatureOperations&>(*from->GetSignature());
        auto& target = dynamic_cast<IBlockSignatureOperations&>(*to->GetSignature());
        ASSERT_TRUE(patch->Link(source.GetSyncOutSignature()->GetPin(), target.GetSyncInSignature()->GetPin()));
    }
    // Initialized, checked and started without clock ticks: the test runs the
    // passes itself.
    bool Run()
    {
        const OBJECT_CREATIONCTX context = Context(nullptr);
        return engine.Initialize(*patch, new CMultimediaClockImpl(&context), true, 0, 1, 0) && engine.Check() &&
               engine.Start();
    }
    void Tick() { ASSERT_TRUE(engine.Runner().RunPass(PASS_CLOCK_TICK)); }
    void Finish()
    {
        engine.Stop();
        engine.Deinitialize();
    }

    FakeBlockClass sourceClass{"source"};
    FakeBlockClass sinkClass{"sink"};
    KernelConverters converters{services};
    std::vector<std::string> reports;
    CPatchEngine engine{[this](IObject*, const std::string& text, std::int32_t) { reports.push_back(text); },
                        &converters};
};

// An int output feeding inputs of three types: the same object, the kernel's
// int-to-double converter, the any-to-trigger converter.
TEST_F(BlockRunStateTest, ChangedOutputsReachTheirInputsThroughConverters)
{
    struct Case {
        const char* inputClass;
        const char* expected;  // text of the value downstream after 7 was written
    };
    const Case cases[] = {{"int", "7"}, {"double", "7"}, {"trigger", "<null>"}};
    SourceBlock* source = Source("source");
    std::vector<SinkBlock*> sinks;
    for (const Case& c : cases) {
        sinks.push_back(Sink(c.inputClass, c.inputClass));
        Link(source, "out", sinks.back(), "in");
    }
    ASSERT_TRUE(Run());
    source->value = 7;
    Tick();
    for (std::size_t i = 0; i < sinks.size(); ++i) {
        SCOPED_TRACE(cases[i].inputClass);
        EXPECT_EQ(sinks[i]->executions, 1);
        EXPECT_EQ(sinks[i]->text, cases[i].expected);
    }
    auto* real = interface_cast<IDouble>(sinks[1]->GetInputSignature("in")->GetDatatype());
    EXPECT_DOUBLE_EQ(real->GetValue(), 7.0);
    Finish();
    EXPECT_TRUE(reports.empty());
}

// The value listener of an input sees every value that its link delivers, in
// the input's own class: the output's object itself, or the last object of the
// link's conversion.
TEST_F(BlockRunStateTest, ValueListenersOfInputsSeeWhatTheirLinksDeliver)
{
    SourceBlock* source = Source("source");
    SinkBlock* same = Sink("same", "int");
    SinkBlock* converted = Sink("converted", "double");
    SinkBlock* quiet = Sink("quiet", "int");  // no listener
    Link(source, "out", same, "in");
    Link(source, "out", converted, "in");
    Link(source, "out", quiet, "in");
    struct Heard {
        IInputPinSignature* input;
        IDatatype* value;
        std::string text;
    };
    std::vector<Heard> heard;
    for (SinkBlock* sink : {same, converted})
        dynamic_cast<CInputPinSignatureImpl&>(*sink->GetInputSignature("in"))
            .SetValueListener([&](IInputPinSignature* input, IDatatype* value) {
                heard.push_back({input, value, ValueText(value)});
            });
    ASSERT_TRUE(Run());
    source->value = 3;
    Tick();
    source->write = false;  // an unchanged output delivers nothing
    Tick();
    // The linked inputs are reached in no particular order.
    ASSERT_EQ(heard.size(), 2u);
    if (heard[0].input != same->GetInputSignature("in"))
        std::swap(heard[0], heard[1]);
    EXPECT_EQ(heard[0].input, same->GetInputSignature("in"));
    EXPECT_EQ(heard[0].value, source->GetOutputSignature("out")->GetDatatype());
    EXPECT_EQ(heard[1].input, converted->GetInputSignature("in"));
    EXPECT_EQ(heard[1].value, converted->GetInputSignature("in")->GetDatatype());
    EXPECT_EQ(heard[1].text, "3");
    EXPECT_NE(dynamic_cast<IDouble*>(heard[1].value), nullptr);
    Finish();
}

// The callback of an input (the interface catalog blocks reach) is that
// listener: it hears each delivered value until it is taken away.
TEST_F(BlockRunStateTest, AnInputsCallbackHearsEveryDeliveryUntilRemoved)
{
    struct Callback final : IInputPinSignature::ICallback {
        void OnInputValue(IInputPinSignature* input, IDatatype* value) override
        {
            heard.emplace_back(input, ValueText(value));
        }
        std::vector<std::pair<IInputPinSignature*, std::string>> heard;
    } callback;
    SourceBlock* source = Source("source");
    SinkBlock* sink = Sink("sink", "int");
    Link(source, "out", sink, "in");
    IInputPinSignature* input = sink->GetInputSignature("in");
    input->SetCallback(&callback);
    ASSERT_TRUE(Run());
    for (int value : {4, 5}) {
        source->value = value;
        Tick();
    }
    input->SetCallback(nullptr);
    source->value = 6;
    Tick();
    EXPECT_EQ(callback.heard, (std::vector<std::pair<IInputPinSignature*, std::string>>{{input, "4"}, {input, "5"}}));
    Finish();
}

// Change detection compares creation times; the presentation time of a changed
// value is the pass time unless the block set it.
TEST_F(BlockRunStateTest, ChangeFlagsAndPresentationTimes)
{
    struct Case {
        const char* name;
        bool write;
        TIME presentation;
        int executionsDownstream;
    };
    const Case cases[] = {
        {"a new value is delivered", true, kUnknown, 1},
        {"an unchanged output marks nothing", false, kUnknown, 0},
        {"a presentation time set by the block is kept", true, 123456, 1},
    };
    SourceBlock* source = Source("source");
    SinkBlock* sink = Sink("sink", "double");
    Link(source, "out", sink, "in");
    ASSERT_TRUE(Run());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = sink->executions;
        source->write = c.write;
        source->presentation = c.presentation;
        Tick();
        EXPECT_EQ(sink->executions - before, c.executionsDownstream);
        if (c.executionsDownstream == 0)
            continue;
        const TIME expected = c.presentation == kUnknown ? engine.Runner().GetCurrentTime() : c.presentation;
        EXPECT_EQ(sink->presentation, expected);
    }
    Finish();
}

TEST_F(BlockRunStateTest, SyncOutMarksItsSyncInsOnEverySuccessfulExecution)
{
    SourceBlock* source = Source("source");
    SinkBlock* follower = Sink("follower", "int");
    LinkSync(source, follower);
    source->write = false;  // no output changes
    ASSERT_TRUE(Run());
    const int before = follower->executions;
    Tick();
    EXPECT_EQ(follower->executions - before, 1);
    source->fail = true;  // a failed execution signals nothing
    EXPECT_FALSE(engine.Runner().RunPass(PASS_CLOCK_TICK));
    EXPECT_EQ(follower->executions - before, 1);
    Finish();
}

TEST_F(BlockRunStateTest, IllFormedBlockIsReportedOnceAndNeverExecuted)
{
    const OBJECT_CREATIONCTX context = Context(&sourceClass);
    auto* block = AddBlock<GenericBlock>("generic", &context);
    ASSERT_TRUE(Run());
    Tick();
    Tick();
    EXPECT_EQ(block->executions, 0);
    Finish();
    EXPECT_EQ(reports, std::vector<std::string>{"The block is ill-formed, as the outputs are not correctly "
                                                "initialized. The block will never be activated\n"});
}

TEST_F(BlockRunStateTest, ALinkWithoutConverterFailsTheInit)
{
    SourceBlock* source = Source("source");
    SinkBlock* sink = Sink("sink", "double");
    Link(source, "out", sink, "in");
    CPatchEngine bare{[this](IObject*, const std::string& text, std::int32_t) { reports.push_back(text); }};
    const OBJECT_CREATIONCTX context = Context(nullptr);
    EXPECT_FALSE(bare.Initialize(*patch, new CMultimediaClockImpl(&context), true, 0, 1, 0));
    EXPECT_EQ(reports, std::vector<std::string>{"Cannot find conversion -- exception to be removed!!!"});
}

// A link between two objects of one class needs the same init info on both
// sides (here the size of a matrix), or none on the input's.
TEST_F(BlockRunStateTest, ALinkBetweenDifferentInitInfosFailsTheInit)
{
    services.RegisterDatatype<CIntMatrixImpl>("kernel", "int-matrix");
    struct Case {
        const char* what;
        std::int32_t inputRows;  // 0: the input holds no object
        bool initialized;
    };
    const Case cases[] = {{"no object on the input", 0, true}, {"the same size", 2, true}, {"another size", 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        patch.reset(new CPatchImpl(&services, Kernel()));
        reports.clear();
        const OBJECT_CREATIONCTX sourceContext = Context(&sourceClass);
        const OBJECT_CREATIONCTX sinkContext = Context(&sinkClass);
        auto* source = AddBlock<MatrixBlock>("source", &sourceContext, services);
        auto* sink = AddBlock<MatrixBlock>("sink", &sinkContext, services);
        Link(source, "out", sink, "in");
        if (c.inputRows != 0)
            sink->GetInputSignature("in")->SetDatatype(NewMatrix(services, c.inputRows, 2).get());
        EXPECT_EQ(Run(), c.initialized) << ::testing::PrintToString(reports);
        if (c.initialized)
            Finish();
        EXPECT_EQ(reports, c.initialized ? std::vector<std::string>{}
                                         : std::vector<std::string>{"Datatypes are of the same type but have "
                                                                    "different initialization data.\n"});
    }
}

// A link into a parameter hands the value to the block through the engine,
// applied at the end of the pass.
TEST_F(BlockRunStateTest, OutputsFeedParametersOfOtherBlocks)
{
    SourceBlock* source = Source("source");
    FakeBlockClass adder{"adder"};
    FakeBlock* target = AddBlock<FakeBlock>("A", services, adder);
    Link(source, "out", target, "a");
    auto& signature = dynamic_cast<IBlockSignatureOperations&>(*target->GetSignature());
    ASSERT_TRUE(patch->Link(dynamic_cast<IBlockSignatureOperations&>(*source->GetSignature())
                                .GetOutputs()
                                ->GetItem("out")
                                ->GetPin(),
                            signature.GetParameters()->GetItem("gain")->GetPin()));
    ASSERT_TRUE(Run()) << ::testing::PrintToString(reports);
    source->value = 42;
    Tick();
    EXPECT_EQ(ValueText(signature.GetParameters()->GetItem("gain")->GetDatatype()), "42");
    Finish();
}

TEST_F(BlockRunStateTest, AfterDoneNoPinHoldsADatatype)
{
    SourceBlock* source = Source("source");
    SinkBlock* sink = Sink("sink", "double");
    Link(source, "out", sink, "in");
    ASSERT_TRUE(Run());
    Tick();
    Finish();
    EXPECT_EQ(source->GetOutputSignature("out")->GetDatatype(), nullptr);
    EXPECT_EQ(sink->GetInputSignature("in")->GetDatatype(), nullptr);
}

// A block that changes its input in place owns the source's object from then
// on: a reader ordered after it gets a clone that the source keeps current, so
// it reads the source's value and not the changed one.
TEST_F(BlockRunStateTest, AReadWriteInputDoesNotChangeWhatOtherReadersSee)
{
    SourceBlock* source = Source("source");
    FakeBlockClass incrementClass{"increment"};
    const OBJECT_CREATIONCTX context = Context(&incrementClass);
    auto* increment = AddBlock<IncrementBlock>("increment", &context);
    SinkBlock* reader = Sink("reader", "int");
    Link(source, "out", increment, "in");
    Link(source, "out", reader, "in");
    LinkSync(increment, reader);  // the reader runs after the writer
    ASSERT_TRUE(Run()) << (reports.empty() ? "" : reports.front());
    IDatatype* sourceObject = source->GetOutputSignature("out")->GetDatatype();
    EXPECT_EQ(increment->GetInputSignature("in")->GetDatatype(), sourceObject);
    EXPECT_NE(reader->GetInputSignature("in")->GetDatatype(), sourceObject);
    for (std::int32_t value : {7, 20}) {
        source->value = value;
        Tick();
        EXPECT_EQ(reader->text, std::to_string(value));
        EXPECT_EQ(interface_cast<IInt>(sourceObject)->GetValue(), value + 1);
    }
    Finish();
    EXPECT_TRUE(reports.empty());
}


// A generic input that requires interfaces the source's class lacks receives
// the value converted to the first class that has them.
TEST_F(BlockRunStateTest, AGenericInputGetsAClassWithTheInterfacesItRequires)
{
    services.GetDatatypeClass("kernel", "double")->GetInterfaces()->Add("kernel", "scaled_op");
    SourceBlock* source = Source("source");
    FakeBlockClass scaledClass{"scaled"};
    const OBJECT_CREATIONCTX context = Context(&scaledClass);
    auto* sink = AddBlock<ScaledSinkBlock>("sink", &context);
    Link(source, "out", sink, "in");
    ASSERT_TRUE(Run()) << (reports.empty() ? "" : reports.front());
    source->value = 7;
    Tick();
    IDatatype* in = sink->GetInputSignature("in")->GetDatatype();
    ASSERT_NE(in, nullptr);
    EXPECT_STREQ(in->GetClass()->GetID(), "double");
    EXPECT_DOUBLE_EQ(interface_cast<IDouble>(in)->GetValue(), 7.0);
    Finish();
}

// An output fed back to an input of its own block reaches it only through the
// link: the input holds what the output had when it last propagated.
TEST_F(BlockRunStateTest, AnOutputFedBackToItsOwnBlockDoesNotAliasTheInput)
{
    FakeBlockClass feedbackClass{"feedback"};
    const OBJECT_CREATIONCTX context = Context(&feedbackClass);
    auto* block = AddBlock<FeedbackBlock>("feedback", &context);
    Link(block, "out", block, "back");
    ASSERT_TRUE(Run()) << (reports.empty() ? "" : reports.front());
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(block->read, (std::vector<std::int32_t>{0, 1, 2}));
    Finish();
}

}  // namespace block_run_state_test
}  // namespace Qev::testing
