// The kernel's blocks running inside the patch engine: generators feed
// operations whose results a probe block records, on the engine's own clock.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/blocks/block_messages.h"
#include "kernel/blocks/block_registry.h"
#include "kernel/blocks/testing/probe_block.h"
#include "kernel/datatypes/datatype_messages.h"
#include "kernel/datatypes/matrix_datatypes.h"
#include "kernel/datatypes/user_interface_datatypes.h"
#include "kernel/engine/multimedia_clock.h"
#include "kernel/engine/patch_engine.h"
#include "kernel/engine/testing/patch_fixture.h"
#include "kernel/objects/init_info_impl.h"
#include "kernel/objects/module.h"
#include "kernel/patch/patch_messages.h"
#include "qev/IMatrix.h"

namespace Qev::testing {
namespace {

constexpr TIME kMs = 10000;

const char* DemoStringTable(unsigned id, std::uint16_t language)
{
    if (const char* text = block_messages::Lookup(id, language))
        return text;
    if (const char* text = patch_messages::Lookup(id, language))
        return text;
    return datatype_messages::Lookup(id, language);
}

// Emits the int matrix 0 1 / 1 0 at patch start. Its output is of a generic
// class: the block makes the matrix, with its shape, in Init.
class MatrixSource final : public CKernelBlock {
public:
    MatrixSource(const OBJECT_CREATIONCTX* context, IKernel* kernel) : CKernelBlock(context, kernel)
    {
        ActivateOnTickOrStart(false);
    }

protected:
    void InitSignature() override
    {
        RegisterOutput(pin_info("output").name("Output").type_catalog_id("kernel").type_class_id("generic_datatype"));
    }
    bool OnInit() override
    {
        OBJECT_CREATIONCTX context;
        context.instanceID = GetKernelServices()->NewInstanceID();
        context.kernelServices = GetKernelServices();
        counted<IDatatypeInitInfo> shape(new CIntMatrixInitInfoImpl(&context));
        dynamic_cast<IMatrixInitInfo*>(shape.get())->rows = 2;
        dynamic_cast<IMatrixInitInfo*>(shape.get())->columns = 2;
        counted<IDatatype> matrix(GetKernelServices()->CreateDatatype("kernel", "int-matrix"));
        matrix->Init(shape.get());
        GetOutputSignature("output")->SetDatatype(matrix.get());
        return true;
    }
    bool OnExecute() override
    {
        IDatatype* matrix = GetOutputSignature("output")->GetDatatype();
        const int elements[] = {0, 1, 1, 0};
        dynamic_cast<IMatrix<int>*>(matrix)->SetData(elements);
        Stamp(matrix);
        return true;
    }
};

class EngineDemoTest : public ::testing::Test, protected PatchFixture {
protected:
    EngineDemoTest()
    {
        SetModuleStringTable(&DemoStringTable);
        services.RegisterDatatype<CIntMatrixImpl>("kernel", "int-matrix");
        services.RegisterDatatype<CAcceleratorKeyImpl>("kernel", "acceleratorkey");
        // The operator interfaces that the kernel's catalog declares for these classes.
        Declare("double", {"arith_op", "scalar_arith_op_double"});
        Declare("int", {"arith_op", "scalar_arith_op_int"});
        Declare("int-matrix", {"arith_op", "scalar_logic_op"});
    }
    ~EngineDemoTest() override { Finish(); }

    void Declare(const char* classID, std::initializer_list<const char*> interfaces)
    {
        for (const char* interfaceID : interfaces)
            services.GetDatatypeClass("kernel", classID)->GetInterfaces()->Add("kernel", interfaceID);
    }

