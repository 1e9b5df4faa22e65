// The matrix graph kinds made in the test program over the patch model's
// test services: rows and columns as plots against their index or against a
// chosen row, the checks of the matrix's shape and of the index, and
// matrices that grow and shrink while the graph runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogs/base_datatypes/testing/image_fixture.h"
#include "catalogs/graphs/matrix_graph_blocks.h"
#include "catalogs/graphs/testing/graph_blocks_fixture.h"
#include "kernel/blocks/testing/manual_clock.h"

namespace Qev::testing {
namespace {

class MatrixGraphTest : public GraphBlocksTest {
protected:
    // The matrix made rows x columns again, its item (r, c) = 10 r + c.
    void Shape(IDatatype& matrix, std::int32_t rows, std::int32_t columns)
    {
        matrix.Done();
        matrix.Init(MatrixShape(rows, columns).get());
        auto& cells = dynamic_cast<IMatrix<double>&>(matrix);
        for (std::int32_t r = 0; r < rows; ++r)
            for (std::int32_t c = 0; c < columns; ++c)
                cells.SetValue(r, c, 10.0 * r + c);
    }
    // The block made, its input a rows x columns matrix, initialised.
    template <class B>
    counted<B> Running(std::int32_t rows, std::int32_t columns, std::int32_t sampleMode,
                       const std::function<void(B&)>& prepare = nullptr)
    {
        counted<B> block = MakeBlock<B>();
        EXPECT_TRUE(SetInt(*block, "sample_mode", sampleMode));
        if (prepare)
            prepare(*block);
        matrix.reset(services.CreateDatatype("kernel", "double-matrix"));
        Shape(*matrix, rows, columns);
        block->Signature().GetInputs()->GetItem("input")->SetDatatype(matrix.get());
        SetRunning(block.get(), true);
        initialised = block->Init(&clock, &engine, 0, 0);
        return block;
    }
    void Finish(CCatalogBlockImplBase& block)
    {
        block.Done();
        SetRunning(&block, false);
    }
    static std::vector<GraphPoint> Points(CBaseGraphBlock& block, std::size_t plot)
    {
        const auto& points = block.GraphInfo().GetPlot(plot).GetStroke(0).points;
        return {points.begin(), points.end()};
    }

