// MatrixDisplay made by the kernel: its number format, document, cells and
// grid drawn into an offscreen canvas that keeps its text runs, the zoom
// under which no text is drawn, the scroll to the last column, and the GDI
// display base's double buffering.
#include "catalogs/system/display/table_display_gdi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "catalogs/system/display/display_test_canvas.h"
#include "qev/IMatrix.h"
#include "sdk/testing/catalog_kernel.h"

namespace table_display_gdi_test {

using namespace Qev;
using namespace Qev::testing;
using Rgb = std::array<std::uint8_t, 3>;

void PutValues(IDatatype* input, const std::vector<double>& values)
{
    auto& matrix = dynamic_cast<IMatrix<double>&>(*input);
    matrix.SetData(values.data());
    Renew(input);
}

// A started display of a rows x columns matrix showing the values.
struct Table {
    Table(std::int32_t rows, std::int32_t columns, const std::vector<double>& values,
          const std::vector<std::pair<const char*, std::int32_t>>& settings = {}, bool doubleBuffered = false)
        : display("table_display_gdi", "system")
    {
        EXPECT_TRUE(display.SetBool("double_buffering", doubleBuffered));
        for (const auto& [id, value] : settings)
            EXPECT_TRUE(display.SetInt(id, value));
        input = display.FeedMatrix("input_table", "double-matrix", rows, columns);
        EXPECT_TRUE(display.Start());
        PutValues(input, values);
        EXPECT_TRUE(display.Execute());
    }
    ~Table() { display.Finish(); }
    SIZE Document() const { return display.Operations().GetDocumentSize(); }
    std::int32_t CellWidth() const { return display.Operations().GetOwnerDrawnValue1(); }
    DrivenBlock display;
    IDatatype* input = nullptr;
};

TEST(MatrixDisplay, CellsShowTheElementsFormattedOrAHashWhenTooLong)
{
    struct Case {
        double value;
        std::vector<std::pair<const char*, std::int32_t>> settings;
        const char* shown;
    } cases[] = {
        {3.14159, {}, "3.14"},
        {1234567.5, {}, "#"},
        {123456.5, {}, "123456.50"},
        {1.5, {{"prm_minchar", 5}, {"prm_digit", 2}}, "01.50"},
        {-2.25, {{"prm_digit", 1}}, "-2.2"},
        {2.5, {{"prm_minchar", 0}, {"prm_digit", 0}}, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Table table(1, 1, {c.value}, c.settings);
        const SIZE document = table.Document();
        RecordingCanvas canvas(int(document.cx), int(document.cy));
        canvas.Draw(table.display.Block(), {0, 0, double(document.cx), double(document.cy)});
        EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"", "1", "1", c.shown}));
    }
}

TEST(MatrixDisplay, ATwoByThreeMatrixIsATableOfFourByThreeCellsWithHeaders)
{
    Table table(2, 3, {1, 2, 3, 4, 5, 6});
    const SIZE document = table.Document();
    const std::int32_t cw = table.CellWidth();
    ASSERT_GT(cw, 0);
    EXPECT_EQ(document.cx, 4 * cw);
    EXPECT_EQ(document.cy % 3, 0);
    const std::int32_t ch = document.cy / 3;
    RecordingCanvas canvas(int(document.cx), int(document.cy));
    canvas.Draw(table.display.Block(), {0, 0, double(document.cx), double(document.cy)});
    EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"", "1", "2", "3", "1", "1.00", "2.00", "3.00", "2", "4.00",
                                                        "5.00", "6.00"}));
    // Each text ends 3 pixels before its cell's right edge.
    EXPECT_DOUBLE_EQ(canvas.runs[3].anchor.x, 4 * cw - 3);
    EXPECT_EQ(canvas.runs[3].align, tqc::draw::HAlign::Far);
    // Header cells in the header colour, element cells white, grid lines black.
    EXPECT_EQ(canvas.At(cw + 2, 2), (Rgb{158, 190, 245}));
    EXPECT_EQ(canvas.At(2, ch + 2), (Rgb{158, 190, 245}));
    EXPECT_EQ(canvas.At(cw + 2, ch + 2), (Rgb{255, 255, 255}));
    EXPECT_EQ(canvas.At(cw, ch + 2), (Rgb{0, 0, 0}));
    EXPECT_EQ(canvas.At(cw + 2, ch), (Rgb{0, 0, 0}));
}

// A cell is never wider than its longest text: the largest count of
// characters gives the width of 511, at once (it measured a text of 2 GB,
// also when changed while the display ran, on the engine's thread).
TEST(MatrixDisplay, CellsAreNoWiderThanTheLongestCellText)
{
    Table widest(1, 1, {1.0}, {{"prm_maxchar", 511}});
    const auto began = std::chrono::steady_clock::now();
    Table table(1, 1, {1.0}, {{"prm_maxchar", 2147483647}});
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(), 0.5);
    EXPECT_EQ(table.CellWidth(), widest.CellWidth());
    EXPECT_EQ(table.Document().cx, widest.Document().cx);
}

