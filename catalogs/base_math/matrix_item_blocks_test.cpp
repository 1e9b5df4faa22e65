// The matrix item and remap blocks in the kernel library: their worked
// examples, the type switch of their pins, and indices or maps that do not
// fit the matrix.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "catalogs/base_math/math_test_matrices.h"
#include "sdk/testing/catalog_kernel.h"

namespace matrix_item_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string ClassOf(IBlock* block, bool input, const char* id)
{
    auto& pins = Pins(block);
    return input ? pins.GetInputs()->GetItem(id)->GetDatatypeClass()->GetID()
                 : pins.GetOutputs()->GetItem(id)->GetDatatypeClass()->GetID();
}

// ---- GetItem ------------------------------------------------------------------------------

TEST(GetItem, ReadsTheItemOfDoubleAndIntMatrices)
{
    {
        DrivenBlock block("GetItem");
        ASSERT_TRUE(block.SetInt("RowNumber", 2));
        ASSERT_TRUE(block.SetInt("ColNumber", 3));
        std::vector<double> items(12);
        for (std::size_t k = 0; k < items.size(); ++k)
            items[k] = 0.5 * static_cast<double>(k);
        FeedItems<double>(block, "InputMatrix", 3, 4, items);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(dynamic_cast<IDouble&>(*block.Output("OutputItem")).GetValue(), 5.5);
        EXPECT_TRUE(block.Renewed("OutputItem"));
    }
    DrivenBlock block("GetItem");
    ASSERT_TRUE(block.SetInt("Type", 1));
    EXPECT_EQ(ClassOf(block.Block(), true, "InputMatrix"), "int-matrix");
    EXPECT_EQ(ClassOf(block.Block(), false, "OutputItem"), "int");
    ASSERT_TRUE(block.SetInt("ColNumber", 1));
    FeedItems<int>(block, "InputMatrix", 1, 2, {7, -9});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("OutputItem")).GetValue(), -9);
}

TEST(GetItem, AnIndexOutsideTheMatrixFailsTheActivationWithoutReading)
{
    DrivenBlock block("GetItem");
    ASSERT_TRUE(block.SetInt("RowNumber", 5));  // set at design time, unchecked there
    EXPECT_FALSE(block.SetInt("RowNumber", -1));
    IDatatype* input = FeedItems<double>(block, "InputMatrix", 2, 2, {1, 2, 3, 4});
    ASSERT_TRUE(block.Start());
    EXPECT_FALSE(block.Execute());
    EXPECT_THAT(block.messages[0], ::testing::StartsWith(
                                       "3: GetItem: the item (5, 0) lies outside the 2x2 input matrix.\n"));
    EXPECT_FALSE(block.Renewed("OutputItem"));
    block.Finish();
    EXPECT_TRUE(block.SetInt("RowNumber", 1));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(dynamic_cast<IDouble&>(*block.Output("OutputItem")).GetValue(), 3.0);
    // An input re-initialised smaller since Init.
    input->Done();
    input->Init(MatrixInitInfo("double-matrix", 1, 1).get());
    EXPECT_FALSE(block.Execute());
}

// ---- SetItem ------------------------------------------------------------------------------

TEST(SetItem, TheWorkedExampleLeavesTheInputAsItWas)
{
    DrivenBlock block("SetItem");
    ASSERT_TRUE(block.SetInt("RowNumber", 1));
    ASSERT_TRUE(block.SetDouble("Value", 9));
    IDatatype* input = FeedItems<double>(block, "InputMatrix", 2, 2, {1, 2, 3, 4});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(Items<double>(block.Output("OutputMatrix")), ElementsAre(1, 2, 9, 4));
    EXPECT_THAT(Items<double>(input), ElementsAre(1, 2, 3, 4));
    EXPECT_TRUE(block.Renewed("OutputMatrix"));
    EXPECT_THAT(block.messages, IsEmpty());
}

