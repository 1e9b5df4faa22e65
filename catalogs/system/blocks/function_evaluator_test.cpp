// The function evaluator made by the kernel from the module QevSystem: its
// inputs following num_inputs, its output, its failures, its picture, and
// the block in patches run by the kernel's engine, saved and loaded again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "catalogs/system/blocks/formula/formula_picture.h"
#include "common/files/test_folder.h"
#include "kernel/objects/module_bitmaps.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace function_evaluator_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::ElementsAre;

constexpr const char* kClass = "function_evaluator";
constexpr const char* kSystem = "system";

void Set(DrivenBlock& block, const char* input, double value)
{
    IDatatype* datatype = Pins(block.Block()).GetInputs()->GetItem(input)->GetDatatype();
    if (!datatype)
        datatype = block.Feed(input, "double");
    dynamic_cast<IDouble&>(*datatype).SetValue(value);
    Renew(datatype);
}

double Output(IBlock* block)
{
    return dynamic_cast<IDouble&>(*Pins(block).GetOutputs()->GetItem("output")->GetDatatype()).GetValue();
}

IBlockOperations& Ops(IBlock* block) { return dynamic_cast<IBlockOperations&>(*block); }

IBlockLayoutOperations* LayoutOf(IBlock* block)
{
    return dynamic_cast<IBlockLayoutOperations*>(Ops(block).GetLayout());
}

bool SubscribesPatchStart(IBlock* block)
{
    return Ops(block).GetSchedulingInfo()->GetEventBasedActivationInfo()->GetEventIDs()->Contains("kernel",
                                                                                               "patch-start");
}

TEST(FunctionEvaluator, TheDefaultBlockHasOneRequiredInputAndFailsInitWithSyntaxError)
{
    DrivenBlock block(kClass, kSystem);
    EXPECT_THAT(InputIDs(block.Block()), ElementsAre("input_1"));
    IInputPinSignature* input = Pins(block.Block()).GetInputs()->GetItem("input_1");
    EXPECT_STREQ(input->GetName(), "Input 1");
    EXPECT_STREQ(input->GetDescription(), "This input represent the 0th operand involved in the operation.");
    EXPECT_TRUE(input->IsRequiredForExecution());
    EXPECT_EQ(block.GetInt("num_inputs"), 1);
    EXPECT_EQ(ParameterText(block.Block(), "expression"), "");
    ASSERT_NE(LayoutOf(block.Block()), nullptr);
    EXPECT_FALSE(LayoutOf(block.Block())->HasDisplayWindow());
    block.Feed("input_1", "double");
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front(), "3: Syntax error");
}

// An expression that does not parse fails Init with where it stops making
// sense.
TEST(FunctionEvaluator, ASyntaxErrorSaysWhere)
{
    struct Case {
        const char* expression;
        const char* told;
    } cases[] = {
        {"1e2", "3: Syntax error at character 2 of \"1e2\": \"e2\" is not understood"},
        {"x1+", "3: Syntax error at character 3 of \"x1+\": \"+\" is not understood"},
        {"(x1", "3: Syntax error at character 1 of \"(x1\": \"(x1\" is not understood"},
        {"x1 \xFF", "3: Syntax error at character 3 of \"x1 \\xFF\": \" \\xFF\" is not understood"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        DrivenBlock block(kClass, kSystem);
        ASSERT_TRUE(block.SetString("expression", c.expression));
        block.Feed("input_1", "double");
        EXPECT_FALSE(block.Start());
        ASSERT_FALSE(block.messages.empty());
        EXPECT_EQ(block.messages.front(), c.told);
        block.Finish();
    }
}

TEST(FunctionEvaluator, AddsTheOperandsOfTwoInputsAndStampsTheOutputWithTheClockTime)
{
    DrivenBlock block(kClass, kSystem);
    ASSERT_TRUE(block.SetInt("num_inputs", 2));
    ASSERT_TRUE(block.SetString("expression", "x1+x2"));
    Set(block, "input_1", 1.0);
    Set(block, "input_2", 2.0);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Output(block.Block()), 3.0);
    EXPECT_TRUE(block.Renewed("output"));
    const TIME stamped = block.Output("output")->GetCreationTime();
    Set(block, "input_2", 5.0);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Output(block.Block()), 6.0);
    EXPECT_GT(block.Output("output")->GetCreationTime(), stamped);
    EXPECT_TRUE(block.messages.empty());
}