    counted<IDatatype> matrix;
    bool initialised = false;
    ManualClock clock;
    ManualEngineServices engine{clock};
};

TEST_F(MatrixGraphTest, ByRowEachRowIsAPlotOfItsEntriesAgainstTheirIndex)
{
    const counted<CMatrixValueVsIndexDisplay> block = Running<CMatrixValueVsIndexDisplay>(3, 5, 0);
    ASSERT_TRUE(initialised);
    ASSERT_TRUE(block->Execute());
    CGraphInfo& info = block->GraphInfo();
    ASSERT_EQ(info.GetNumPlots(), 3u);
    EXPECT_EQ(info.GetXAxis().GetRangeMin(), 0);
    EXPECT_EQ(info.GetXAxis().GetRangeMax(), 5);
    EXPECT_EQ(Points(*block, 2),
              (std::vector<GraphPoint>{{0, 20}, {1, 21}, {2, 22}, {3, 23}, {4, 24}}));
    // Only Y autoscales.
    EXPECT_EQ(info.GetYAxis().GetRangeMax(), 24);
    EXPECT_FALSE(info.GetXAxis().GetMarkerVisible());
    EXPECT_FALSE(block->Signature().GetParameters()->Contains("x_axis_range_min"));
    EXPECT_FALSE(block->Signature().GetParameters()->Contains("x_axis_scale"));
    Finish(*block);
}

TEST_F(MatrixGraphTest, ByColumnEachColumnIsAPlot)
{
    const counted<CMatrixValueVsIndexDisplay> block = Running<CMatrixValueVsIndexDisplay>(3, 5, 1);
    ASSERT_TRUE(block->Execute());
    ASSERT_EQ(block->GraphInfo().GetNumPlots(), 5u);
    EXPECT_EQ(block->GraphInfo().GetXAxis().GetRangeMax(), 3);
    EXPECT_EQ(Points(*block, 4), (std::vector<GraphPoint>{{0, 4}, {1, 14}, {2, 24}}));
    EXPECT_EQ(block->GraphInfo().GetPlot(4).GetLabel(), "Plot 5");
    Finish(*block);
}

TEST_F(MatrixGraphTest, DecibelScalesTakeTheLogarithmAndNonPositiveEntriesTheMinimum)
{
    const counted<CMatrixValueVsIndexDisplay> block = Running<CMatrixValueVsIndexDisplay>(
        2, 3, 0, [&](CMatrixValueVsIndexDisplay& b) { ASSERT_TRUE(SetInt(b, "y_axis_scale", 2)); });
    ASSERT_TRUE(block->Execute());
    // Row 1: 10, 11, 12 at 20 log10; row 0 starts at 0, the Y minimum then (0).
    EXPECT_DOUBLE_EQ(Points(*block, 1)[0].y, 20.0);
    EXPECT_DOUBLE_EQ(Points(*block, 0)[0].y, 0.0);
    Finish(*block);
}

// 4 x 10 by row, index 1: rows 0, 2 and 3 against row 1.
TEST_F(MatrixGraphTest, TheValueKindPlotsTheOtherRowsAgainstTheChosenOne)
{
    const counted<CMatrixValueVsValueDisplay> block = Running<CMatrixValueVsValueDisplay>(
        4, 10, 0, [&](CMatrixValueVsValueDisplay& b) { ASSERT_TRUE(SetInt(b, "x_axis_sample_index", 1)); });
    ASSERT_TRUE(initialised);
    ASSERT_TRUE(block->Execute());
    CGraphInfo& info = block->GraphInfo();
    ASSERT_EQ(info.GetNumPlots(), 3u);
    const double rows[3] = {0, 2, 3};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::vector<GraphPoint> points = Points(*block, i);
        ASSERT_EQ(points.size(), 10u);
        for (std::size_t j = 0; j < 10; ++j)
            EXPECT_EQ(points[j], (GraphPoint{10.0 + double(j), 10 * rows[i] + double(j)})) << i << " " << j;
    }
    EXPECT_TRUE(block->Signature().GetParameters()->Contains("x_axis_range_min"));
    EXPECT_TRUE(block->Signature().GetParameters()->Contains("x_axis_scale"));
    // Both axes autoscale, one a call.
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(info.GetXAxis().GetRangeMax(), 19);
    EXPECT_EQ(info.GetYAxis().GetRangeMax(), 39);
    Finish(*block);
}

TEST_F(MatrixGraphTest, AnIndexOutOfRangeEmptiesThePlotsWithAWarning)
{
    const counted<CMatrixValueVsValueDisplay> block = Running<CMatrixValueVsValueDisplay>(
        4, 10, 0, [&](CMatrixValueVsValueDisplay& b) { ASSERT_TRUE(SetInt(b, "x_axis_sample_index", 4)); });
    ASSERT_TRUE(initialised);
    EXPECT_TRUE(block->Execute());
    for (std::size_t i = 0; i < block->GraphInfo().GetNumPlots(); ++i)
        EXPECT_TRUE(Points(*block, i).empty());
    EXPECT_EQ(Posted(MESSAGE_LEVEL_WARNING), (std::vector<std::string>{"The x axis sample index is out of range\n"}));
    // Back in range at run time: the next execution draws again.
    ASSERT_TRUE(SetInt(*block, "x_axis_sample_index", 3));
    EXPECT_TRUE(block->Execute());
    EXPECT_EQ(Points(*block, 0).size(), 10u);
    Finish(*block);
}

TEST_F(MatrixGraphTest, TheValueKindNeedsTwoRowsAndTwoColumns)
{
    for (const auto& [rows, columns] : {std::pair{1, 6}, std::pair{6, 1}}) {
        const counted<CMatrixValueVsValueDisplay> block = Running<CMatrixValueVsValueDisplay>(rows, columns, 0);
        EXPECT_FALSE(initialised) << rows << "x" << columns;
        Finish(*block);
    }
    EXPECT_EQ(Posted(MESSAGE_LEVEL_ERROR).front(), "Insufficient number of rows/columns for the input matrix\n");
}

// The matrix grows then shrinks while the graph runs (the sanitizer build
// sees any read or write outside it): the plots follow each shape before it
// is read.
TEST_F(MatrixGraphTest, AGrowingThenShrinkingMatrixResetsThePlotsToItsShape)
{
    for (const bool byValue : {false, true}) {
        SCOPED_TRACE(byValue);
        counted<CMatrixValueVsIndexDisplay> index;
        counted<CMatrixValueVsValueDisplay> value;
        CBaseMatrixGraph* block = nullptr;
        if (byValue)
            block = (value = Running<CMatrixValueVsValueDisplay>(3, 4, 0)).get();
        else
            block = (index = Running<CMatrixValueVsIndexDisplay>(3, 4, 0)).get();
        ASSERT_TRUE(block->Execute());
        for (const auto& [rows, columns] : {std::pair{8, 40}, std::pair{2, 3}, std::pair{5, 2}, std::pair{3, 4}}) {
            Shape(*matrix, rows, columns);
            ASSERT_TRUE(block->Execute()) << rows << "x" << columns;
            CGraphInfo& info = block->GraphInfo();
            EXPECT_EQ(info.GetNumPlots(), std::size_t(byValue ? rows - 1 : rows));
            EXPECT_EQ(Points(*block, 0).size(), std::size_t(columns));
        }
        Finish(*block);
    }
}

// The overlay's copy of the matrix follows every shape delivered, growing and
// shrinking (the sanitizer build sees any access outside it), and the plots
// follow the copy before it is read.
TEST_F(MatrixGraphTest, TheOverlaysCopyTakesTheShapeOfEachMatrixDelivered)
{
    ImageServices images;
    services.RegisterDatatype<CImageImpl>("base", "image");
    const counted<CImageImpl> image = images.NewImage(COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 40, 30);
    const counted<CMatrixValueVsIndexOverlay> block = Running<CMatrixValueVsIndexOverlay>(
        3, 4, 0, [&](CMatrixValueVsIndexOverlay& b) {
            b.Signature().GetInputs()->GetItem("input_image")->SetDatatype(image.get());
        });
    ASSERT_TRUE(initialised);
    ASSERT_TRUE(block->Execute());
    // Zeros of the input's shape until a matrix is delivered.
    ASSERT_EQ(block->GraphInfo().GetNumPlots(), 3u);
    EXPECT_EQ(Points(*block, 2), (std::vector<GraphPoint>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    IInputPinSignature* input = block->Signature().GetInputs()->GetItem("input");
    for (const auto& [rows, columns] : {std::pair{8, 40}, std::pair{2, 3}, std::pair{5, 2}, std::pair{1, 1}}) {
        SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns));
        Shape(*matrix, rows, columns);
        block->OnMatrixDelivered(input, matrix.get());
        ASSERT_TRUE(block->Execute());
        ASSERT_EQ(block->GraphInfo().GetNumPlots(), std::size_t(rows));
        const std::vector<GraphPoint> last = Points(*block, std::size_t(rows - 1));
        ASSERT_EQ(last.size(), std::size_t(columns));
        EXPECT_EQ(last.back(), (GraphPoint{double(columns - 1), 10.0 * (rows - 1) + columns - 1}));
    }
    // Another input's values are no matrix of the graph; after Done nothing is taken.
    block->OnMatrixDelivered(block->Signature().GetInputs()->GetItem("input_image"), matrix.get());
    Finish(*block);
    Shape(*matrix, 4, 4);
    block->OnMatrixDelivered(input, matrix.get());
}

}  // namespace
}  // namespace Qev::testing