TEST(SetItem, TheIntTypeRetypesThePinsAndTheValue)
{
    DrivenBlock block("SetItem");
    ASSERT_TRUE(block.SetInt("Type", 1));
    EXPECT_EQ(block.signatureChanges, 1);
    EXPECT_EQ(ClassOf(block.Block(), true, "InputMatrix"), "int-matrix");
    EXPECT_EQ(ClassOf(block.Block(), false, "OutputMatrix"), "int-matrix");
    ASSERT_TRUE(block.SetInt("Value", -4));
    ASSERT_TRUE(block.SetInt("ColNumber", 2));
    FeedItems<int>(block, "InputMatrix", 1, 3, {1, 2, 3});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(Items<int>(block.Output("OutputMatrix")), ElementsAre(1, 2, -4));
}

TEST(SetItem, NegativeOrTooLargeIndicesFailTheActivationOrAreRefusedWithTheMessage)
{
    DrivenBlock block("SetItem");
    ASSERT_TRUE(block.SetInt("ColNumber", -1));  // no domain
    FeedItems<double>(block, "InputMatrix", 2, 2, {1, 2, 3, 4});
    ASSERT_TRUE(block.Start());
    EXPECT_FALSE(block.Execute());
    EXPECT_THAT(block.messages[0],
                ::testing::StartsWith("3: SetItem: the item (0, -1) lies outside the 2x2 input matrix.\n"));
    EXPECT_TRUE(block.SetInt("ColNumber", 1));
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(Items<double>(block.Output("OutputMatrix")), ElementsAre(1, 0, 3, 4));
}

// While the patch runs, an index beyond the size at Init is refused: silently
// by GetItem, with a message by SetItem; one that fits activates the block.
TEST(MatrixItems, IndicesBeyondTheSizeAreRefusedWhileThePatchRuns)
{
    RunningPatch patch;
    IBlock* grid = patch.Add("base", "MatrixDistance", "grid");
    ASSERT_TRUE(SetInt(grid, "ParamDim", 3));
    IBlock* get = patch.Add("base", "GetItem", "get");
    IBlock* set = patch.Add("base", "SetItem", "set");
    patch.Link(grid, "OutputMatrix", get, "InputMatrix");
    patch.Link(grid, "OutputMatrix", set, "InputMatrix");
    ASSERT_TRUE(patch.Start());
    EXPECT_FALSE(SetInt(get, "RowNumber", 3));
    EXPECT_FALSE(SetInt(set, "ColNumber", 3));
    ASSERT_TRUE(SetInt(get, "RowNumber", 2));
    ASSERT_TRUE(SetInt(get, "ColNumber", 2));
    auto* item = Pins(get).GetOutputs()->GetItem("OutputItem")->GetDatatype();
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return dynamic_cast<IDouble&>(*item).GetValue() == std::sqrt(8.0); }));
    patch.Stop();
}

// ---- Remap --------------------------------------------------------------------------------

template <class T>
std::vector<T> Remapped(const char* classID, std::int32_t n, const std::vector<T>& items, const std::vector<int>& rows,
                        const std::vector<int>& columns)
{
    DrivenBlock block(classID);
    FeedItems<T>(block, "input", n, n, items);
    FeedItems<int>(block, "row_map_id", n, n, rows);
    FeedItems<int>(block, "column_map_id", n, n, columns);
    EXPECT_TRUE(block.Start());
    EXPECT_TRUE(block.Execute());
    EXPECT_THAT(block.messages, IsEmpty());
    return Items<T>(block.Output("output"));
}

TEST(RemapMatrix, TheWorkedExamples)
{
    const std::vector<double> m = {1, 2, 3, 4};
    EXPECT_THAT(Remapped<double>("remap_doublematrix", 2, m, {0, 0, 1, 1}, {1, 0, 1, 0}), ElementsAre(2, 1, 4, 3));
    EXPECT_THAT(Remapped<double>("remap_doublematrix", 2, m, {0, 0, 1, 1}, {0, 1, 0, 1}), ElementsAre(1, 2, 3, 4));
    EXPECT_THAT(Remapped<double>("remap_doublematrix", 2, m, {0, 1, 0, 1}, {0, 0, 1, 1}), ElementsAre(1, 3, 2, 4));
    // All to (0, 0): the last item stays there, the others keep their places.
    EXPECT_THAT(Remapped<int>("remap_intmatrix", 2, {5, 6, 7, 8}, {0, 0, 0, 0}, {0, 0, 0, 0}), ElementsAre(8, 6, 7, 8));
    // Destinations outside the matrix move nothing.
    EXPECT_THAT(Remapped<int>("remap_intmatrix", 2, {5, 6, 7, 8}, {2, -1, 0, 0}, {0, 0, 2, 1}), ElementsAre(5, 8, 7, 8));
}