    IBlockOperations* Add(const char* classID, const char* label)
    {
        auto& blockClass = m_classes[classID];
        if (!blockClass)
            blockClass = std::make_unique<FakeBlockClass>(classID);
        const OBJECT_CREATIONCTX context = Context(blockClass.get());
        counted<IBlockOperations> block(
            dynamic_cast<IBlockOperations*>(FindKernelBlock(classID)->create(&context, Kernel())));
        block->InitInstance(nullptr, nullptr, nullptr);
        patch->AddBlock(block.get(), label);
        return block.get();
    }
    CProbeBlock* Probe(const char* label)
    {
        const OBJECT_CREATIONCTX context = Context(&m_probeClass);
        counted<CProbeBlock> probe(new CProbeBlock(&context, Kernel()));
        probe->InitInstance(nullptr, nullptr, nullptr);
        patch->AddBlock(probe.get(), label);
        return probe.get();
    }
    static IBlockSignatureOperations& Pins(IBlockOperations* block)
    {
        return dynamic_cast<IBlockSignatureOperations&>(*block->GetSignature());
    }
    void Link(IBlockOperations* from, const char* output, IBlockOperations* to, const char* input)
    {
        ASSERT_TRUE(patch->Link(Pins(from).GetOutputs()->GetItem(output)->GetPin(),
                                Pins(to).GetInputs()->GetItem(input)->GetPin()));
    }
    // Before the run: the parameter's value object takes the text.
    static void Set(IBlockOperations* block, const char* id, const char* text)
    {
        ASSERT_TRUE(Pins(block).GetParameters()->GetItem(id)->GetDatatype()->UnserializeFromText(text));
    }
    // While running: the change goes through the engine's deferred calls.
    void SetWhileRunning(IBlockOperations* block, const char* id, const char* text)
    {
        IParameterPinSignature* parameter = Pins(block).GetParameters()->GetItem(id);
        counted<IDatatype> value(services.CreateDatatype("kernel", parameter->GetDatatypeClass()->GetID()));
        ASSERT_TRUE(value->UnserializeFromText(text));
        engine.SetBlockParameterValue(block, parameter, value.get());
    }
    // Initialised, checked and started on a clock ticking every `period`.
    bool Run(TIME period = 5 * kMs)
    {
        const OBJECT_CREATIONCTX context = Context(nullptr);
        m_initialized = engine.Initialize(*patch, new CMultimediaClockImpl(&context), true, period, 1, 0);
        return m_initialized && engine.Check() && engine.Start();
    }
    void Finish()
    {
        if (!std::exchange(m_initialized, false))
            return;
        engine.Stop();
        engine.Deinitialize();
    }

