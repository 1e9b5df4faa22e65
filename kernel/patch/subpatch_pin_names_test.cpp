// What linking tells the pin blocks of a subpatch.
#include <gtest/gtest.h>

#include "kernel/patch/patch_impl.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "kernel/patch/testing/fake_patch_services.h"
#include "qev/ISubpatchPinBlocks.h"

namespace Qev::testing {
namespace subpatch_pin_names_test {

class InputPinBlock final : public CBlockImplBase<ISubpatchInputPinBlock> {
public:
    InputPinBlock(FakePatchServices& services, FakeBlockClass& blockClass)
        : CBlockImplBase(Context(services, blockClass))
    {
        Signature().AddOutput("out", "kernel", "", nullptr, nullptr, 0);
    }
    const char* GetPinID() const override { return id.c_str(); }
    void SetPinID(const char* text) override { id = text; }
    const char* GetPinName() const override { return name.c_str(); }
    void SetPinName(const char* text) override { name = text; }
    const char* GetPinDescription() const override { return description.c_str(); }
    void SetPinDescription(const char* text) override { description = text; }
    bool InheritsID() const override { return true; }
    bool InheritsName() const override { return true; }
    bool InheritsDescription() const override { return false; }
    IObjectClass* GetPinDatatypeClass() const override { return datatypeClass; }
    void SetPinDatatypeClass(IObjectClass* c) override { datatypeClass = c; }
    void SetRequiredInterfaces(const IObjectClassReferenceCollection* interfaces) override
    {
        requiredInterfaces = interfaces ? interfaces->GetCount() : -1;
    }
    bool InheritsRequiredForInitialization() const override { return inheritInitialization; }
    bool InheritsRequiredForExecution() const override { return false; }
    bool InheritsActivatesSubpatch() const override { return true; }
    void TakeRequiredForInitialization(bool required) override
    {
        requiredForInitialization = required;
        inheritInitialization = false;
    }
    void TakeRequiredForExecution(bool) override {}
    void TakeActivatesSubpatch(bool value) override { activates = value; }
    void SetOutputPinBlocks(ICollection<IBlock>* blocks) override { offered = blocks->GetCount(); }
    void OnOutputPinBlockRelabelled(IBlock*) override { ++relabelled; }

    std::string id, name, description;
    IObjectClass* datatypeClass = nullptr;
    int requiredInterfaces = -2;
    bool inheritInitialization = true;
    bool requiredForInitialization = false;
    bool activates = false;
    int offered = -1;
    int relabelled = 0;

private:
    static const OBJECT_CREATIONCTX* Context(FakePatchServices& services, FakeBlockClass& blockClass)
    {
        static thread_local OBJECT_CREATIONCTX context;
        context.instanceID = services.NewInstanceID();
        context.objectClass = &blockClass;
        context.kernelServices = &services;
        return &context;
    }
};

class OutputPinBlock final : public CBlockImplBase<ISubpatchOutputPinBlock> {
public:
    OutputPinBlock(FakePatchServices& services, FakeBlockClass& blockClass)
        : CBlockImplBase(Context(services, blockClass))
    {
        Signature().AddInput("in", "kernel", "", false, false, 0);
    }
    const char* GetPinID() const override { return id.c_str(); }
    void SetPinID(const char* text) override { id = text; }
    const char* GetPinName() const override { return ""; }
    void SetPinName(const char*) override {}
    const char* GetPinDescription() const override { return ""; }
    void SetPinDescription(const char*) override {}
    bool InheritsID() const override { return true; }
    bool InheritsName() const override { return false; }
    bool InheritsDescription() const override { return false; }
    IObjectClass* GetPinDatatypeClass() const override { return datatypeClass; }
    void SetPinDatatypeClass(IObjectClass* c) override { datatypeClass = c; }
    std::string id;
    IObjectClass* datatypeClass = nullptr;

private:
    static const OBJECT_CREATIONCTX* Context(FakePatchServices& services, FakeBlockClass& blockClass)
    {
        static thread_local OBJECT_CREATIONCTX context;
        context.instanceID = services.NewInstanceID();
        context.objectClass = &blockClass;
        context.kernelServices = &services;
        return &context;
    }
};

TEST(SubpatchPinNames, LinkedPinBlocksInheritFromThePinAtTheOtherEnd)
{
    FakePatchServices services;
    FakeBlockClass adder{"adder"};
    FakeBlockClass pinClass{"pin"};
    static int kernel = 0;
    counted<CPatchImpl> patch(new CPatchImpl(&services, reinterpret_cast<IKernel*>(&kernel)));

    counted<FakeBlock> inner(new FakeBlock(services, adder));
    inner->InitInstance(nullptr, nullptr, nullptr);
    inner->Signature().AddInputEx("x", "X value", "", "kernel", "int", true, false, false, 0)
        ->GetRequiredInterfaces()->Add("kernel", "arith_op");
    auto* scheduling = dynamic_cast<CBlockSchedulingInfoImpl*>(inner->GetSchedulingInfo());
    scheduling->SetEventBasedActivation(true);
    scheduling->GetEventBasedActivationInfo()->SetInputActivation("x", true);
    patch->AddBlock(inner.get(), "inner");

    counted<InputPinBlock> input(new InputPinBlock(services, pinClass));
    counted<InputPinBlock> toParameter(new InputPinBlock(services, pinClass));
    counted<OutputPinBlock> output(new OutputPinBlock(services, pinClass));
    patch->BeginUpdate();
    patch->AddBlock(input.get(), "input");
    patch->AddBlock(toParameter.get(), "parameter");
    patch->AddBlock(output.get(), "output");
    patch->EndUpdate();
    EXPECT_EQ(input->offered, 1);  // the output pin blocks, after the edit

    patch->Link(input->GetOutputSignature("out")->GetPin(), inner->GetInputSignature("x")->GetPin());
    EXPECT_EQ(input->id, "inner::input::x");
    EXPECT_EQ(input->name, "X value");
    EXPECT_STREQ(input->datatypeClass->GetID(), "int");
    EXPECT_EQ(input->requiredInterfaces, 1);
    EXPECT_TRUE(input->requiredForInitialization);
    EXPECT_TRUE(input->activates);

    patch->Link(toParameter->GetOutputSignature("out")->GetPin(), inner->Signature().GetParameter("gain")->GetPin());
    EXPECT_EQ(toParameter->id, "inner::parameter::gain");

    patch->Link(inner->GetOutputSignature("out")->GetPin(), output->GetInputSignature("in")->GetPin());
    EXPECT_EQ(output->id, "inner::output::out");
    EXPECT_STREQ(output->datatypeClass->GetID(), "int");

    patch->SetBlockLabel(output.get(), "result");
    EXPECT_EQ(input->relabelled, 1);
}

}  // namespace subpatch_pin_names_test
}  // namespace Qev::testing