TEST(RemapMatrix, MapsSmallerThanTheInputFailTheActivation)
{
    DrivenBlock block("remap_doublematrix");
    FeedItems<double>(block, "input", 2, 2, {1, 2, 3, 4});
    FeedItems<int>(block, "row_map_id", 1, 2, {0, 0});
    FeedItems<int>(block, "column_map_id", 2, 2, {0, 0, 0, 0});
    ASSERT_TRUE(block.Start());
    EXPECT_FALSE(block.Execute());
    EXPECT_THAT(block.messages[0],
                ::testing::StartsWith("3: RemapMatrix: a 1x2 map cannot place the items of a 2x2 matrix.\n"));
}

// ---- Sort ---------------------------------------------------------------------------------

struct Sorted {
    std::vector<double> items;
    std::vector<int> rows, columns;
};
Sorted SortedBy(std::int32_t mode, std::int32_t order, std::int32_t n, std::int32_t m, const std::vector<double>& items)
{
    DrivenBlock block("sort_doublematrix");
    EXPECT_TRUE(block.SetInt("sort_mode", mode));
    EXPECT_TRUE(block.SetInt("sort_order", order));
    IDatatype* input = FeedItems<double>(block, "input", n, m, items);
    EXPECT_TRUE(block.Start());
    EXPECT_TRUE(block.Execute());
    EXPECT_THAT(block.messages, IsEmpty());
    EXPECT_EQ(block.Output("output"), input);
    return {Items<double>(input), Items<int>(block.Output("row_map_id")), Items<int>(block.Output("column_map_id"))};
}

TEST(SortMatrix, TheWorkedExamplesWithTheirMaps)
{
    Sorted s = SortedBy(2, 0, 2, 2, {4, 3, 2, 1});
    EXPECT_THAT(s.items, ElementsAre(1, 2, 3, 4));
    EXPECT_THAT(s.rows, ElementsAre(1, 1, 0, 0));
    EXPECT_THAT(s.columns, ElementsAre(1, 0, 1, 0));
    s = SortedBy(0, 1, 2, 3, {1, 2, 3, 6, 5, 4});
    EXPECT_THAT(s.items, ElementsAre(3, 2, 1, 6, 5, 4));
    EXPECT_THAT(s.rows, ElementsAre(0, 0, 0, 1, 1, 1));
    EXPECT_THAT(s.columns, ElementsAre(2, 1, 0, 0, 1, 2));
    s = SortedBy(1, 0, 3, 2, {3, 1, 2, 4, 1, 0});
    EXPECT_THAT(s.items, ElementsAre(1, 0, 2, 1, 3, 4));
    EXPECT_THAT(s.columns, ElementsAre(0, 1, 0, 1, 0, 1));
    // Equal values keep their order.
    s = SortedBy(2, 0, 2, 2, {5, 5, 1, 5});
    EXPECT_THAT(s.items, ElementsAre(1, 5, 5, 5));
    EXPECT_THAT(s.rows, ElementsAre(0, 1, 0, 1));
    EXPECT_THAT(s.columns, ElementsAre(1, 0, 0, 1));
    s = SortedBy(2, 0, 1, 1, {7});
    EXPECT_THAT(s.rows, ElementsAre(0));
}

// A NaN compares unequal to itself: it goes last, and its map entry is where it went.
TEST(SortMatrix, NaNsGoLastInBothOrdersAndKeepTheirMaps)
{
    for (std::int32_t order : {0, 1}) {
        const Sorted s = SortedBy(2, order, 1, 4, {NAN, 2, NAN, 1});
        EXPECT_EQ(s.items[0], order == 0 ? 1 : 2);
        EXPECT_EQ(s.items[1], order == 0 ? 2 : 1);
        EXPECT_TRUE(std::isnan(s.items[2]) && std::isnan(s.items[3]));
        EXPECT_THAT(s.columns, ElementsAre(2, order == 0 ? 1 : 0, 3, order == 0 ? 0 : 1));
    }
}

