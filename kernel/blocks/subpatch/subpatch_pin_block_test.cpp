#include "kernel/blocks/subpatch/subpatch_pin_block.h"

#include <gtest/gtest.h>

#include "kernel/blocks/subpatch/subpatch_input_pin.h"
#include "kernel/blocks/subpatch/subpatch_output_pin.h"
#include "kernel/blocks/subpatch/subpatch_parameter_pin.h"
#include "kernel/blocks/subpatch/testing/subpatch_fixture.h"
#include "kernel/patch/scheduling_info_impl.h"

namespace Qev::testing {
namespace subpatch_pin_block_test {

class SubpatchPinBlockTest : public ::testing::Test, protected SubpatchFixture {
protected:
    template <class T>
    T* Make(const char* classID)
    {
        return AddAs<T>(m_patch, classID, classID);
    }
    static void SetRunning(IBlockOperations* block, bool running)
    {
        dynamic_cast<CBlockSchedulingInfoImpl*>(block->GetSchedulingInfo())->SetRunState(running ? 2 : 0);
    }
    bool Set(IBlockOperations* block, const char* id, const std::string& text)
    {
        return SetParameter(m_patch, block, id, text);
    }

    CPatchImpl* m_patch = NewPatch();
};

TEST_F(SubpatchPinBlockTest, FreshPinBlocksAreUntypedAndInheritEverything)
{
    IBlockOperations* blocks[] = {Make<CSubpatchInputPinBlockImpl>("subpatch_input_pin"),
                                  Make<CSubpatchOutputPinBlockImpl>("subpatch_output_pin")};
    for (IBlockOperations* block : blocks) {
        for (const char* id : {"id", "name", "description", "catalog_id", "class_id"})
            EXPECT_EQ(ParameterText(block, id), "") << id;
        for (const char* id : {"is_inplace", "inherit_id", "inherit_name", "inherit_description"})
            EXPECT_EQ(ParameterText(block, id), "1") << id;
        EXPECT_EQ(dynamic_cast<ISubpatchPinBlock*>(block)->GetPinDatatypeClass(), nullptr);
    }
    auto* input = dynamic_cast<CSubpatchInputPinBlockImpl*>(blocks[0]);
    EXPECT_EQ(ParameterText(input, "feedback_pin_name"), "None");
    EXPECT_TRUE(input->ActivatesSubpatch());
    EXPECT_TRUE(input->IsRequiredForInitialization());
}

TEST_F(SubpatchPinBlockTest, ATextSetFromOutsideIsNoLongerInherited)
{
    auto* pin = Make<CSubpatchOutputPinBlockImpl>("subpatch_output_pin");
    pin->SetID("level");
    pin->SetName("Level");
    EXPECT_STREQ(pin->GetID(), "level");
    EXPECT_STREQ(pin->GetName(), "Level");
    EXPECT_FALSE(pin->GetInheritId());
    EXPECT_FALSE(pin->GetInheritName());
    EXPECT_TRUE(pin->GetInheritDescription());
}

TEST_F(SubpatchPinBlockTest, NothingChangesWhileThePatchRuns)
{
    auto* pin = Make<CSubpatchInputPinBlockImpl>("subpatch_input_pin");
    pin->SetDatatypeClass(services.GetDatatypeClass("kernel", "int"));
    SetRunning(pin, true);
    EXPECT_EQ(ThrownText([&] { pin->SetName("x"); }), "Cannot change a subpatch pin name at runtime\n");
    EXPECT_EQ(ThrownText([&] { pin->SetID("x"); }), "Cannot change a subpatch pin id at runtime\n");
    EXPECT_EQ(ThrownText([&] { pin->SetDescription("x"); }), "Cannot change a subpatch pin description at runtime\n");
    EXPECT_EQ(ThrownText([&] { pin->SetDatatypeClass(nullptr); }),
              "Cannot change a subpatch pin datatype class at runtime\n");
    EXPECT_EQ(ThrownText([&] { pin->SetRequiredForExecution(false); }),
              "Cannot change a subpatch input pin required_for_execution attribute at runtime\n");
    EXPECT_EQ(ParameterText(pin, "name"), "");
    EXPECT_TRUE(pin->GetInheritName());
    // The activation setting may follow a link at run time.
    pin->SetActivatesSubpatch(false);
    EXPECT_FALSE(pin->ActivatesSubpatch());
    EXPECT_EQ(ThrownText([&] { pin->SetActivatesSubpatch(true); }),
              "Inheritance of the activates_subpatch property is disabled\n");
    SetRunning(pin, false);
}

TEST_F(SubpatchPinBlockTest, ResetMakesThePinGenericOnlyWhileStopped)
{
    auto* pin = Make<CSubpatchOutputPinBlockImpl>("subpatch_output_pin");
    pin->SetDatatypeClass(services.GetDatatypeClass("kernel", "int"));
    EXPECT_EQ(ParameterText(pin, "catalog_id"), "kernel");
    EXPECT_EQ(ParameterText(pin, "class_id"), "int");
    ASSERT_TRUE(Set(pin, "reset_datatype_class", ""));
    EXPECT_EQ(pin->GetDatatypeClass(), nullptr);
    EXPECT_EQ(ParameterText(pin, "catalog_id"), "");
    EXPECT_EQ(ParameterText(pin, "class_id"), "");
}

// A stored pin keeps the ids of a class that is not installed (its catalog was
// not loaded), so that saving the patch again keeps its type.
TEST_F(SubpatchPinBlockTest, AStoredClassIsRestoredOrItsIdsAreKept)
{
    struct Case {
        const char* catalogID;
        const char* classID;
        bool installed;
    };
    const Case cases[] = {{"kernel", "int", true}, {"base", "image", false}};
    for (const Case& c : cases) {
        auto* stored = Make<CSubpatchInputPinBlockImpl>("subpatch_input_pin");
        ASSERT_TRUE(Set(stored, "catalog_id", c.catalogID));
        ASSERT_TRUE(Set(stored, "class_id", c.classID));
        services.events.messages.clear();
        auto* loaded = Make<CSubpatchInputPinBlockImpl>("subpatch_input_pin");
        loaded->InitInstance(stored->GetSignature(), stored->GetLayout(), nullptr);
        EXPECT_EQ(loaded->GetDatatypeClass() != nullptr, c.installed) << c.classID;
        EXPECT_EQ(ParameterText(loaded, "catalog_id"), c.catalogID);
        EXPECT_EQ(ParameterText(loaded, "class_id"), c.classID);
        EXPECT_EQ(Messages(2).size(), c.installed ? 0u : 1u) << c.classID;
    }
}

// An odd number of stored items names no pair: the list is emptied.
TEST_F(SubpatchPinBlockTest, StoredRequiredInterfacesWithAnOddItemCountAreDropped)
{
    auto* stored = Make<CSubpatchInputPinBlockImpl>("subpatch_input_pin");
    ASSERT_TRUE(Set(stored, "required_interfaces_id", "kernel;arith_op;kernel"));
    auto* loaded = Make<CSubpatchInputPinBlockImpl>("subpatch_input_pin");
    loaded->InitInstance(stored->GetSignature(), stored->GetLayout(), nullptr);
    EXPECT_EQ(ParameterText(loaded, "required_interfaces_id"), "");
    EXPECT_EQ(loaded->GetRequiredInterfaces()->GetCount(), 0);
}

// A stored list with one installed interface and one of a catalog that does
// not exist keeps the first pair, warns about the second and is written again
// with the first alone.
TEST_F(SubpatchPinBlockTest, AStoredUnknownInterfaceIsDroppedWithAWarning)
{
    auto* stored = Make<CSubpatchInputPinBlockImpl>("subpatch_input_pin");
    ASSERT_TRUE(Set(stored, "required_interfaces_id", "kernel;arith_op;no_such_catalog;arith_op"));
    services.events.messages.clear();
    auto* loaded = Make<CSubpatchInputPinBlockImpl>("subpatch_input_pin");
    loaded->InitInstance(stored->GetSignature(), stored->GetLayout(), nullptr);
    EXPECT_EQ(ParameterText(loaded, "required_interfaces_id"), "kernel;arith_op");
    ASSERT_EQ(loaded->GetRequiredInterfaces()->GetCount(), 1);
    EXPECT_TRUE(loaded->GetRequiredInterfaces()->Contains("kernel", "arith_op"));
    EXPECT_EQ(Messages(2), std::vector<std::string>{"The required interface (no_such_catalog,arith_op) does not seem "
                                                    "to exhist\n"});
}

TEST_F(SubpatchPinBlockTest, FeedbackSourceFollowsItsLabel)
{
    auto* input = Make<CSubpatchInputPinBlockImpl>("subpatch_input_pin");
    auto* first = AddAs<CSubpatchOutputPinBlockImpl>(m_patch, "subpatch_output_pin", "first");
    auto* second = AddAs<CSubpatchOutputPinBlockImpl>(m_patch, "subpatch_output_pin", "second");
    input->SetFeedbackCandidates({first, second});
    ASSERT_TRUE(Set(input, "feedback_pin", "2"));
    EXPECT_EQ(input->GetFeedbackSource(), second);
    EXPECT_EQ(ParameterText(input, "feedback_pin_name"), "second");
    // Candidates in another order: the label keeps the choice.
    input->SetFeedbackCandidates({second, first});
    EXPECT_EQ(input->GetFeedbackSource(), second);
    EXPECT_EQ(ParameterText(input, "feedback_pin"), "1");
    ASSERT_TRUE(Set(input, "feedback_pin", "0"));
    EXPECT_EQ(input->GetFeedbackSource(), nullptr);
    EXPECT_EQ(ParameterText(input, "feedback_pin_name"), "None");
}

TEST_F(SubpatchPinBlockTest, ConfiguringAParameterPinTypesItWithOneSignatureEvent)
{
    auto* pin = Make<CSubpatchParameterPinBlockImpl>("subpatch_parameter_pin");
    EXPECT_EQ(pin->GetParameterDatatype(), nullptr);
    counted<IInt> value(dynamic_cast<IInt*>(services.CreateDatatype("kernel", "int")));
    value->SetValue(4);
    CSubpatchParameterPinBlockImpl::Settings settings;
    settings.name = "Gain";
    settings.runTime = false;
    services.events.signatureChanges.clear();
    pin->Configure(value.get(), settings);
    EXPECT_EQ(services.events.signatureChanges.size(), 1u);
    ASSERT_NE(pin->GetParameterPin(), nullptr);
    EXPECT_STREQ(pin->GetParameterPin()->GetName(), "Gain");
    EXPECT_FALSE(pin->GetParameterPin()->IsRunTime());
    EXPECT_EQ(ParameterText(pin, "parameter"), "4");

    // A patch that is loaded again gives the pin its stored parameter back.
    auto* loaded = Make<CSubpatchParameterPinBlockImpl>("subpatch_parameter_pin");
    loaded->InitInstance(pin->GetSignature(), pin->GetLayout(), nullptr);
    ASSERT_NE(loaded->GetParameterPin(), nullptr);
    EXPECT_EQ(ParameterText(loaded, "parameter"), "4");
    EXPECT_STREQ(loaded->GetParameterPin()->GetName(), "Gain");
    EXPECT_EQ(ParameterText(loaded, "class_id"), "int");

    ASSERT_TRUE(Set(loaded, "reset_datatype_class", ""));
    EXPECT_EQ(loaded->GetParameterDatatype(), nullptr);
}

}  // namespace subpatch_pin_block_test
}  // namespace Qev::testing