TEST(FunctionEvaluator, InputsFollowNumInputsDownAndBackUp)
{
    DrivenBlock block(kClass, kSystem);
    ASSERT_TRUE(block.SetInt("num_inputs", 3));
    EXPECT_THAT(InputIDs(block.Block()), ElementsAre("input_1", "input_2", "input_3"));
    IInputPinSignature* third = Pins(block.Block()).GetInputs()->GetItem("input_3");
    EXPECT_STREQ(third->GetName(), "Input 3");
    EXPECT_STREQ(third->GetDescription(), "This input represent the 2th operand involved in the operation.");
    EXPECT_FALSE(third->IsRequiredForExecution());
    ASSERT_TRUE(block.SetInt("num_inputs", 1));
    EXPECT_THAT(InputIDs(block.Block()), ElementsAre("input_1"));
    ASSERT_TRUE(block.SetInt("num_inputs", 3));
    EXPECT_THAT(InputIDs(block.Block()), ElementsAre("input_1", "input_2", "input_3"));
    EXPECT_EQ(block.signatureChanges, 3);
    // Setting the same count again changes nothing; a negative count is refused.
    ASSERT_TRUE(block.SetInt("num_inputs", 3));
    EXPECT_EQ(block.signatureChanges, 3);
    EXPECT_FALSE(block.SetInt("num_inputs", -1));
    EXPECT_EQ(block.GetInt("num_inputs"), 3);
}

TEST(FunctionEvaluator, WithoutInputsItRunsAtPatchStartOnConstants)
{
    DrivenBlock block(kClass, kSystem);
    EXPECT_FALSE(SubscribesPatchStart(block.Block()));
    ASSERT_TRUE(block.SetInt("num_inputs", 0));
    EXPECT_TRUE(InputIDs(block.Block()).empty());
    EXPECT_TRUE(SubscribesPatchStart(block.Block()));
    ASSERT_TRUE(block.SetString("expression", "2*pi"));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Output(block.Block()), 6.283185307179586);
    block.Finish();
    // Inputs again: no longer started by the patch.
    ASSERT_TRUE(block.SetInt("num_inputs", 1));
    EXPECT_FALSE(SubscribesPatchStart(block.Block()));
}

TEST(FunctionEvaluator, AVariableBeyondTheInputsOrUnlinkedIsReportedAtEachExecuteAndTheOutputKept)
{
    DrivenBlock block(kClass, kSystem);
    ASSERT_TRUE(block.SetInt("num_inputs", 2));
    ASSERT_TRUE(block.SetString("expression", "x1+x3"));
    Set(block, "input_1", 1.0);
    Set(block, "input_2", 2.0);
    ASSERT_TRUE(block.Start());
    EXPECT_TRUE(block.messages.empty());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(block.Execute());
        EXPECT_EQ(Output(block.Block()), 0.0);
        EXPECT_FALSE(block.Renewed("output"));
    }
    // Every Execute fails alike; the block base keeps a text quiet while it
    // repeats from one execution to the next.
    ASSERT_EQ(block.messages.size(), 1u);
    EXPECT_EQ(block.messages[0],
              "3: The item specified was not found in the collection.\nClass identifier (ClassID) of the searched "
              "item was \"input_3\".\n");
    block.Finish();
    // Input 2 without a link: its id in the message.
    DrivenBlock unlinked(kClass, kSystem);
    ASSERT_TRUE(unlinked.SetInt("num_inputs", 2));
    ASSERT_TRUE(unlinked.SetString("expression", "x2*2"));
    Set(unlinked, "input_1", 1.0);
    ASSERT_TRUE(unlinked.Start());
    EXPECT_TRUE(unlinked.Execute());
    EXPECT_THAT(unlinked.messages, ElementsAre("3: Input input_2 isn't connected"));
}

// A long flat sum is an expression like any other; one that nests beyond the
// bound is refused with a text that says so.
TEST(FunctionEvaluator, ALongSumRunsAndTooDeepANestingIsRefusedWithItsReason)
{
    DrivenBlock block(kClass, kSystem);
    std::string sum = "x1";
    for (int i = 0; i < 299; ++i)
        sum += "+x1";
    ASSERT_TRUE(block.SetString("expression", sum));
    Set(block, "input_1", 2.0);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Output(block.Block()), 600.0);
    block.Finish();

    DrivenBlock nested(kClass, kSystem);
    ASSERT_TRUE(nested.SetString("expression", std::string(300, '(') + "x1" + std::string(300, ')')));
    Set(nested, "input_1", 2.0);
    EXPECT_FALSE(nested.Start());
    ASSERT_FALSE(nested.messages.empty());
    EXPECT_EQ(nested.messages.front(), std::string("3: ") + system::formula::kTooDeepText);
}

