// The graph renderer drawing into image canvases: its layout with a text
// measurer of fixed glyph boxes, the ticks, the legend, the run collapsing of
// the data, the orientations, the cached background and the keyed
// transparency, checked by numbers and by pixels. The pictures of the four
// orientations are left in QEV_GRAPH_PICTURES for a person to look at.
#include "catalogs/graphs/graph_renderer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "common/drawing/bitmap.h"
#include "common/drawing/image_canvas.h"
#include "common/drawing/test_frames.h"
#include "qev/IException.h"

namespace Qev {
namespace {

using tqc::draw::PixelFormat;
using tqc::draw::Rgba8;
using tqc::draw::test::Frame;

// Every character half an em wide, every text two pixels less high than the
// em: 6 x 10 pixels a character in the default 12-pixel font. The fonts
// asked for are kept.
class BoxMeasurer final : public IGraphTextMeasurer {
public:
    GraphSize Measure(std::string_view text, const tqc::draw::FontSpec& font) override
    {
        fonts.push_back(font);
        const auto em = static_cast<std::int32_t>(font.pixelSize);
        return {static_cast<std::int32_t>(text.size()) * (em / 2), em - 2};
    }
    std::vector<tqc::draw::FontSpec> fonts;
};

// A picture the renderer draws on, with a canvas over it.
struct Picture {
    Picture(int width, int height, Rgba8 fill = {255, 255, 255, 255}) : frame(width, height, PixelFormat::Bgrx32, fill)
    {
        canvas.attach(frame.view);
    }
    Rgba8 At(DevicePoint p)
    {
        canvas.flush();
        return frame.rgb(int(p.x), int(p.y));
    }
    Rgba8 At(int x, int y) { return At(DevicePoint{x, y}); }
    bool Save(const std::string& name)
    {
        canvas.flush();
        std::filesystem::create_directories(QEV_GRAPH_PICTURES);
        return tqc::draw::CTQBitmap::copyOf(frame.view).savePng(std::string(QEV_GRAPH_PICTURES) + "/" + name);
    }
    Frame frame;
    tqc::draw::CTQImageCanvas canvas;
};

Rgba8 Pixel(const RGBColor& color) { return tqc::draw::color::fromColorRef(RGBToCOLORREF(color)); }

// A graph with nothing around its plot area: no legend, labels or tick labels.
void Bare(CGraphInfo& info)
{
    info.SetLegendPosition(LEGEND_NONE);
    info.GetXAxis().SetTickLabelsPosition(LABEL_NONE);
    info.GetYAxis().SetTickLabelsPosition(LABEL_NONE);
}

std::string DescriptionOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const IException& e) {
        return e.GetDescription();
    }
    return "";
}

// ---- Coordinates ------------------------------------------------------------

TEST(GraphRenderer, PointsTurnWithTheOrientationInsideTheBuffer)
{
    struct Case {
        std::int32_t orientation;
        DevicePoint want;
    };
    // (10, 3) in a buffer of 100 x 50.
    const Case cases[] = {{0, {10, 3}}, {1, {96, 10}}, {2, {89, 3}}, {3, {3, 39}}, {4, {10, 3}}};
    for (const Case& c : cases)
        EXPECT_EQ(CGraphRenderer::TransformPoint({10, 3}, c.orientation, 100, 50), c.want) << c.orientation;
}

TEST(GraphRenderer, TextDirectionsTurnWithTheOrientation)
{
    const std::int32_t want[4][4] = {{0, 1, 2, 3}, {1, 2, 3, 0}, {2, 1, 0, 3}, {3, 0, 1, 2}};
    for (std::int32_t orientation = 0; orientation < 4; ++orientation)
        for (std::int32_t direction = 0; direction < 4; ++direction)
            EXPECT_EQ(CGraphRenderer::TransformSide(orientation, direction), want[orientation][direction])
                << orientation << " " << direction;
    EXPECT_EQ(CGraphRenderer::TransformSide(0, 4), 4);
    EXPECT_EQ(CGraphRenderer::TransformSide(4, 0), 4);
    EXPECT_EQ(CGraphRenderer::TransformSide(-1, 0), 4);
}

TEST(GraphRenderer, NearestRoundsHalfAwayFromZeroAndMarksWhatNoIntHolds)
{
    const std::pair<double, std::int32_t> cases[] = {
        {0.5, 1}, {0.49, 0}, {-0.5, -1}, {-0.49, 0}, {0, 0}, {2.5, 3}, {-2.5, -3}, {1e10, INT_MIN}, {-1e10, INT_MIN},
        {std::nan(""), INT_MIN}, {std::numeric_limits<double>::infinity(), INT_MIN}};
    for (const auto& [value, want] : cases)
        EXPECT_EQ(CGraphRenderer::Nearest(value), want) << value;
}

