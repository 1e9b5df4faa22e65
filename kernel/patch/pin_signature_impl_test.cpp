#include "kernel/patch/pin_signature_impl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "kernel/patch/block_signature_impl.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "kernel/patch/testing/fake_engine.h"
#include "kernel/patch/testing/fake_patch_services.h"
#include "qev/IScalarDatatypes.h"

namespace Qev::testing {
namespace pin_signature_impl_test {

class PinSignatureTest : public ::testing::Test {
protected:
    counted<FakeBlock> MakeBlock() { return counted<FakeBlock>(new FakeBlock(services, blockClass)); }

    FakePatchServices services;
    FakeBlockClass blockClass{"adder"};
};

// A patch holds four pins and their signatures per block: the flags of the
// derived pins and signatures lie in the tail of their bases.
TEST(PinObjects, DerivedFlagsTakeNoRoomOfTheirOwn)
{
    EXPECT_EQ(sizeof(CBlockInputPinImpl), sizeof(CBlockParameterPinImpl));
    EXPECT_EQ(sizeof(CBlockOutputPinImpl), sizeof(CBlockParameterPinImpl));
    EXPECT_LE(sizeof(CBlockParameterPinImpl), 13 * sizeof(void*));
    EXPECT_LE(sizeof(CParameterPinSignatureImpl), 13 * sizeof(void*));
    EXPECT_LE(sizeof(CInputPinSignatureImpl), 23 * sizeof(void*));
}

TEST_F(PinSignatureTest, ParameterHasDomainOnlyWithBothIds)
{
    struct Case {
        const char* catalogID;
        const char* classID;
        bool hasDomain;
    };
    const Case cases[] = {
        {"", "", false},
        {"kernel", "", false},
        {"", "int-domain", false},
        {nullptr, "int-domain", false},
        {"kernel", "int-domain", true},
    };
    auto block = MakeBlock();
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = "p" + std::to_string(n++);
        IParameterPinSignature* p = block->Signature().AddParameter(id.c_str(), "kernel", "int", c.catalogID,
                                                                    c.classID, nullptr, 0);
        EXPECT_EQ(p->GetDomain() != nullptr, c.hasDomain) << id;
    }
}

TEST_F(PinSignatureTest, RemoveDuplicatesFollowsKernelPropertyOnlyInModeZero)
{
    struct Case {
        const char* property;  // null: absent
        int mode;
        bool expected;
    };
    const Case cases[] = {
        {nullptr, 0, true}, {"1", 0, true}, {"0", 0, false}, {"0", 1, true},
        {"1", 2, false},    {nullptr, 2, false}, {"0", 7, false},
    };
    for (const Case& c : cases) {
        FakePatchServices local;
        if (c.property)
            local.SetKernelProperty("remove_duplicates", c.property);
        counted<FakeBlock> block(new FakeBlock(local, blockClass));
        IParameterPinSignature* p = block->Signature().AddParameter("x", "kernel", "int", "", "", nullptr, 0);
        p->SetRemoveDuplicatesMode(c.mode);
        EXPECT_EQ(p->GetRemoveDuplicates(), c.expected) << (c.property ? c.property : "absent") << " " << c.mode;
    }
}

TEST_F(PinSignatureTest, InputIsRequiredOnlyWhenBothFlagsAre)
{
    const bool flags[][3] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    auto block = MakeBlock();
    int n = 0;
    for (const auto& f : flags) {
        const std::string id = "in" + std::to_string(n++);
        IInputPinSignature* in = block->Signature().AddInput(id.c_str(), "kernel", "int", f[0], f[1], false, 0);
        EXPECT_EQ(in->IsRequiredForInitialization(), f[0]);
        EXPECT_EQ(in->IsRequiredForExecution(), f[1]);
        EXPECT_EQ(in->IsRequired(), f[2]) << id;
    }
}

TEST_F(PinSignatureTest, OutputFindsItsInPlaceAndInheritedInputs)
{
    auto block = MakeBlock();
    IInputPinSignature* a = block->Signature().AddInput("a", "kernel", "int", true, false, 0);
    IOutputPinSignature* same = block->Signature().AddOutput("o", "kernel", "int", "a", "a", 0);
    IOutputPinSignature* lost = block->Signature().AddOutput("lost", "kernel", "int", "nothing", nullptr, 0);
    IOutputPinSignature* plain = block->Signature().AddOutput("plain", "kernel", "int", nullptr, "", 0);

    EXPECT_EQ(same->GetInPlaceInput(), a);
    EXPECT_EQ(same->GetInheritedInput(), a);
    EXPECT_TRUE(lost->HasInPlaceId());
    EXPECT_FALSE(lost->HasInheritedId());
    EXPECT_FALSE(plain->HasInPlaceId());
    EXPECT_STREQ(plain->GetInPlaceId(), "");
    EXPECT_EQ(ThrownText([&] { lost->GetInPlaceInput(); }),
              "The item specified was not found in the collection.\nClass identifier (ClassID) of the searched "
              "item was \"nothing\".\n");
}

TEST_F(PinSignatureTest, ClassTextsWinOverStoredTexts)
{
    auto block = MakeBlock();
    IBlockSignatureOperations& signature = block->Signature();
    IInputPinSignature* in = signature.AddInputEx("in", "Stored", "Stored text", "kernel", "int", true, false, 0);
    EXPECT_STREQ(in->GetName(), "Stored");

    signature.SetClassTexts(true);
    EXPECT_STREQ(in->GetName(), "Stored");  // the class has no text for it yet
    blockClass.SetInputName("in", "From class");
    blockClass.SetInputDescription("in", "Class text");
    EXPECT_STREQ(in->GetName(), "From class");
    EXPECT_STREQ(in->GetDescription(), "Class text");

    // Declared with class texts on, the texts go to the class.
    IParameterPinSignature* p = signature.AddParameterEx("gain", "Gain", "The gain", "kernel", "double", "", "",
                                                         nullptr, 0);
    EXPECT_STREQ(blockClass.GetParameterName("gain"), "Gain");
    EXPECT_STREQ(p->GetDescription(), "The gain");
    // Sync pins keep their empty texts.
    EXPECT_STREQ(signature.GetSyncInSignature()->GetName(), "");
}

TEST_F(PinSignatureTest, CollectionLookupsCompareWholeIds)
{
    auto block = MakeBlock();
    IBlockSignatureOperations& signature = block->Signature();
    signature.AddInput("ab", "kernel", "int", true, false, 0);
    signature.AddInput("a", "kernel", "int", true, false, 0);
    IPinSignatureCollection<IInputPinSignature>* inputs = signature.GetInputs();

    EXPECT_EQ(inputs->IndexOf("a"), 1);
    EXPECT_TRUE(inputs->Contains("ab"));
    EXPECT_FALSE(inputs->Contains("A"));
    EXPECT_EQ(ThrownText([&] { inputs->IndexOf(""); }),
              "The item specified was not found in the collection.\nClass identifier (ClassID) of the searched "
              "item was \"\".\n");
    EXPECT_EQ(ThrownText([&] { inputs->GetAt(2); }),
              "Error while accessing a collection.\nValid range index is [0-1]\nRequired index is 2.\n");
}

// Past a few pins the lookups go through an index of the ids: every change
// of the collection leaves them what a walk of its pins finds (the first of
// two pins of one id).
TEST_F(PinSignatureTest, LookupsOfManyPinsFindWhatAWalkFinds)
{
    auto block = MakeBlock();
    IBlockSignatureOperations& signature = block->Signature();
    IPinSignatureCollection<IInputPinSignature>* inputs = signature.GetInputs();
    const auto walked = [&](const std::string& id) {
        for (std::int32_t i = 0; i < inputs->GetSize(); ++i)
            if (id == inputs->GetAt(i)->GetID())
                return i;
        return std::int32_t{-1};
    };
    const auto expectLookups = [&](const char* step) {
        for (int n = 0; n < 45; ++n) {
            const std::string id = "in" + std::to_string(n);
            const std::int32_t index = walked(id);
            EXPECT_EQ(inputs->Contains(id.c_str()), index >= 0) << step << " " << id;
            if (index >= 0) {
                EXPECT_EQ(inputs->IndexOf(id.c_str()), index) << step << " " << id;
            }
        }
    };
    for (int n = 0; n < 40; ++n)
        signature.AddInput(("in" + std::to_string(n)).c_str(), "kernel", "int", true, false, 0);
    expectLookups("added");
    signature.RemoveInput("in39");
    expectLookups("the last removed");
    signature.RemoveInput("in5");
    expectLookups("one in the middle removed");
    counted<IInputPinSignature> first(inputs->GetAt(0));
    inputs->Add(first.get());
    expectLookups("a second pin of an id added");
    EXPECT_EQ(inputs->IndexOf("in0"), 0);
    inputs->RemoveAt(0);
    expectLookups("the first of the two removed");
    EXPECT_EQ(inputs->IndexOf("in0"), inputs->GetSize() - 1);
    counted<IInputPinSignature> seventh(inputs->GetItem("in7"));
    inputs->SetAt(2, seventh.get());
    expectLookups("one set over another");
    EXPECT_EQ(inputs->IndexOf("in7"), 2);
    inputs->RemoveAt(inputs->GetSize() - 1);
    expectLookups("the last, a second of its id, removed");
    inputs->Clear();
    expectLookups("cleared");
    EXPECT_FALSE(inputs->Contains("in1"));
}

TEST_F(PinSignatureTest, SyncPinsHaveFixedIdsAndNoDatatype)
{
    auto block = MakeBlock();
    const ISyncInPinSignature* in = block->Signature().GetSyncInSignature();
    const ISyncOutPinSignature* out = block->Signature().GetSyncOutSignature();
    EXPECT_STREQ(in->GetID(), "kernel::sync_in");
    EXPECT_STREQ(out->GetID(), "kernel::sync_out");
    EXPECT_EQ(const_cast<ISyncInPinSignature*>(in)->GetDatatypeClass(), nullptr);
    EXPECT_EQ(in->GetDatatype(), nullptr);
    EXPECT_EQ(in->GetPin()->GetPinSignature(), in);
    EXPECT_EQ(out->GetPin()->GetBlock(), block.get());
}

TEST_F(PinSignatureTest, ConstructionNeedsServicesPinAndBlock)
{
    auto block = MakeBlock();
    IObjectClass* intClass = services.GetDatatypeClass("kernel", "int");
    counted<CBlockInputPinImpl> pin(new CBlockInputPinImpl(&services, block.get()));
    EXPECT_EQ(ThrownText([&] { CInputPinSignatureImpl(intClass, pin.get(), nullptr, block.get(), "x", 1, 1, 0); }),
              "Null pointer to kernel services.\n");
    EXPECT_EQ(ThrownText([&] { CInputPinSignatureImpl(intClass, nullptr, &services, block.get(), "x", 1, 1, 0); }),
              "Null pointer to kernel pin.\n");
    EXPECT_EQ(ThrownText([&] { CInputPinSignatureImpl(intClass, pin.get(), &services, nullptr, "x", 1, 1, 0); }),
              "Null pointer to block.\n");
    EXPECT_EQ(ThrownText([&] { CBlockInputPinImpl(&services, nullptr); }), "Null pointer to block.\n");
}

TEST_F(PinSignatureTest, OutputDatatypeIsCreatedOnce)
{
    auto block = MakeBlock();
    block->Signature().AddOutput("o", "kernel", "int", nullptr, nullptr, 0);
    auto* output = dynamic_cast<COutputPinSignatureImpl*>(block->Signature().GetOutputs()->GetItem("o"));
    ASSERT_NE(output, nullptr);
    output->CreateDatatype("kernel", "int");
    EXPECT_NE(dynamic_cast<IInt*>(output->GetDatatype()), nullptr);
    EXPECT_EQ(ThrownText([&] { output->CreateDatatype("kernel", "int"); }),
              "The datatype has already been created.\n");
}

TEST_F(PinSignatureTest, ValueListenersAreCalledInOrderUntilRemoved)
{
    auto block = MakeBlock();
    block->Signature().AddOutput("o", "kernel", "int", nullptr, nullptr, 0);
    auto* output = dynamic_cast<COutputPinSignatureImpl*>(block->Signature().GetOutputs()->GetItem("o"));
    output->CreateDatatype("kernel", "int");
    std::vector<std::string> calls;
    auto first = output->AddValueListener([&](IDatatype* value, TIME time) {
        calls.push_back("first " + ValueText(value) + " " + std::to_string(time));
    });
    auto second = output->AddValueListener([&](IDatatype*, TIME time) {
        calls.push_back("second " + std::to_string(time));
    });
    dynamic_cast<IInt*>(output->GetDatatype())->SetValue(7);
    output->NotifyValueListeners(10);
    output->RemoveValueListener(first);
    output->NotifyValueListeners(20);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 7 10", "second 10", "second 20"}));
}

// The listener state of a pin is made with its first listener: listeners added
// from several threads at once all land, and a pin that never had one is
// notified and cleared without effect.
TEST_F(PinSignatureTest, FirstListenersAddedFromManyThreadsAllLand)
{
    auto block = MakeBlock();
    block->Signature().AddOutput("o", "kernel", "int", nullptr, nullptr, 0);
    IInputPinSignature* in = block->Signature().AddInput("in", "kernel", "int", true, false, 0);
    auto* output = dynamic_cast<COutputPinSignatureImpl*>(block->Signature().GetOutputs()->GetItem("o"));
    auto* input = dynamic_cast<CInputPinSignatureImpl*>(in);
    output->CreateDatatype("kernel", "int");
    output->NotifyValueListeners(5);
    output->RemoveValueListener(std::make_shared<COutputPinSignatureImpl::ValueListener>());
    input->NotifyValueListener(output->GetDatatype());
    input->SetValueListener({});
    EXPECT_FALSE(input->HasValueListener());

    constexpr int kThreads = 8;
    std::atomic<int> outputCalls{0};
    std::atomic<int> inputCalls{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            output->AddValueListener([&](IDatatype*, TIME) { ++outputCalls; });
            input->SetValueListener([&](IInputPinSignature*, IDatatype*) { ++inputCalls; });
        });
    for (std::thread& thread : threads)
        thread.join();
    output->NotifyValueListeners(10);
    EXPECT_EQ(outputCalls.load(), kThreads);
    ASSERT_TRUE(input->HasValueListener());
    input->NotifyValueListener(output->GetDatatype());
    EXPECT_EQ(inputCalls.load(), 1);
    input->SetValueListener({});
    EXPECT_FALSE(input->HasValueListener());
}