    std::vector<std::string> reports;
    FakeBlockClass m_sourceClass{"matrix source"};
    CPatchEngine engine{[this](IObject*, const std::string& text, std::int32_t) { reports.push_back(text); }};

private:
    std::map<std::string, std::unique_ptr<FakeBlockClass>> m_classes;
    FakeBlockClass m_probeClass{"probe"};
    bool m_initialized = false;
};

TEST_F(EngineDemoTest, GeneratedDoubleTimesFourAndAChangeWhileRunning)
{
    IBlockOperations* generator = Add("double_generator", "value");
    IBlockOperations* multiply = Add("scalar_arith_op_double", "times four");
    CProbeBlock* probe = Probe("probe");
    Set(generator, "value", "2.5");
    Set(multiply, "op_type", "3");  // Multiply
    Set(multiply, "scalar_value", "4");
    Link(generator, "output", multiply, "input");
    Link(multiply, "output", probe, "input");

    ASSERT_TRUE(Run());
    ASSERT_TRUE(probe->WaitRecords(1));
    EXPECT_EQ(probe->Values().front(), "10");
    SetWhileRunning(generator, "value", "3");
    EXPECT_TRUE(probe->WaitValue("12"));
    // One value at patch start and one after the change: no tick emits.
    EXPECT_EQ(probe->Values(), (std::vector<std::string>{"10", "12"}));
    EXPECT_TRUE(reports.empty());
}

TEST_F(EngineDemoTest, ArithmeticOnTwoGeneratedIntegers)
{
    struct Case {
        const char* operation;
        const char* result;
        const char* chosen;
    };
    const Case cases[] = {{"0", "10", nullptr}, {"4", "7", "1"}, {"5", "3", "0"}};  // Sum, Max, Min
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        patch.reset(new CPatchImpl(&services, Kernel()));
        IBlockOperations* three = Add("int_generator", "three");
        IBlockOperations* seven = Add("int_generator", "seven");
        IBlockOperations* fold = Add("arith_op", "fold");
        CProbeBlock* result = Probe("result");
        CProbeBlock* chosen = Probe("chosen");
        Set(three, "value", "3");
        Set(seven, "value", "7");
        Set(fold, "op_type", c.operation);
        Link(three, "output", fold, "input_1");
        Link(seven, "output", fold, "input_2");
        Link(fold, "output", result, "input");
        Link(fold, "chosen_input", chosen, "input");
        ASSERT_TRUE(Run());
        ASSERT_TRUE(result->WaitRecords(1));
        EXPECT_EQ(result->Values().front(), c.result);
        if (c.chosen) {
            ASSERT_TRUE(chosen->WaitRecords(1));
            EXPECT_EQ(chosen->Values().front(), c.chosen);
        }
        Finish();
    }
    EXPECT_TRUE(reports.empty());
}

// The three time sources of the bang generator on the engine's clock.
TEST_F(EngineDemoTest, BangsAtPatchStartPeriodicallyAndAtAnAbsoluteTime)
{
    IBlockOperations* atStart = Add("bang_generator", "at start");
    IBlockOperations* periodic = Add("bang_generator", "periodic");
    IBlockOperations* absolute = Add("bang_generator", "absolute");
    CProbeBlock* startBangs = Probe("start bangs");
    CProbeBlock* periodicBangs = Probe("periodic bangs");
    CProbeBlock* absoluteBangs = Probe("absolute bangs");
    Set(atStart, "patch_start", "1");
    Set(periodic, "periodic", "1");
    Set(periodic, "period", "100000");  // 10 ms
    Set(absolute, "absolute", "1");
    Set(absolute, "absolute_time_instant", "300000");  // 30 ms after the clock started
    Link(atStart, "bang", startBangs, "input");
    Link(periodic, "bang", periodicBangs, "input");
    Link(absolute, "bang", absoluteBangs, "input");

    ASSERT_TRUE(Run(2 * kMs));
    ASSERT_TRUE(periodicBangs->WaitRecords(4));
    ASSERT_TRUE(absoluteBangs->WaitRecords(1));
    ASSERT_TRUE(startBangs->WaitRecords(1));
    const auto periodicRecords = periodicBangs->Records();
    for (std::size_t k = 1; k < periodicRecords.size(); ++k)
        EXPECT_GT(periodicRecords[k].creationTime, periodicRecords[k - 1].creationTime);
    // On a 10 ms grid: four bangs span three periods, less what the first one
    // ran late (a pass runs when the loaded machine lets it); more than two
    // periods in any case.
    EXPECT_GT(periodicRecords[3].creationTime - periodicRecords[0].creationTime, 20 * kMs);
    EXPECT_GE(absoluteBangs->Records().front().creationTime, 30 * kMs);
    engine.Stop();
    EXPECT_EQ(startBangs->Records().size(), 1u);
    EXPECT_EQ(absoluteBangs->Records().size(), 1u);
    EXPECT_TRUE(reports.empty());
}

// The bool scalar combined with each element of a generated int matrix.
TEST_F(EngineDemoTest, ScalarLogicOnMatricesBooleansAndIntegers)
{
    struct Case {
        const char* operation;
        const char* scalar;
        std::vector<int> truth;  // of the elements of 0 1 / 1 0
    };
    const Case cases[] = {{"0", "1", {0, 1, 1, 0}}, {"1", "1", {1, 1, 1, 1}}, {"2", "1", {1, 0, 0, 1}},
                          {"0", "0", {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " with " + c.scalar);
        patch.reset(new CPatchImpl(&services, Kernel()));
        const OBJECT_CREATIONCTX context = Context(&m_sourceClass);
        counted<MatrixSource> matrix(new MatrixSource(&context, Kernel()));
        matrix->InitInstance(nullptr, nullptr, nullptr);
        patch->AddBlock(matrix.get(), "matrix");
        IBlockOperations* logic = Add("scalar_logical_op", "logic");
        CProbeBlock* probe = Probe("probe");
        counted<IDatatypeInitInfo> size(new CIntMatrixInitInfoImpl(&context));
        dynamic_cast<IMatrixInitInfo*>(size.get())->rows = 2;
        dynamic_cast<IMatrixInitInfo*>(size.get())->columns = 2;
        Set(logic, "op_type", c.operation);
        Set(logic, "scalar_value", c.scalar);
        Link(matrix.get(), "output", logic, "input");
        Link(logic, "output", probe, "input");
        ASSERT_TRUE(Run());
        ASSERT_TRUE(probe->WaitRecords(1));
        Finish();
        const std::string text = probe->Values().front();
        std::vector<int> truth;
        counted<IDatatype> result(services.CreateDatatype("kernel", "int-matrix"));
        result->Init(size.get());
        ASSERT_TRUE(result->UnserializeFromText(text.c_str()));
        const int* data = dynamic_cast<IMatrix<int>*>(result.get())->GetData();
        for (int k = 0; k < 4; ++k)
            truth.push_back(data[k] != 0);
        EXPECT_EQ(truth, c.truth);
    }
    // A bool or an int declares no element-wise logic: the patch refuses the link.
    for (const char* scalarGenerator : {"bool_generator", "int_generator"}) {
        SCOPED_TRACE(scalarGenerator);
        patch.reset(new CPatchImpl(&services, Kernel()));
        IBlockOperations* scalar = Add(scalarGenerator, "scalar");
        IBlockOperations* logic = Add("scalar_logical_op", "logic");
        EXPECT_FALSE(patch->CanLink(Pins(scalar).GetOutputs()->GetItem("output")->GetPin(),
                                    Pins(logic).GetInputs()->GetItem("input")->GetPin()));
    }
}

}  // namespace
}  // namespace Qev::testing