TEST(FunctionEvaluator, ItsPictureIsTheTypesetFormulaGivenToItsLayout)
{
    DrivenBlock block(kClass, kSystem);
    auto* layout = LayoutOf(block.Block());
    ASSERT_NE(layout, nullptr);
    ASSERT_TRUE(block.SetString("expression", "sqrt(x1)/(x1^2)"));
    EXPECT_EQ(block.bitmapChanges, 1);
    ASSERT_NE(layout->GetBitmap(), nullptr);
    EXPECT_EQ(layout->GetBitmap()->picture, system::formula::DrawFormula("sqrt(x1)/(x1^2)"));
    ASSERT_TRUE(block.SetString("expression", "sqrt( x1 )"));
    EXPECT_EQ(block.bitmapChanges, 2);
    EXPECT_EQ(layout->GetBitmap()->picture, system::formula::DrawFormula(""));
}

// ---- In patches ------------------------------------------------------------------------

// Runs a patch on the kernel's engine while the function checks it.
void WhileRunning(IPatch& patch, const std::function<void()>& checks)
{
    Held<IEngine> engine(TestKernel().CreateEngine());
    ASSERT_TRUE(engine->Initialize(&patch, nullptr, RUN_LEVEL_PRODUCTION, 0));
    EXPECT_TRUE(engine->Check() && engine->Start());
    checks();
    engine->Stop();
    engine->Deinitialize();
}

TEST(FunctionEvaluatorPatch, AnEvaluatorWithoutInputsComputesAtStartBeforeAndAfterBeingSavedAndLoaded)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* constant = patch.Add(kSystem, kClass, "constant");
    ASSERT_TRUE(SetInt(constant, "num_inputs", 0));
    ASSERT_TRUE(SetString(constant, "expression", "2*pi"));
    ASSERT_TRUE(patch.Start());
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return Output(constant) == 6.283185307179586; }));
    patch.Stop();

    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "constant.qevx");
    IBlock* copy = Labelled(*loaded.get(), "constant");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ParameterInt(copy, "num_inputs"), 0);
    EXPECT_TRUE(InputIDs(copy).empty());
    EXPECT_TRUE(SubscribesPatchStart(copy));
    WhileRunning(*loaded.get(),
                 [&] { EXPECT_TRUE(RunningPatch::WaitFor([&] { return Output(copy) == 6.283185307179586; })); });
}

TEST(FunctionEvaluatorPatch, ASavedEvaluatorKeepsItsInputsAndItsPicture)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* evaluator = patch.Add(kSystem, kClass, "sum");
    ASSERT_TRUE(SetInt(evaluator, "num_inputs", 3));
    ASSERT_TRUE(SetString(evaluator, "expression", "x1+x2/x3"));
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "sum.qevx");
    IBlock* copy = Labelled(*loaded.get(), "sum");
    ASSERT_NE(copy, nullptr);
    EXPECT_THAT(InputIDs(copy), ElementsAre("input_1", "input_2", "input_3"));
    EXPECT_FALSE(SubscribesPatchStart(copy));
    auto* layout = LayoutOf(copy);
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(layout->GetBitmap(), nullptr);
    EXPECT_EQ(layout->GetBitmap()->picture, system::formula::DrawFormula("x1+x2/x3"));
}

// A stored signature whose inputs do not match its num_inputs is refused by
// CheckSignature: the block declares its signature afresh and takes the
// stored values, its inputs following the stored count.
TEST(FunctionEvaluatorPatch, AStoredSignatureWhoseInputsDoNotMatchNumInputsIsDeclaredAfresh)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* evaluator = patch.Add(kSystem, kClass, "sum");
    ASSERT_TRUE(SetInt(evaluator, "num_inputs", 2));
    ASSERT_TRUE(SetString(evaluator, "expression", "x1+x2"));
    bool edited = false;
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "mismatch.qevx", [&](std::string text) {
        const std::string::size_type parameter = text.find("id=\"num_inputs\"");
        const std::string::size_type value = text.find("<Value>2</Value>", parameter);
        if (parameter != std::string::npos && value != std::string::npos) {
            text.replace(value, 16, "<Value>4</Value>");
            edited = true;
        }
        return text;
    });
    ASSERT_TRUE(edited);
    IBlock* copy = Labelled(*loaded.get(), "sum");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ParameterInt(copy, "num_inputs"), 4);
    EXPECT_THAT(InputIDs(copy), ElementsAre("input_1", "input_2", "input_3", "input_4"));
    EXPECT_EQ(ParameterText(copy, "expression"), "x1+x2");
}

}  // namespace function_evaluator_test
