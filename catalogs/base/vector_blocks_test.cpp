// The note fraction difference and the inputs subset made by class id and
// driven through their hooks, one table of worked examples per block.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace vector_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// ---- NoteFractionDifference ----------------------------------------------------------

TEST(NFDiff, TheWorkedExamples)
{
    // Through the block: the shape of the input, rows or columns.
    for (auto [rows, cols] : {std::pair{1, 5}, std::pair{5, 1}, std::pair{1, 1}}) {
        SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(cols));
        DrivenBlock block("NFDiff");
        IDatatype* input = block.FeedMatrix("Frequencies", "double-matrix", rows, cols);
        auto& frequencies = dynamic_cast<IMatrix<double>&>(*input);
        ASSERT_TRUE(block.Start());
        const double values[] = {440, 660, 880, 0, 110};
        const double expected[] = {0, std::abs(std::log2(1.5) - 1), 0, 0.5, 0};
        for (std::int32_t i = 0; i < rows * cols; ++i)
            frequencies.GetData()[i] = values[i];
        Renew(input);
        EXPECT_TRUE(block.Execute());
        auto& output = dynamic_cast<IMatrix<double>&>(*block.Output("NFDiffs"));
        ASSERT_EQ(output.GetRows(), rows);
        ASSERT_EQ(output.GetCols(), cols);
        for (std::int32_t i = 0; i < rows * cols; ++i)
            EXPECT_NEAR(output.GetData()[i], expected[i], 1e-12);
        EXPECT_THAT(block.messages, IsEmpty());
        block.Finish();
    }
}

TEST(NFDiff, TheOutputFollowsAVectorOfAnotherLengthAndAMatrixIsRefused)
{
    DrivenBlock block("NFDiff");
    IDatatype* input = block.FeedMatrix("Frequencies", "double-matrix", 1, 2);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.SetDouble("RefFreq", 220));
    // The upstream block sends a longer vector in the same datatype.
    input->Init(MatrixInitInfo("double-matrix", 1, 4).get());
    auto& frequencies = dynamic_cast<IMatrix<double>&>(*input);
    for (std::int32_t i = 0; i < 4; ++i)
        frequencies.GetData()[i] = 220.0 * (i + 1);
    Renew(input);
    EXPECT_TRUE(block.Execute());
    auto& output = dynamic_cast<IMatrix<double>&>(*block.Output("NFDiffs"));
    ASSERT_EQ(output.GetCols(), 4);
    EXPECT_NEAR(output.GetData()[0], 0, 1e-12);
    EXPECT_NEAR(output.GetData()[2], std::abs(std::log2(3.0) - 2), 1e-12);
    EXPECT_NEAR(output.GetData()[3], 0, 1e-12);
    // Then a matrix: nothing written, an Error message.
    input->Init(MatrixInitInfo("double-matrix", 2, 2).get());
    Renew(input);
    block.Renewed("NFDiffs");
    EXPECT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("NFDiffs"));
    EXPECT_THAT(block.messages, ElementsAre(HasSubstr("A matrix instead of a vector")));
    block.Finish();

    DrivenBlock square("NFDiff");
    square.FeedMatrix("Frequencies", "double-matrix", 3, 3);
    EXPECT_FALSE(square.Start());
    EXPECT_THAT(square.messages, ::testing::Contains(HasSubstr(
                                     "CNFDiff::Init -- A matrix instead of a vector has been provided as input.")));
    EXPECT_FALSE(square.SetDouble("RefFreq", 0));
    EXPECT_FALSE(square.SetDouble("RefFreq", -1));
}

// ---- InputsSubset --------------------------------------------------------------------

