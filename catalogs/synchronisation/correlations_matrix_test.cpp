// The CPR matrix block made by the kernel and driven through its hooks: the
// clipped correlations of its input curves, and its inputs following
// "nInputs".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/synchronisation/recurrence_block_test_support.h"

namespace correlations_matrix_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::synchronisation::testing;

struct Cpr : RecurrenceBlock {
    Cpr() : RecurrenceBlock("CorrelationsMatrix") {}
    void FeedCurve(std::int32_t k, const std::vector<double>& values)
    {
        const std::string id = "pin#" + std::to_string(k);
        IDatatype* curve = block.FeedMatrix(id.c_str(), "double-matrix", static_cast<std::int32_t>(values.size()), 1);
        Cells(curve).SetData(values.data());
    }
    std::vector<double> Matrix()
    {
        IMatrix<double>& cells = Cells(block.Output("pin#1"));
        return {cells.GetData(), cells.GetData() + cells.GetRows() * cells.GetCols()};
    }
    std::vector<std::string> Inputs()
    {
        std::vector<std::string> ids;
        auto* inputs = Pins(Block()).GetInputs();
        for (std::int32_t i = 0; i < inputs->GetCount(); ++i)
            ids.push_back(inputs->GetAt(i)->GetID());
        return ids;
    }
};

struct CurvesCase {
    const char* name;
    std::vector<double> first;
    std::vector<double> second;
    std::vector<double> matrix;
};

TEST(CorrelationsMatrixBlock, TheCprIndexesClippedAtZero)
{
    const CurvesCase cases[] = {
        {"identical", {1, 2, 3}, {1, 2, 3}, {1, 1, 1, 1}},
        {"reversed", {1, 2, 3}, {3, 2, 1}, {1, 0, 0, 1}},
        {"constant", {1, 2, 3}, {2, 2, 2}, {1, 0, 0, 1}},
    };
    for (const CurvesCase& c : cases) {
        Cpr block;
        ASSERT_TRUE(block.block.SetInt("nInputs", 2));
        block.FeedCurve(1, c.first);
        block.FeedCurve(2, c.second);
        ASSERT_TRUE(block.Start()) << c.name;
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("pin#1"));
        EXPECT_EQ(block.Matrix(), c.matrix) << c.name;
    }
}

TEST(CorrelationsMatrixBlock, ItsInputsFollowNInputsWithOneSignatureChangeEach)
{
    Cpr block;
    EXPECT_EQ(block.Inputs(), (std::vector<std::string>{"pin#1", "pin#2", "pin#3", "pin#4"}));
    int changes = block.block.signatureChanges;
    ASSERT_TRUE(block.block.SetInt("nInputs", 6));
    EXPECT_EQ(block.block.signatureChanges, ++changes);
    EXPECT_EQ(block.Inputs(), (std::vector<std::string>{"pin#1", "pin#2", "pin#3", "pin#4", "pin#5", "pin#6"}));
    ASSERT_TRUE(block.block.SetInt("nInputs", 3));
    EXPECT_EQ(block.block.signatureChanges, ++changes);
    EXPECT_EQ(block.Inputs(), (std::vector<std::string>{"pin#1", "pin#2", "pin#3"}));
    EXPECT_FALSE(block.block.SetInt("nInputs", 1));
    EXPECT_EQ(block.Inputs().size(), 3u);
    // The output is n x n at the next start.
    for (std::int32_t k = 1; k <= 3; ++k)
        block.FeedCurve(k, {1.0 * k, 2, 3});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(block.Matrix().size(), 9u);
}

TEST(CorrelationsMatrixBlock, ARunTimeChangeOfNInputsComputesNothingUntilTheNextStart)
{
    Cpr block;
    ASSERT_TRUE(block.block.SetInt("nInputs", 2));
    block.FeedCurve(1, {1, 2, 3});
    block.FeedCurve(2, {1, 2, 3});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.Renewed("pin#1"));
    ASSERT_TRUE(block.block.SetInt("nInputs", 3));
    EXPECT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("pin#1"));
}

TEST(CorrelationsMatrixBlock, AShorterCurveStopsTheExecuteAndAMissingOneFailsInit)
{
    {
        Cpr block;
        ASSERT_TRUE(block.block.SetInt("nInputs", 2));
        block.FeedCurve(1, {1, 2, 3});
        block.FeedCurve(2, {1, 2});
        ASSERT_TRUE(block.Start());
        EXPECT_TRUE(block.Execute());
        EXPECT_FALSE(block.Renewed("pin#1"));
    }
    Cpr block;
    ASSERT_TRUE(block.block.SetInt("nInputs", 2));
    block.FeedCurve(1, {1, 2, 3});
    EXPECT_FALSE(block.Start());
}

}  // namespace correlations_matrix_test