TEST_F(PinSignatureTest, InputCopyIsKeptUnlessOneActivatingInputDrivesTheBlock)
{
    auto block = MakeBlock();
    IInputPinSignature* in = block->Signature().AddInput("in", "kernel", "int", true, false, 0);
    block->Signature().AddInput("other", "kernel", "int", true, false, 0);
    auto* input = dynamic_cast<CInputPinSignatureImpl*>(in);
    auto* scheduling = dynamic_cast<CBlockSchedulingInfoImpl*>(block->GetSchedulingInfo());
    counted<IDatatype> linked(services.CreateDatatype("kernel", "int"));
    dynamic_cast<IInt*>(linked.get())->SetValue(5);
    linked->SetCreationTime(123);

    // Without a datatype there is nothing to copy.
    input->UpdateCopyPolicy();
    EXPECT_FALSE(input->IsCopyNeeded());

    input->SetDatatype(linked.get());
    input->UpdateCopyPolicy();
    ASSERT_TRUE(input->IsCopyNeeded());
    EXPECT_EQ(ValueText(input->GetInputCopy()), "5");
    EXPECT_EQ(input->GetInputCopy()->GetCreationTime(), 123);

    // Snapshot and restore move value and times between the two.
    dynamic_cast<IInt*>(linked.get())->SetValue(6);
    input->SnapshotInput();
    dynamic_cast<IInt*>(linked.get())->SetValue(9);
    input->RestoreInput();
    EXPECT_EQ(ValueText(linked.get()), "6");

    FakeEngine engine;
    scheduling->SetEventBasedActivation(true);
    scheduling->AttachEngine(&engine);
    scheduling->GetEventBasedActivationInfo()->SetInputActivation("in", true);
    input->UpdateCopyPolicy();
    EXPECT_FALSE(input->IsCopyNeeded());

    // A second activating input, a kernel event or another kind brings the copy back.
    scheduling->GetEventBasedActivationInfo()->AddKernelEvent("kernel", "clock-tick");
    input->UpdateCopyPolicy();
    EXPECT_TRUE(input->IsCopyNeeded());
    scheduling->GetEventBasedActivationInfo()->RemoveKernelEvent("kernel", "clock-tick");
    scheduling->SetOnRequestActivation(true);
    input->UpdateCopyPolicy();
    EXPECT_TRUE(input->IsCopyNeeded());
    scheduling->AttachEngine(nullptr);
}

}  // namespace pin_signature_impl_test
}  // namespace Qev::testing
