// Every kernel block on a signature stored before, as a loaded patch gives it:
// its own signature of the same class is kept with its values, and a stored
// signature that lacks what the block checks is replaced by a fresh one.
#include <gtest/gtest.h>

#include <string>

#include "kernel/blocks/block_registry.h"
#include "kernel/blocks/testing/block_fixture.h"
#include "kernel/patch/block_signature_impl.h"
#include "kernel/patch/pin_signature_impl.h"
#include "qev/IScalarDatatypes.h"

namespace Qev::testing {
namespace stored_signature_test {

// The classes whose stored signature is checked (the matrix generators need
// init infos that the test services cannot make; the placeholder keeps any
// signature).
bool Checked(const std::string& classID)
{
    return !BlockFixture::NeedsInitInfos(classID) && classID != "block_placeholder";
}

// A parameter that the user may set at design time with a new value, and that
// value; none when the block has no such parameter of a kind the test writes.
struct changed_parameter {
    std::string id;
    std::string value;
};

changed_parameter ChangeableParameter(IBlockOperations* block)
{
    IPinSignatureCollection<IParameterPinSignature>* parameters = BlockFixture::Pins(block).GetParameters();
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i) {
        IParameterPinSignature* parameter = parameters->GetAt(i);
        if (!parameter->IsDesignTime() || !parameter->IsEnabled())
            continue;
        const std::string classID = parameter->GetDatatypeClass()->GetID();
        if (classID == "bool")
            return {parameter->GetID(), ValueText(parameter->GetDatatype()) == "1" ? "0" : "1"};
    }
    return {};
}

// Whether the block reported a stored signature that its check refused.
bool Rebuilt(const BlockFixture& fixture)
{
    for (const std::string& text : fixture.Messages(MESSAGE_LEVEL_WARNING))
        if (text.find("refused in method InitInstance, is declared afresh") != std::string::npos)
            return true;
    return false;
}

TEST(StoredSignatureTest, EveryBlockKeepsAStoredSignatureOfItsOwnClassWithItsValues)
{
    for (const kernel_block_row& row : KernelBlockRows()) {
        if (!Checked(row.classID))
            continue;
        SCOPED_TRACE(row.classID);
        BlockFixture fixture;
        IBlockOperations* stored = fixture.Make(row.classID);
        const changed_parameter changed = ChangeableParameter(stored);
        if (!changed.id.empty()) {
            ASSERT_TRUE(fixture.SetParameter(stored, changed.id.c_str(), changed.value));
        }
        fixture.ClearEvents();
        IBlockOperations* loaded = fixture.Make(row.classID, stored->GetSignature(), stored->GetLayout());
        EXPECT_FALSE(Rebuilt(fixture)) << ::testing::PrintToString(fixture.Messages(MESSAGE_LEVEL_WARNING));
        EXPECT_EQ(loaded->GetSignature(), stored->GetSignature());
        if (!changed.id.empty()) {
            EXPECT_EQ(ValueText(BlockFixture::Parameter(loaded, changed.id.c_str())), changed.value) << changed.id;
        }
    }
}

// A stored signature without the block's first output (or, for a block
// without outputs or one that checks only its operands, its first input) is
// one of an earlier version of the class: the block reports it and builds its
// signature afresh.
TEST(StoredSignatureTest, AStoredSignatureWithoutAPinOfTheBlockIsRebuilt)
{
    for (const kernel_block_row& row : KernelBlockRows()) {
        if (!Checked(row.classID))
            continue;
        SCOPED_TRACE(row.classID);
        BlockFixture fixture;
        IBlockOperations* stored = fixture.Make(row.classID);
        IBlockSignatureOperations& pins = BlockFixture::Pins(stored);
        std::string removed;
        // The comparison checks its operands against "num_inputs", not its output.
        bool output = pins.GetOutputs()->GetCount() > 0 && std::string(row.classID) != "comparison_op";
        if (output) {
            removed = pins.GetOutputs()->GetAt(0)->GetID();
            pins.RemoveOutput(removed.c_str());
        } else if (pins.GetInputs()->GetCount() > 0) {
            removed = pins.GetInputs()->GetAt(0)->GetID();
            pins.RemoveInput(removed.c_str());
        } else {
            continue;
        }
        fixture.ClearEvents();
        IBlockOperations* loaded = fixture.Make(row.classID, stored->GetSignature(), stored->GetLayout());
        EXPECT_TRUE(Rebuilt(fixture)) << removed;
        IBlockSignatureOperations& rebuilt = BlockFixture::Pins(loaded);
        EXPECT_TRUE(output ? rebuilt.GetOutputs()->Contains(removed.c_str())
                           : rebuilt.GetInputs()->Contains(removed.c_str()))
            << removed;
    }
}

// Every block with an in-place output, stored with that output declared again
// without its in-place id: the block would write into its input while its
// readers look at the output, so it reports the stored signature and builds
// its own, in place again.
TEST(StoredSignatureTest, AStoredOutputThatLostItsInPlaceIdIsRebuilt)
{
    int inPlaceBlocks = 0;
    for (const kernel_block_row& row : KernelBlockRows()) {
        if (!Checked(row.classID))
            continue;
        BlockFixture fixture;
        IBlockOperations* stored = fixture.Make(row.classID);
        IBlockSignatureOperations& pins = BlockFixture::Pins(stored);
        IOutputPinSignature* output = nullptr;
        for (std::int32_t i = 0; i < pins.GetOutputs()->GetCount() && !output; ++i)
            if (pins.GetOutputs()->GetAt(i)->HasInPlaceId())
                output = pins.GetOutputs()->GetAt(i);
        if (!output)
            continue;
        SCOPED_TRACE(row.classID);
        ++inPlaceBlocks;
        const std::string id = output->GetID(), input = output->GetInPlaceId(), name = output->GetName(),
                          description = output->GetDescription(), inherited = output->GetInheritedId(),
                          classID = output->GetDatatypeClass()->GetID();
        const std::int32_t group = output->GetGroupIndex();
        // Declared again from nothing: the kernel's blocks give outputs of the kernel's own classes.
        pins.RemoveOutput(id.c_str());
        pins.AddOutputEx(id.c_str(), name.c_str(), description.c_str(), "kernel", classID.c_str(), "",
                         inherited.c_str(), group);
        ASSERT_FALSE(pins.GetOutputs()->GetItem(id.c_str())->HasInPlaceId());
        fixture.ClearEvents();
        IBlockOperations* loaded = fixture.Make(row.classID, stored->GetSignature(), stored->GetLayout());
        ASSERT_TRUE(Rebuilt(fixture));
        const std::string reason = "The stored output \"" + id + "\" is in place of \"\" instead of the input \"" + input + "\"";
        EXPECT_NE(fixture.Messages(MESSAGE_LEVEL_WARNING).front().find(reason), std::string::npos)
            << fixture.Messages(MESSAGE_LEVEL_WARNING).front();
        EXPECT_TRUE(fixture.Messages(MESSAGE_LEVEL_CRITICAL_ERROR).empty())
            << fixture.Messages(MESSAGE_LEVEL_CRITICAL_ERROR).front();
        EXPECT_STREQ(BlockFixture::Pins(loaded).GetOutputs()->GetItem(id.c_str())->GetInPlaceId(), input.c_str());
    }
    EXPECT_GE(inPlaceBlocks, 7);  // threshold, monadic and scalar operations, weighted sum
}

// Stored signatures of another shape that the blocks' own checks find (a
// renamed system-key parameter, more pins than the count parameter says):
// each is rebuilt, with the block's reason.
TEST(StoredSignatureTest, BlocksRefuseStoredSignaturesOfAnotherShape)
{
    struct Case {
        const char* classID;
        void (*change)(IBlockOperations* stored);
        const char* reason;  // in the report; null: the check gives no text of its own
    };
    const Case cases[] = {
        {"bang_generator",
         [](IBlockOperations* stored) {
             auto* parameter = dynamic_cast<CParameterPinSignatureImpl*>(
                 BlockFixture::Pins(stored).GetParameters()->GetItem("system-key_press"));
             parameter->SetName("Global KeyPress");
         },
         nullptr},
        {"output_selector",
         [](IBlockOperations* stored) {
             dynamic_cast<IInt*>(BlockFixture::Parameter(stored, "num_outputs"))->SetValue(1);
         },
         "The number of outputs does not match the value of the corresponding parameter.\n"},
        {"comparison_op",
         [](IBlockOperations* stored) {
             dynamic_cast<IInt*>(BlockFixture::Parameter(stored, "num_inputs"))->SetValue(1);
         },
         "The number of inputs of the signature does not match the value specified by the parameter of the "
         "block.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classID);
        BlockFixture fixture;
        IBlockOperations* stored = fixture.Make(c.classID);
        c.change(stored);
        fixture.ClearEvents();
        IBlockOperations* loaded = fixture.Make(c.classID, stored->GetSignature(), stored->GetLayout());
        ASSERT_TRUE(Rebuilt(fixture));
        if (c.reason) {
            EXPECT_NE(fixture.Messages(MESSAGE_LEVEL_WARNING).front().find(c.reason), std::string::npos)
                << fixture.Messages(MESSAGE_LEVEL_WARNING).front();
        }
        EXPECT_NE(loaded->GetSignature(), stored->GetSignature());
    }
}

}  // namespace stored_signature_test
}  // namespace Qev::testing