TEST(InputsSubset, TheWorkedExamples)
{
    struct Case {
        const char* subset;
        std::vector<double> written;  // empty: nothing written
        bool warned = false;
    };
    const Case cases[] = {
        {"", {}},
        {"5 0 0 3", {15, 10, 10, 13}},
        {"1 2 3 4", {11, 12, 13, 14}},
        {"1 2 3", {}},
        {"1 2 3 4 ", {}},
        {"1  2 3", {11, 10, 12, 13}},
        {"'1' \"2\" 3 4", {11, 12, 13, 14}},
        {"1,2 3 4 5", {11, 13, 14, 15}},
        {"x 1 2 3", {10, 11, 12, 13}},
        // Indices outside the inputs are refused.
        {"6 0 0 0", {}, true},
        {"0 -1 0 0", {}, true},
        {"0 99999999999999999999 0 0", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subset);
        DrivenBlock block("input_subset");
        std::vector<IDatatype*> inputs;
        for (int i = 0; i < 6; ++i) {
            inputs.push_back(block.Feed(("input_0" + std::to_string(i)).c_str(), "double"));
            dynamic_cast<IDouble&>(*inputs.back()).SetValue(10 + i);
        }
        ASSERT_TRUE(block.SetString("output", c.subset));
        ASSERT_TRUE(block.Start());
        for (int k = 0; k < 4; ++k)
            block.Renewed(("output_0" + std::to_string(k)).c_str());
        Renew(inputs[2]);
        EXPECT_TRUE(block.Execute());
        std::vector<double> written;
        for (int k = 0; k < 4; ++k) {
            const std::string id = "output_0" + std::to_string(k);
            if (block.Renewed(id.c_str()))
                written.push_back(dynamic_cast<IDouble&>(*block.Output(id.c_str())).GetValue());
        }
        EXPECT_EQ(written, c.written);
        if (c.warned) {
            EXPECT_THAT(block.messages, ElementsAre(HasSubstr("which the block does not have")));
        } else {
            EXPECT_THAT(block.messages, IsEmpty());
        }
        block.Finish();
    }
}

std::vector<std::string> PinIDs(IBlock* block, bool inputs)
{
    std::vector<std::string> ids;
    IBlockSignatureOperations& pins = Pins(block);
    const std::int32_t count = inputs ? pins.GetInputs()->GetCount() : pins.GetOutputs()->GetCount();
    for (std::int32_t i = 0; i < count; ++i)
        ids.push_back(inputs ? pins.GetInputs()->GetAt(i)->GetID() : pins.GetOutputs()->GetAt(i)->GetID());
    return ids;
}

TEST(InputsSubset, ThePinsFollowTheCountsAndStayFewerOutputsThanInputs)
{
    DrivenBlock block("input_subset");
    EXPECT_EQ(PinIDs(block.Block(), true).size(), 6u);
    EXPECT_THAT(PinIDs(block.Block(), false), ElementsAre("output_00", "output_01", "output_02", "output_03"));
    EXPECT_STREQ(Pins(block.Block()).GetInputs()->GetItem("input_00")->GetName(), "Input00");
    EXPECT_STREQ(Pins(block.Block()).GetInputs()->GetItem("input_00")->GetDescription(), "Input 00.");
    ASSERT_TRUE(block.SetString("output", "0 1 2 3"));
    ASSERT_TRUE(block.SetInt("output_num", 7));
    EXPECT_EQ(PinIDs(block.Block(), false).size(), 4u);
    EXPECT_EQ(block.signatureChanges, 0);
    ASSERT_TRUE(block.SetInt("output_num", 3));
    EXPECT_THAT(PinIDs(block.Block(), false), ElementsAre("output_00", "output_01", "output_02"));
    EXPECT_EQ(ParameterText(block.Block(), "output"), "");
    ASSERT_TRUE(block.SetInt("input_num", 10));
    EXPECT_EQ(PinIDs(block.Block(), true).back(), "input_09");
    EXPECT_EQ(block.signatureChanges, 2);
    EXPECT_THAT(block.messages, IsEmpty());
}

}  // namespace vector_blocks_test