TEST(MatrixDisplay, ZoomedOutUnderTenPixelsPerCellTheAreaIsClearedWithoutText)
{
    Table table(2, 3, {1, 2, 3, 4, 5, 6});
    const SIZE document = table.Document();
    const std::int32_t cw = table.CellWidth();
    // Ten pixels per cell (not above 10): no text.
    RecordingCanvas small(40, int(document.cy));
    std::fill(small.pixels.begin(), small.pixels.end(), 0);
    small.Draw(table.display.Block(), {0, 0, double(document.cx), double(document.cy)});
    EXPECT_TRUE(small.runs.empty());
    EXPECT_EQ(small.At(5, 5), (Rgb{255, 255, 255}));
    // Eleven pixels per cell: the texts again.
    RecordingCanvas larger(44, int(document.cy));
    larger.Draw(table.display.Block(), {0, 0, double(document.cx), double(document.cy)});
    EXPECT_EQ(larger.runs.size(), 12u);
    EXPECT_GT(cw, 11);
}

TEST(MatrixDisplay, ScrolledToTheLastColumnItsRightEdgeIsTheDestinationsRightEdge)
{
    Table table(1, 6, {1, 2, 3, 4, 5, 6});
    const SIZE document = table.Document();
    const std::int32_t cw = table.CellWidth();
    // A window two and a half cells wide at the zoom of 1.
    const int width = cw * 5 / 2;
    RecordingCanvas start(width, int(document.cy));
    start.Draw(table.display.Block(), {0, 0, double(width), double(document.cy)});
    RecordingCanvas end(width, int(document.cy));
    end.Draw(table.display.Block(), {double(document.cx - width), 0, double(width), double(document.cy)});
    ASSERT_FALSE(end.runs.empty());
    EXPECT_EQ(end.runs.back().text, "6.00");
    EXPECT_NEAR(end.runs.back().anchor.x, width - 3, 1.0);
    EXPECT_EQ(start.runs[0].text, "");
    EXPECT_DOUBLE_EQ(start.runs[0].anchor.x, cw - 3);
}

TEST(MatrixDisplay, DoubleBufferingDrawsThroughABackBufferUntilTurnedOff)
{
    Table table(2, 3, {1, 2, 3, 4, 5, 6}, {}, true);
    const SIZE document = table.Document();
    const BlockRect whole{0, 0, double(document.cx), double(document.cy)};
    RecordingCanvas direct(int(document.cx), int(document.cy));
    // Before the window set the drawing up, straight to the canvas.
    direct.Draw(table.display.Block(), whole);
    EXPECT_EQ(direct.blits, 0);
    EXPECT_EQ(direct.runs.size(), 12u);
    ASSERT_TRUE(table.display.Operations().InvalidateDrawingResources(0));
    RecordingCanvas buffered(int(document.cx), int(document.cy));
    buffered.Draw(table.display.Block(), whole);
    EXPECT_EQ(buffered.blits, 1);
    EXPECT_TRUE(buffered.runs.empty());
    EXPECT_EQ(buffered.pixels, direct.pixels);
    ASSERT_TRUE(table.display.SetBool("double_buffering", false));
    RecordingCanvas after(int(document.cx), int(document.cy));
    after.Draw(table.display.Block(), whole);
    EXPECT_EQ(after.blits, 0);
    EXPECT_EQ(after.runs.size(), 12u);
}

// Under the engine, turning double buffering off lets go of the back buffer:
// the next drawing goes straight to the canvas; turned on again, a new buffer
// is blitted.
TEST(MatrixDisplayPatch, DoubleBufferingTurnedOffWhileRunningDrawsStraightToTheCanvas)
{
    RunningPatch patch;
    IBlock* matrix = patch.Add("kernel", "doublematrix_generator", "matrix");
    IBlock* table = patch.Add("system", "table_display_gdi", "table");
    patch.Link(matrix, "output", table, "input_table");
    auto setBuffering = [&](bool on) {
        return SetParameter(table, "double_buffering", "bool",
                            [on](IDatatype* d) { dynamic_cast<IBool&>(*d).SetValue(on); });
    };
    ASSERT_TRUE(setBuffering(true));
    ASSERT_TRUE(patch.Start());
    auto& operations = dynamic_cast<IBlockOperations&>(*table);
    ASSERT_TRUE(operations.InvalidateDrawingResources(0));
    struct Drawn {
        int blits;
        std::size_t runs;
    };
    auto draw = [&] {
        const SIZE document = operations.GetDocumentSize();
        RecordingCanvas canvas(int(document.cx), int(document.cy));
        canvas.Draw(table, {0, 0, double(document.cx), double(document.cy)});
        return Drawn{canvas.blits, canvas.runs.size()};
    };
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return draw().blits == 1; }));
    EXPECT_EQ(draw().runs, 0u);
    ASSERT_TRUE(setBuffering(false));
    const Drawn direct = draw();
    EXPECT_EQ(direct.blits, 0);
    EXPECT_GT(direct.runs, 0u);
    ASSERT_TRUE(setBuffering(true));
    const Drawn again = draw();
    EXPECT_EQ(again.blits, 1);
    EXPECT_EQ(again.runs, 0u);
    patch.Stop();
}

}  // namespace table_display_gdi_test