TEST(SortMatrix, AShuffleIsAPermutationWithinEachRowAndTheMapsSayWhere)
{
    std::vector<double> items(6 * 50);
    for (std::size_t k = 0; k < items.size(); ++k)
        items[k] = static_cast<double>(k);
    const Sorted s = SortedBy(0, 2, 6, 50, items);
    for (std::size_t k = 0; k < items.size(); ++k) {
        ASSERT_EQ(s.rows[k], static_cast<int>(k / 50));
        EXPECT_EQ(s.items[static_cast<std::size_t>(s.rows[k]) * 50 + static_cast<std::size_t>(s.columns[k])], items[k]);
    }
    EXPECT_NE(s.items, items);
}

TEST(SortMatrix, WithoutMapsTheMapsStayAndIntsSortToo)
{
    DrivenBlock block("sort_intmatrix");
    ASSERT_TRUE(block.SetBool("generate_map", false));
    ASSERT_TRUE(block.SetInt("sort_order", 1));
    IDatatype* input = FeedItems<int>(block, "input", 1, 3, {2, 9, -4});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(Items<int>(input), ElementsAre(9, 2, -4));
    EXPECT_THAT(Items<int>(block.Output("row_map_id")), ElementsAre(0, 0, 0));
    EXPECT_FALSE(block.Renewed("row_map_id"));
}

// ---- Row profiles -------------------------------------------------------------------------

TEST(MinLeftRight, TheFirstAndLastItemsReachingAHundredthOfTheMaximum)
{
    DrivenBlock block("MinLeftRight");
    FeedItems<int>(block, "input_matrix", 4, 6,
                   {0, 1, 50, 200, 3, 0, 0, 1, 50, 200, 1, 0, 5, 5, 5, 0, 0, 0, -3, -7, -9, -9, -9, -9});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(MatrixOf<int>(block.Output("output_matrix")).GetCols(), 2);
    // [5, 5, 5, 0, 0, 0]: the maximum 5 gives a threshold of 0, which every item reaches.
    EXPECT_THAT(Items<int>(block.Output("output_matrix")), ElementsAre(2, 4, 2, 3, 0, 5, 0, 5));
    DrivenBlock negative("MinLeftRight");
    IDatatype* input = FeedItems<int>(negative, "input_matrix", 1, 2, {-3, -7});
    ASSERT_TRUE(negative.Start());
    ASSERT_TRUE(negative.Execute());
    EXPECT_THAT(Items<int>(negative.Output("output_matrix")), ElementsAre(0, 1));
    // Re-initialised with another size since Init: nothing is read.
    input->Done();
    input->Init(MatrixInitInfo("int-matrix", 1, 1).get());
    EXPECT_FALSE(negative.Execute());
}

TEST(RemoveIsolatedZeros, ZerosTakeAThirdOfTheirNeighbours)
{
    const struct {
        std::vector<double> row, expected;
    } cases[] = {
        {{4, 0, 2}, {8.0 / 3, 2, 4.0 / 3}}, {{5, 0, 0, 5}, {10.0 / 3, 0, 5.0 / 3, 10.0 / 3}},
        {{0, 0, 0}, {0, 0, 0}},             {{3, 0, -3}, {3, 0, -3}},
        {{1, 2, 3}, {1, 2, 3}},             {{0, 4}, {0, 4}},
        {{0, 7, 0}, {0, 7, 0}},
    };
    for (const auto& c : cases) {
        DrivenBlock block("remove_isolated_zeros_matrix");
        IDatatype* input = FeedItems<double>(block, "input_matrix", 1, static_cast<std::int32_t>(c.row.size()), c.row);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        const std::vector<double> out = Items<double>(block.Output("output_matrix"));
        ASSERT_EQ(out.size(), c.expected.size());
        for (std::size_t k = 0; k < out.size(); ++k)
            EXPECT_DOUBLE_EQ(out[k], c.expected[k]) << k;
        EXPECT_EQ(Items<double>(input), c.row);
    }
}

// ---- Matrix resc log ----------------------------------------------------------------------