// ---- Ticks --------------------------------------------------------------------

struct Ticks {
    std::vector<double> values;
    std::vector<std::int32_t> positions;
};
// The ticks of an axis of that code and range over a span.
Ticks TicksOf(std::int32_t code, double minimum, double maximum, double step, std::int32_t origin,
              std::int32_t length)
{
    CGraphAxis axis(code);
    axis.SetRange(minimum, maximum);
    axis.SetTickStep(step);
    Ticks ticks;
    CGraphRenderer::ComputeTicks(axis, origin, length, ticks.values, ticks.positions);
    return ticks;
}

TEST(GraphRenderer, TicksAreMultiplesOfTheStepInsideTheRange)
{
    const auto [values, positions] = TicksOf(AXIS_X_LEFT_TO_RIGHT, 0.05, 1, 0.1, 10, 190);
    ASSERT_EQ(values.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_NEAR(values[i], 0.1 * double(i + 1), 1e-12);
    // The minimum itself gets no tick; 1.0 is the last, at the end of the span.
    EXPECT_EQ(positions.front(), 20);  // 10 + 0.05 x 190 / 0.95
    EXPECT_EQ(positions.back(), 200);
}

TEST(GraphRenderer, AReversedAxisListsItsTicksFromTheFarEnd)
{
    const auto [values, positions] = TicksOf(AXIS_Y_BOTTOM_UP, 0, 1, 0.25, 10, 100);
    EXPECT_EQ(values, (std::vector<double>{1, 0.75, 0.5, 0.25, 0}));
    EXPECT_EQ(positions, (std::vector<std::int32_t>{10, 35, 60, 85, 110}));
}

TEST(GraphRenderer, TicksCloserThanFivePixelsOrAnEmptyRangeGiveTheTwoEnds)
{
    struct Case {
        std::int32_t code;
        double minimum, maximum, step;
        std::vector<double> values;
    };
    const Case cases[] = {
        {AXIS_X_LEFT_TO_RIGHT, 0, 1000, 0.1, {0, 1000}},
        {AXIS_Y_BOTTOM_UP, 0, 1000, 0.1, {1000, 0}},  // the far end first, at the top
        {AXIS_X_RIGHT_TO_LEFT, 0, 1000, 0.1, {1000, 0}},
        {AXIS_X_LEFT_TO_RIGHT, 0, 1, 0.044, {0, 1}},  // 4.4 pixels apart
        {AXIS_X_LEFT_TO_RIGHT, 3, 3, 0.1, {3, 3}},
    };
    for (const Case& c : cases) {
        const auto [values, positions] = TicksOf(c.code, c.minimum, c.maximum, c.step, 10, 100);
        EXPECT_EQ(values, c.values) << c.code << " " << c.maximum << " " << c.step;
        EXPECT_EQ(positions, (std::vector<std::int32_t>{10, 110})) << c.code << " " << c.maximum << " " << c.step;
    }
    // Five pixels apart is enough.
    EXPECT_EQ(TicksOf(AXIS_X_LEFT_TO_RIGHT, 0, 1, 0.05, 0, 100).values.size(), 21u);
}

TEST(GraphRenderer, ARangeFarFromZeroStillEndsItsTicks)
{
    // One step does not move a value this large.
    EXPECT_LE(TicksOf(AXIS_X_LEFT_TO_RIGHT, 1e20, 1e20 + 1e6, 1e5, 0, 300).values.size(), 62u);
}

// ---- Layout -------------------------------------------------------------------

// The layout of a 352 x 288 graph with both labels and both tick label rows
// and no legend, measured with 6 x 10 glyph boxes.
class GraphLayoutTest : public ::testing::Test {
protected:
    GraphLayoutTest()
    {
        info.SetLegendPosition(LEGEND_NONE);
        info.GetXAxis().SetLabel("Time");
        info.GetYAxis().SetLabel("Value");
        info.SetNumPlots(1);
    }
    const GraphLayout& Render()
    {
        renderer.Render(&picture.canvas, {352, 288}, 0);
        return renderer.Layout();
    }

    CGraphInfo info;
    std::shared_ptr<BoxMeasurer> measurer = std::make_shared<BoxMeasurer>();
    CGraphRenderer renderer{info, measurer};
    Picture picture{352, 288};
};

TEST_F(GraphLayoutTest, LabelsAndTickLabelsTakeTheirRoomAroundThePlotArea)
{
    const GraphLayout& layout = Render();
    EXPECT_EQ(layout.plot, (GraphArea{79, 10, 241, 238}));
    EXPECT_EQ(layout.left, 79);
    EXPECT_EQ(layout.top, 5);
    EXPECT_EQ(layout.right, 32);
    EXPECT_EQ(layout.bottom, 20);
    EXPECT_TRUE(layout.xLabel);
    EXPECT_EQ(layout.xLabelArea, (GraphArea{187, 273, 25, 10}));
    EXPECT_TRUE(layout.yLabel);
    EXPECT_EQ(layout.yLabelArea, (GraphArea{5, 114, 10, 30}));

    ASSERT_EQ(layout.xTickPositions.size(), 11u);
    EXPECT_EQ(layout.xTickPositions[0], 79);
    EXPECT_EQ(layout.xTickPositions[1], 103);
    EXPECT_EQ(layout.xTickPositions[5], 200);
    EXPECT_EQ(layout.xTickPositions[10], 320);
    ASSERT_EQ(layout.yTickPositions.size(), 11u);
    EXPECT_EQ(layout.yTicks.front(), 1.0);
    EXPECT_EQ(layout.yTickPositions.front(), 10);
    EXPECT_EQ(layout.yTickPositions[1], 34);
    EXPECT_EQ(layout.yTickPositions[5], 129);
    EXPECT_EQ(layout.yTickPositions.back(), 248);

    EXPECT_EQ(layout.xTickLabels,
              (std::vector<std::string>{"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"}));
    EXPECT_EQ(layout.xTickLabelAreas[0], (GraphArea{76, 258, 6, 10}));
    EXPECT_EQ(layout.xTickLabelAreas[1], (GraphArea{94, 258, 18, 10}));
    // Y tick labels end 5 pixels left of the plot area, right-aligned.
    EXPECT_EQ(layout.yTickLabels.front(), "1");
    EXPECT_EQ(layout.yTickLabelAreas[0], (GraphArea{68, 5, 6, 10}));
    EXPECT_EQ(layout.yTickLabelAreas[1], (GraphArea{56, 29, 18, 10}));
}

TEST_F(GraphLayoutTest, TheYLabelOnTheLeftReadsUpwardAndOnTheRightDownward)
{
    Render();
    bool upward = false;
    for (const tqc::draw::FontSpec& font : measurer->fonts)
        upward = upward || font.angle == 90.0;
    EXPECT_TRUE(upward);
    measurer->fonts.clear();
    info.GetYAxis().SetLabelPosition(LABEL_TOP_OR_RIGHT);
    renderer.Invalidate();
    const GraphLayout& layout = Render();
    bool downward = false;
    for (const tqc::draw::FontSpec& font : measurer->fonts)
        downward = downward || font.angle == -90.0;
    EXPECT_TRUE(downward);
    EXPECT_EQ(layout.yLabelArea.x, 352 - 5 - 10);
}

TEST_F(GraphLayoutTest, CrowdedTickLabelsAreSkippedKeepingTheFirstOfEachGroup)
{
    info.GetXAxis().SetTickStep(0.05);
    const GraphLayout& layout = Render();
    EXPECT_EQ(layout.xTicks.size(), 21u);
    EXPECT_EQ(layout.xTickLabels,
              (std::vector<std::string>{"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"}));
}

TEST_F(GraphLayoutTest, TicksFewerThanFivePixelsApartGiveTwoLabels)
{
    info.GetYAxis().SetRange(0, 1000);
    const GraphLayout& layout = Render();
    // Top to bottom, as the labels are tested for overlap.
    EXPECT_EQ(layout.yTicks, (std::vector<double>{1000, 0}));
    EXPECT_EQ(layout.yTickPositions, (std::vector<std::int32_t>{10, 248}));
    EXPECT_EQ(layout.yTickLabels, (std::vector<std::string>{"1000", "0"}));
}

TEST(GraphRendererLayout, WithNothingAroundItThePlotAreaIsTheWholeCanvas)
{
    CGraphInfo info;
    Bare(info);
    CGraphRenderer renderer(info, std::make_shared<BoxMeasurer>());
    Picture picture(352, 288);
    renderer.Render(&picture.canvas, {352, 288}, 0);
    EXPECT_EQ(renderer.Layout().plot, (GraphArea{0, 0, 352, 288}));
    // Any one thing shown gives all four margins 5 pixels.
    info.GetXAxis().SetLabelPosition(LABEL_TOP_OR_RIGHT);
    info.GetXAxis().SetLabel("x");
    renderer.Invalidate();
    renderer.Render(&picture.canvas, {352, 288}, 0);
    EXPECT_EQ(renderer.Layout().plot, (GraphArea{5, 20, 342, 263}));
}

TEST(GraphRendererLayout, ALegendWithRoomForThreeRowsOfFivePlotsEndsInAnEllipsis)
{
    CGraphInfo info;
    info.SetNumPlots(5);
    CGraphRenderer renderer(info, std::make_shared<BoxMeasurer>());
    Picture picture(352, 60);
    renderer.Render(&picture.canvas, {352, 60}, 0);
    const GraphLayout& layout = renderer.Layout();
    ASSERT_TRUE(layout.legend);
    EXPECT_EQ(layout.legendLabels, (std::vector<std::string>{"Plot 1", "Plot 2", "..."}));
    EXPECT_EQ(layout.legendArea, (GraphArea{276, 8, 71, 43}));
    EXPECT_EQ(layout.right, 5 + 76 + 27);

    // Room for all five: every label.
    Picture tall(352, 120);
    renderer.Render(&tall.canvas, {352, 120}, 0);
    EXPECT_EQ(renderer.Layout().legendLabels,
              (std::vector<std::string>{"Plot 1", "Plot 2", "Plot 3", "Plot 4", "Plot 5"}));
}

TEST(GraphRendererLayout, ALegendWithoutPlotsTakesNoRoom)
{
    CGraphInfo info;
    info.GetXAxis().SetTickLabelsPosition(LABEL_NONE);
    info.GetYAxis().SetTickLabelsPosition(LABEL_NONE);
    CGraphRenderer renderer(info, std::make_shared<BoxMeasurer>());
    Picture picture(352, 288);
    renderer.Render(&picture.canvas, {352, 288}, 0);
    EXPECT_FALSE(renderer.Layout().legend);
    EXPECT_EQ(renderer.Layout().plot, (GraphArea{0, 0, 352, 288}));
}

TEST(GraphRendererLayout, LegendPositionsPlaceItOnTheirSide)
{
    struct Case {
        std::int32_t position;
        GraphArea legend;
        GraphArea plot;
    };
    // One plot "Plot 1" (36 pixels): a legend of 71 x 17.
    const Case cases[] = {
        {LEGEND_LEFT, {5, 135, 71, 17}, {81, 5, 266, 278}},
        {LEGEND_RIGHT, {276, 135, 71, 17}, {5, 5, 266, 278}},
        {LEGEND_TOP, {140, 5, 71, 17}, {5, 27, 342, 256}},
        {LEGEND_BOTTOM, {140, 266, 71, 17}, {5, 5, 342, 256}},
    };
    for (const Case& c : cases) {
        CGraphInfo info;
        info.GetXAxis().SetTickLabelsPosition(LABEL_NONE);
        info.GetYAxis().SetTickLabelsPosition(LABEL_NONE);
        info.SetNumPlots(1);
        info.SetLegendPosition(c.position);
        CGraphRenderer renderer(info, std::make_shared<BoxMeasurer>());
        Picture picture(352, 288);
        renderer.Render(&picture.canvas, {352, 288}, 0);
        EXPECT_EQ(renderer.Layout().legendArea, c.legend) << c.position;
        EXPECT_EQ(renderer.Layout().plot, c.plot) << c.position;
    }
}

TEST(GraphRendererLayout, AWindowTwiceTheCanvasSizeDoublesTheBufferAndTheFonts)
{
    CGraphInfo info;
    info.SetNumPlots(1);
    auto measurer = std::make_shared<BoxMeasurer>();
    CGraphRenderer renderer(info, measurer);
    Picture picture(704, 576);
    renderer.Render(&picture.canvas, GraphArea{0, 0, 352, 288}, GraphArea{0, 0, 704, 576}, 0);
    EXPECT_EQ(renderer.BufferSize(), (GraphSize{704, 576}));
    ASSERT_FALSE(measurer->fonts.empty());
    for (const tqc::draw::FontSpec& font : measurer->fonts)
        EXPECT_EQ(font.pixelSize, 24.0);
    // Turned a quarter, the buffer is the canvas turned.
    renderer.Render(&picture.canvas, GraphArea{0, 0, 288, 352}, GraphArea{0, 0, 288, 352}, 1);
    EXPECT_EQ(renderer.BufferSize(), (GraphSize{288, 352}));
    EXPECT_EQ(renderer.Layout().width, 352);
    EXPECT_EQ(renderer.Layout().height, 288);
}

// ---- Data ---------------------------------------------------------------------

// A bare 352 x 288 graph (the plot area is the whole canvas) over x in [0,
// 351] and y in [0, 1]: one x unit a pixel.
class GraphDataTest : public ::testing::Test {
protected:
    GraphDataTest()
    {
        Bare(info);
        info.GetXAxis().SetRange(0, 352);
        info.SetNumPlots(1);
        info.GetPlot(0).SetNumStrokes(1);
    }
    std::deque<GraphPoint>& Points() { return info.GetPlot(0).GetStroke(0).points; }
    std::vector<std::vector<DevicePoint>> Polylines()
    {
        renderer.Render(&picture.canvas, {352, 288}, 0);
        return renderer.PlotPolylines(info.GetPlot(0));
    }

    CGraphInfo info;
    CGraphRenderer renderer{info, std::make_shared<BoxMeasurer>()};
    Picture picture{352, 288};
};

TEST_F(GraphDataTest, AThousandSamplesInOnePixelColumnDrawOneSegment)
{
    double low = 1, high = 0;
    for (int i = 0; i < 1000; ++i) {
        const double y = 0.5 + 0.4 * std::sin(i * 0.37);
        low = std::min(low, y);
        high = std::max(high, y);
        Points().push_back({100.0 + i * 1e-4, y});
    }
    const auto polylines = Polylines();
    ASSERT_EQ(polylines.size(), 1u);
    ASSERT_EQ(polylines[0].size(), 2u);
    EXPECT_EQ(polylines[0][0].x, 100);
    EXPECT_EQ(polylines[0][1].x, 100);
    EXPECT_EQ(std::min(polylines[0][0].y, polylines[0][1].y), renderer.DataToDevice(100, high).y);
    EXPECT_EQ(std::max(polylines[0][0].y, polylines[0][1].y), renderer.DataToDevice(100, low).y);
    // And the column is drawn.
    EXPECT_EQ(picture.At(100, renderer.DataToDevice(100, 0.5).y), Pixel(info.GetPlot(0).GetLine().color));
}

TEST_F(GraphDataTest, RunsOnARowCollapseAndRepeatedPointsAreDropped)
{
    for (int i = 0; i <= 50; ++i)
        Points().push_back({10.0 + i, 0.5});
    Points().push_back({60.0, 0.5});
    Points().push_back({80.0, 0.25});
    const auto polylines = Polylines();
    const std::int64_t row = renderer.DataToDevice(0, 0.5).y;
    ASSERT_EQ(polylines.size(), 2u);
    EXPECT_EQ(polylines[0], (std::vector<DevicePoint>{{10, row}, {60, row}}));
    EXPECT_EQ(polylines[1], (std::vector<DevicePoint>{{60, row}, renderer.DataToDevice(80, 0.25)}));
}

TEST_F(GraphDataTest, ALineOutsideTheRangeIsCutAndResumesWhereItReenters)
{
    Points() = {{10, 0.5}, {20, 0.5}, {30, 5}, {40, 5}, {50, 0.5}, {60, 0.5}};
    const auto polylines = Polylines();
    const DevicePoint out1 = renderer.DataToDevice(30, 5), out2 = renderer.DataToDevice(40, 5);
    for (const auto& polyline : polylines) {
        bool first = false, second = false;
        for (const DevicePoint& p : polyline) {
            first = first || p == out1;
            second = second || p == out2;
        }
        EXPECT_FALSE(first && second) << "the two points outside are joined";
    }
    const Rgba8 plot = Pixel(info.GetPlot(0).GetLine().color);
    const Rgba8 background = Pixel(info.GetPlotBackground().color);
    // Drawn up to the border and from it again; nothing at the top between.
    EXPECT_EQ(picture.At(renderer.DataToDevice(15, 0.5)), plot);
    EXPECT_EQ(picture.At(renderer.DataToDevice(55, 0.5)), plot);
    EXPECT_EQ(picture.At(35, 2), background);
}

TEST_F(GraphDataTest, SamplesThatAreNotNumbersBreakTheLineAndDrawNothing)
{
    Points() = {{10, 0.2}, {20, 0.4}, {30, std::nan("")}, {40, 0.6},
                {50, std::numeric_limits<double>::infinity()}, {60, 0.8}, {70, 0.9}};
    const auto polylines = Polylines();
    ASSERT_EQ(polylines.size(), 3u);
    EXPECT_EQ(polylines[0], (std::vector<DevicePoint>{renderer.DataToDevice(10, 0.2), renderer.DataToDevice(20, 0.4)}));
    // The sample alone between the two is a point of no length.
    EXPECT_EQ(polylines[1], (std::vector<DevicePoint>{renderer.DataToDevice(40, 0.6), renderer.DataToDevice(40, 0.6)}));
    EXPECT_EQ(polylines[2], (std::vector<DevicePoint>{renderer.DataToDevice(60, 0.8), renderer.DataToDevice(70, 0.9)}));
}

TEST_F(GraphDataTest, AnEmptyRangeDrawsNothingAndCrashesNothing)
{
    info.GetYAxis().SetRange(0.5, 0.5);
    Points() = {{10, 0.5}, {20, 0.5}, {30, 0.5}};
    const auto polylines = Polylines();
    for (const auto& polyline : polylines)
        for (const DevicePoint& p : polyline)
            EXPECT_EQ(p.y, INT_MIN);
    EXPECT_EQ(picture.frame.countPainted(Pixel(info.GetPlot(0).GetLine().color)), 352 * 288);
}

TEST_F(GraphDataTest, FarPointsAreCutBeforeDrawingAndTheVisiblePartStays)
{
    info.GetYAxis().SetRange(0, 1);
    Points() = {{0, 0.5}, {352, 1e7}};  // a steep line leaving through the top
    Polylines();
    const Rgba8 plot = Pixel(info.GetPlot(0).GetLine().color);
    // Device y of the line at x = 0.00001 of its length: still near 0.5.
    EXPECT_EQ(picture.At(renderer.DataToDevice(0, 0.5)), plot);
}

TEST_F(GraphDataTest, MarkersCrossThePlotAreaAtTheirPosition)
{
    info.GetXAxis().SetMarkerVisible(true);
    info.GetXAxis().SetMarkerPosition(100);
    info.GetYAxis().SetMarkerVisible(true);
    info.GetYAxis().SetMarkerPosition(2);  // outside the range: not drawn
    Polylines();
    const Rgba8 marker = Pixel(info.GetXAxis().GetMarkerLine().color);
    EXPECT_EQ(picture.At(100, 144), marker);
    EXPECT_EQ(picture.At(100, 10), marker);
    EXPECT_NE(picture.At(200, 144), marker);
}

TEST(GraphRendererData, APlotAreaNarrowerThanAPixelDrawsNothing)
{
    CGraphInfo info;
    info.SetNumPlots(2);
    info.GetXAxis().SetLabel("a long label");
    info.GetPlot(0).AddStroke(true)->points = {{0, 0}, {1, 1}};
    info.GetXAxis().SetMarkerVisible(true);
    CGraphRenderer renderer(info, std::make_shared<BoxMeasurer>());
    Picture picture(30, 20);
    renderer.Render(&picture.canvas, {30, 20}, 0);
    EXPECT_LT(renderer.Layout().plot.width, 1);
    EXPECT_TRUE(renderer.Layout().xTicks.empty());
    EXPECT_EQ(picture.frame.countPainted(Pixel(info.GetPlot(0).GetLine().color)), 30 * 20);
    EXPECT_EQ(picture.frame.countPainted(Pixel(info.GetXAxis().GetMarkerLine().color)), 30 * 20);
}

// ---- Buffers ------------------------------------------------------------------

TEST(GraphRendererBuffers, TheBackgroundIsDrawnOnlyWhenInvalidatedOrResized)
{
    CGraphInfo info;
    CGraphRenderer renderer(info, std::make_shared<BoxMeasurer>());
    Picture picture(200, 150);
    EXPECT_FALSE(renderer.HasBackgroundBuffer());
    renderer.Render(&picture.canvas, {200, 150}, 0);
    EXPECT_TRUE(renderer.HasBackgroundBuffer());
    EXPECT_EQ(renderer.BackgroundDrawings(), 1);
    renderer.Render(&picture.canvas, {200, 150}, 0);
    EXPECT_EQ(renderer.BackgroundDrawings(), 1);
    renderer.Invalidate();
    EXPECT_TRUE(renderer.IsBackgroundDirty());
    renderer.Render(&picture.canvas, {200, 150}, 0);
    EXPECT_EQ(renderer.BackgroundDrawings(), 2);
    EXPECT_FALSE(renderer.IsBackgroundDirty());
    renderer.Render(&picture.canvas, {180, 150}, 0);
    EXPECT_EQ(renderer.BackgroundDrawings(), 3);
    EXPECT_EQ(renderer.BufferSize(), (GraphSize{180, 150}));
}

TEST(GraphRendererBuffers, TheBackBufferLivesWhileDoubleBufferingIsOn)
{
    CGraphInfo info;
    CGraphRenderer renderer(info, std::make_shared<BoxMeasurer>());
    Picture picture(200, 150);
    renderer.Render(&picture.canvas, {200, 150}, 0);
    EXPECT_FALSE(renderer.HasBackBuffer());
    info.SetDoubleBuffering(true);
    renderer.Render(&picture.canvas, {200, 150}, 0);
    EXPECT_TRUE(renderer.HasBackBuffer());
    renderer.Render(&picture.canvas, {210, 150}, 0);
    EXPECT_TRUE(renderer.HasBackBuffer());
    info.SetDoubleBuffering(false);
    renderer.Render(&picture.canvas, {210, 150}, 0);
    EXPECT_FALSE(renderer.HasBackBuffer());
    // Switching it changed nothing of the background.
    EXPECT_EQ(renderer.BackgroundDrawings(), 2);
}

TEST(GraphRendererBuffers, BuffersNeedAReferenceAndASizeTheyCanHave)
{
    CGraphInfo info;
    CGraphRenderer renderer(info, std::make_shared<BoxMeasurer>());
    EXPECT_EQ(DescriptionOf([&] { renderer.CreateBackBuffer(nullptr); }),
              "[CGraphRenderer::CreateBackBuffer()] gcCompatibleRef is NULL");
    EXPECT_EQ(DescriptionOf([&] { renderer.CreateBackgroundBuffer(nullptr); }),
              "[CGraphRenderer::CreateBackgroundBuffer()] gcCompatibleRef is NULL");
    Picture picture(10, 10);
    EXPECT_EQ(DescriptionOf([&] {
                  renderer.Render(&picture.canvas, GraphArea{0, 0, 352, 288}, GraphArea{0, 0, 40000, 10}, 0);
              }),
              "[CGraphRenderer::CreateBackgroundBuffer()] ::CreateCompatibleBitmap failed");
    // A destination of no size draws nothing and fails nothing.
    EXPECT_EQ(DescriptionOf([&] {
                  renderer.Render(&picture.canvas, GraphArea{0, 0, 352, 288}, GraphArea{0, 0, 0, 10}, 0);
                  renderer.Render(&picture.canvas, {0, 0}, 0);
              }),
              "");
    renderer.ReleaseBackBuffer();
    renderer.ReleaseBackgroundBuffer();
}

// ---- Pictures -----------------------------------------------------------------

// A graph with a legend, both labels, a sine and a flat line, drawn with the
// text engine's own measures.
void SineAndLevel(CGraphInfo& info)
{
    info.GetXAxis().SetLabel("sample");
    info.GetYAxis().SetLabel("value");
    info.GetXAxis().SetRange(0, 100);
    info.GetXAxis().SetTickStep(10);
    info.GetYAxis().SetRange(-1, 1);
    info.GetYAxis().SetTickStep(0.5);
    info.SetNumPlots(2);
    info.GetPlot(0).SetLabel("sine");
    info.GetPlot(1).SetLabel("level");
    auto& sine = info.GetPlot(0).AddStroke(true)->points;
    auto& level = info.GetPlot(1).AddStroke(true)->points;
    for (int i = 0; i <= 100; ++i) {
        sine.push_back({double(i), std::sin(i * 2 * std::numbers::pi / 50)});
        level.push_back({double(i), 0.25});
    }
}

TEST(GraphRendererPictures, EachOrientationDrawsTheDataCanvasAndPlotAreaWhereTheyTurn)
{
    for (std::int32_t orientation = 0; orientation < 4; ++orientation) {
        SCOPED_TRACE(orientation);
        CGraphInfo info;
        SineAndLevel(info);
        CGraphRenderer renderer(info);
        const bool turned = orientation == 1 || orientation == 3;
        const GraphSize size = turned ? GraphSize{288, 352} : GraphSize{352, 288};
        Picture picture(size.width, size.height);
        renderer.Render(&picture.canvas, size, orientation);
        EXPECT_TRUE(picture.Save("orientation_" + std::to_string(orientation) + ".png"));

        const GraphLayout& layout = renderer.Layout();
        EXPECT_EQ(layout.width, 352);
        EXPECT_EQ(layout.height, 288);
        // The flat line where its middle sample lies.
        EXPECT_EQ(picture.At(renderer.DataToDevice(50, 0.25)), Pixel(info.GetPlot(1).GetLine().color));
        // The canvas in a corner, the plot background just inside the plot area.
        const auto turn = [&](std::int64_t x, std::int64_t y) {
            return CGraphRenderer::TransformPoint({x, y}, orientation, size.width, size.height);
        };
        EXPECT_EQ(picture.At(turn(1, 1)), Pixel(info.GetCanvasFill().color));
        EXPECT_EQ(picture.At(turn(layout.plot.x + 3, layout.plot.y + 3)), Pixel(info.GetPlotBackground().color));
        EXPECT_EQ(picture.At(turn(layout.plot.x, layout.plot.y + 3)), Pixel(info.GetPlotBorder().color));
        // The legend's sample line of the first plot.
        ASSERT_TRUE(layout.legend);
        EXPECT_EQ(picture.At(turn(layout.legendArea.x + 15, layout.legendArea.y + 3 + layout.legendTextHeight / 2)),
                  Pixel(info.GetPlot(0).GetLine().color));
    }
}

TEST(GraphRendererPictures, TheMirroredGraphHasItsDataTurnedOver)
{
    CGraphInfo info;
    SineAndLevel(info);
    CGraphRenderer normal(info), mirrored(info);
    Picture a(352, 288), b(352, 288);
    normal.Render(&a.canvas, {352, 288}, 0);
    mirrored.Render(&b.canvas, {352, 288}, 2);
    const DevicePoint p = normal.DataToDevice(30, 0.25), q = mirrored.DataToDevice(30, 0.25);
    EXPECT_EQ(q, (DevicePoint{351 - p.x, p.y}));
    EXPECT_EQ(a.At(p), b.At(q));
    // The legend is on the left.
    EXPECT_EQ(b.At(351 - normal.Layout().legendArea.x - 15, normal.Layout().legendArea.y + 3 +
                                                                normal.Layout().legendTextHeight / 2),
              Pixel(info.GetPlot(0).GetLine().color));
}

TEST(GraphRendererPictures, WithoutTextsTheTurnedGraphsAreTheNormalOneTurned)
{
    CGraphInfo info;
    SineAndLevel(info);
    info.SetLegendPosition(LEGEND_NONE);
    info.GetXAxis().SetLabel("");
    info.GetYAxis().SetLabel("");
    info.GetXAxis().SetTickLabelsPosition(LABEL_NONE);
    info.GetYAxis().SetTickLabelsPosition(LABEL_NONE);
    CGraphRenderer normal(info);
    Picture upright(352, 288);
    normal.Render(&upright.canvas, {352, 288}, 0);
    upright.canvas.flush();
    for (std::int32_t orientation = 1; orientation < 4; ++orientation) {
        SCOPED_TRACE(orientation);
        const bool turned = orientation != 2;
        const GraphSize size = turned ? GraphSize{288, 352} : GraphSize{352, 288};
        CGraphRenderer renderer(info);
        Picture picture(size.width, size.height);
        renderer.Render(&picture.canvas, size, orientation);
        picture.canvas.flush();
        int differences = 0;
        for (int y = 0; y < 288; ++y)
            for (int x = 0; x < 352; ++x) {
                const DevicePoint p = CGraphRenderer::TransformPoint({x, y}, orientation, size.width, size.height);
                differences += upright.frame.rgb(x, y) != picture.frame.rgb(int(p.x), int(p.y));
            }
        // A run on one row or column is drawn from its lowest to its highest
        // coordinate, leaving out the last pixel: turned over, the pixel left
        // out is at the other end (three such ends here, all on the border).
        EXPECT_LE(differences, 3);
    }
}

TEST(GraphRendererPictures, DoubleBufferingDrawsTheSamePictureAtTheDestination)
{
    CGraphInfo info;
    SineAndLevel(info);
    Picture direct(400, 320, {9, 9, 9, 255}), buffered(400, 320, {9, 9, 9, 255});
    CGraphRenderer first(info), second(info);
    first.Render(&direct.canvas, GraphArea{0, 0, 352, 288}, GraphArea{30, 12, 352, 288}, 0);
    const DevicePoint onLevel = first.DataToDevice(50, 0.25);
    info.SetDoubleBuffering(true);
    second.Render(&buffered.canvas, GraphArea{0, 0, 352, 288}, GraphArea{30, 12, 352, 288}, 0);
    direct.canvas.flush();
    buffered.canvas.flush();
    EXPECT_EQ(direct.frame.memory, buffered.frame.memory);
    EXPECT_EQ(direct.At(onLevel), Pixel(info.GetPlot(1).GetLine().color));
    // Into the back buffer the data are drawn at buffer coordinates.
    EXPECT_EQ(second.DataToDevice(50, 0.25), (DevicePoint{onLevel.x - 30, onLevel.y - 12}));
    EXPECT_EQ(direct.At(5, 5), (Rgba8{9, 9, 9, 255}));
}

TEST(GraphRendererPictures, TransparentAreasLeaveTheImageUnderThemAsItWas)
{
    CGraphInfo info;
    Bare(info);
    info.GetXAxis().SetTickStep(0);
    info.GetYAxis().SetTickStep(0);
    FillStyle transparent;
    transparent.transparent = true;
    info.SetCanvasFill(transparent);
    info.SetPlotBackground(transparent);
    info.SetNumPlots(1);
    info.GetPlot(0).AddStroke(true)->points = {{0, 0.5}, {1, 0.5}};
    Picture picture(120, 90);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            picture.frame.put(x, y, {std::uint8_t(x), std::uint8_t(y), 200, 255});
    CGraphRenderer renderer(info, std::make_shared<BoxMeasurer>());
    renderer.Render(&picture.canvas, {120, 90}, 0);
    EXPECT_EQ(picture.At(50, 20), (Rgba8{50, 20, 200, 255}));
    EXPECT_EQ(picture.At(7, 80), (Rgba8{7, 80, 200, 255}));
    EXPECT_EQ(picture.At(0, 20), Pixel(info.GetPlotBorder().color));
    EXPECT_EQ(picture.At(renderer.DataToDevice(0.5, 0.5)), Pixel(info.GetPlot(0).GetLine().color));

    // Opaque again: the image is covered.
    info.SetCanvasFill({});
    info.SetPlotBackground({});
    renderer.Invalidate();
    renderer.Render(&picture.canvas, {120, 90}, 0);
    EXPECT_EQ(picture.At(50, 20), (Rgba8{0, 0, 0, 255}));
}

}  // namespace
}  // namespace Qev