struct LogRescaler {
    explicit LogRescaler(std::int32_t bins, double delta, double centroidValue)
    {
        std::vector<double> items(static_cast<std::size_t>(bins) * 2);
        for (std::int32_t j = 0; j < bins; ++j) {
            items[2 * static_cast<std::size_t>(j)] = j * delta;
            items[2 * static_cast<std::size_t>(j) + 1] = 1.0 + j % 7;
        }
        input = FeedItems<double>(block, "InputMatrix", bins, 2, items);
        centroid = block.Feed("Centroid", "double");
        dynamic_cast<IDouble&>(*centroid).SetValue(centroidValue);
    }
    double Out(std::int32_t r, std::int32_t c) { return MatrixOf<double>(block.Output("OutMatrix")).GetValue(r, c); }
    DrivenBlock block{"Matrix resc log"};
    IDatatype* input = nullptr;
    IDatatype* centroid = nullptr;
};

TEST(MatrixLogRescaler, TheWorkedExample)
{
    LogRescaler log(2000, 10, 1000);  // bins up to 19990
    ASSERT_TRUE(log.block.Start());
    ASSERT_TRUE(log.block.Execute());
    EXPECT_EQ(MatrixOf<double>(log.block.Output("OutMatrix")).GetRows(), 513);
    const std::pair<std::int32_t, double> rows[] = {{0, 62.5},  {192, 500},  {256, 1000},
                                                    {257, 1010.8892860517004}, {320, 2000}, {512, 16000}};
    for (const auto& [r, f] : rows)
        EXPECT_DOUBLE_EQ(log.Out(r, 0), f) << r;
    // Row 256: 1000 to 1010.9 covers bins 100 and 101 (magnitudes 1 + 100 % 7 = 3 and 4).
    EXPECT_DOUBLE_EQ(log.Out(256, 1), 5.0);
    EXPECT_EQ(log.Out(256, 2), 2.0);
    EXPECT_THAT(log.block.messages, IsEmpty());
}

TEST(MatrixLogRescaler, BandsBeyondTheLastBinAreZero)
{
    LogRescaler log(101, 10, 1000);  // the last bin at 1000
    ASSERT_TRUE(log.block.Start());
    ASSERT_TRUE(log.block.Execute());
    // Row 255 (989.2 to 1000): bins 98 to 100, magnitudes 1, 2 and 3.
    EXPECT_DOUBLE_EQ(log.Out(255, 1), std::sqrt(14.0));
    // Row 256 passes the last bin: from bin 100 to the end, then zeros.
    EXPECT_DOUBLE_EQ(log.Out(256, 1), 3.0);
    EXPECT_EQ(log.Out(257, 1), 0.0);
    EXPECT_EQ(log.Out(512, 1), 0.0);
}

TEST(MatrixLogRescaler, InputsThatDoNotFitAreRefusedWithAWarning)
{
    const struct {
        std::int32_t bins;
        double delta, centroid;
        const char* message;
    } cases[] = {
        {1, 10, 1000, "2: MatrixLogarithmicRescaler: the input matrix is 1x2; it needs at least 2 rows and 2 columns.\n"},
        {10, 0, 1000, "2: MatrixLogarithmicRescaler: the bin spacing (0) and the centroid (1000) must be positive numbers.\n"},
        {10, 10, -5, "2: MatrixLogarithmicRescaler: the bin spacing (10) and the centroid (-5) must be positive numbers.\n"},
        {10, 10, NAN, "2: MatrixLogarithmicRescaler: the bin spacing (10) and the centroid (nan) must be positive numbers.\n"},
    };
    for (const auto& c : cases) {
        LogRescaler log(c.bins, c.delta, c.centroid);
        ASSERT_TRUE(log.block.Start());
        EXPECT_FALSE(log.block.Execute());
        EXPECT_FALSE(log.block.Renewed("OutMatrix"));
        ASSERT_FALSE(log.block.messages.empty());
        EXPECT_EQ(log.block.messages.front(), c.message);
    }
    // Bins far from j * delta stay inside the input.
    LogRescaler odd(4, 10, 1000);
    MatrixOf<double>(odd.input).SetValue(3, 0, 1e6);
    ASSERT_TRUE(odd.block.Start());
    EXPECT_TRUE(odd.block.Execute());
}

}  // namespace matrix_item_blocks_test
