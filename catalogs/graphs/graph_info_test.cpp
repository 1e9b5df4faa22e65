// The graph model alone: its defaults, the plots that SetNumPlots makes, the
// data ranges and the autoscale rules, and the tick-label formatter.
#include "catalogs/graphs/graph_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Qev {
namespace {

void ExpectColor(const RGBColor& color, double red, double green, double blue)
{
    EXPECT_EQ(color.red, red);
    EXPECT_EQ(color.green, green);
    EXPECT_EQ(color.blue, blue);
}

TEST(GraphInfo, ANewGraphHasTheDefaultCanvasLegendPlotAreaAndAxes)
{
    const CGraphInfo info;
    EXPECT_FALSE(info.GetDoubleBuffering());
    EXPECT_EQ(info.GetCanvasWidth(), 352);
    EXPECT_EQ(info.GetCanvasHeight(), 288);
    ExpectColor(info.GetCanvasFill().color, 0.2, 0.2, 0.2);
    EXPECT_FALSE(info.GetCanvasFill().transparent);
    EXPECT_EQ(info.GetLegendPosition(), LEGEND_RIGHT);
    ExpectColor(info.GetLegendText().color, 1, 1, 1);
    EXPECT_EQ(info.GetLegendText().font.height, -12.0);
    EXPECT_STREQ(info.GetLegendText().font.faceName, "Times New Roman");
    ExpectColor(info.GetLegendBorder().color, 0.5, 0.5, 0.5);
    ExpectColor(info.GetPlotBackground().color, 0, 0, 0);
    ExpectColor(info.GetPlotBorder().color, 0, 0.4, 0);
    EXPECT_EQ(info.GetPlotBorder().width, 1);
    EXPECT_EQ(info.GetPlotBorder().penStyle, PEN_STYLE_SOLID);
    EXPECT_FALSE(info.NeedsTransparency());
    EXPECT_EQ(info.GetNumPlots(), 0u);

    for (const CGraphAxis* axis : {&info.GetXAxis(), &info.GetYAxis()}) {
        EXPECT_EQ(axis->GetRangeMin(), 0.0);
        EXPECT_EQ(axis->GetRangeMax(), 1.0);
        EXPECT_EQ(axis->GetRangeMode(), RANGE_AUTOSCALE_INC);
        EXPECT_EQ(axis->GetTickStep(), 0.1);
        ExpectColor(axis->GetTickLine().color, 0, 0.4, 0);
        EXPECT_EQ(axis->GetTickLabelsPosition(), LABEL_BOTTOM_OR_LEFT);
        ExpectColor(axis->GetTickLabelText().color, 0.7, 0.7, 0.7);
        EXPECT_EQ(axis->GetLabelPosition(), LABEL_BOTTOM_OR_LEFT);
        EXPECT_EQ(axis->GetLabel(), "");
        ExpectColor(axis->GetLabelText().color, 0.7, 0.7, 0.7);
        EXPECT_FALSE(axis->GetMarkerVisible());
        EXPECT_EQ(axis->GetMarkerPosition(), 0.0);
        EXPECT_EQ(axis->GetMarkerLine().width, 2);
        ExpectColor(axis->GetMarkerLine().color, 0, 0.8, 0);
        ASSERT_NE(axis->GetFormatter(), nullptr);
    }
    EXPECT_EQ(info.GetXAxis().GetCode(), AXIS_X_LEFT_TO_RIGHT);
    EXPECT_FALSE(info.GetXAxis().IsYAxis());
    EXPECT_FALSE(info.GetXAxis().IsReversed());
    EXPECT_EQ(info.GetYAxis().GetCode(), AXIS_Y_BOTTOM_UP);
    EXPECT_TRUE(info.GetYAxis().IsYAxis());
    EXPECT_TRUE(info.GetYAxis().IsReversed());
}

TEST(GraphInfo, StylesHaveTheirDefaultsAndANullPenHasNoWidth)
{
    LineStyle line;
    EXPECT_EQ(line.width, 1);
    ExpectColor(line.color, 255, 255, 255);
    EXPECT_EQ(line.penStyle, PEN_STYLE_SOLID);
    line.width = 3;
    EXPECT_EQ(line.EffectiveWidth(), 3);
    line.penStyle = PEN_STYLE_NULL;
    EXPECT_EQ(line.EffectiveWidth(), 0);

    const FillStyle fill;
    ExpectColor(fill.color, 0, 0, 0);
    EXPECT_FALSE(fill.transparent);
    const TextStyle text;
    EXPECT_EQ(text.font.height, -12.0);
    EXPECT_EQ(text.font.width, 0.0);
    EXPECT_FALSE(text.font.italic);
    EXPECT_STREQ(text.font.faceName, "Times New Roman");
    ExpectColor(text.color, 1, 1, 1);
}

TEST(GraphInfo, TransparencyIsNeededForATransparentCanvasOrPlotBackground)
{
    CGraphInfo info;
    FillStyle transparent;
    transparent.transparent = true;
    info.SetCanvasFill(transparent);
    EXPECT_TRUE(info.NeedsTransparency());
    info.SetCanvasFill({});
    info.SetPlotBackground(transparent);
    EXPECT_TRUE(info.NeedsTransparency());
}

TEST(GraphInfo, NewPlotsAreNumberedAndTakeTheColourTableInTurn)
{
    CGraphInfo info;
    info.SetNumPlots(20);
    ASSERT_EQ(info.GetNumPlots(), 20u);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(info.GetPlot(i).GetLabel(), "Plot " + std::to_string(i + 1));
        const RGBColor& want = CGraphInfo::kPlotColors[i % 14];
        ExpectColor(info.GetPlot(i).GetLine().color, want.red, want.green, want.blue);
        EXPECT_EQ(info.GetPlot(i).GetLine().width, 1);
        EXPECT_FALSE(info.GetPlot(i).GetNoAutoscale());
        EXPECT_EQ(info.GetPlot(i).GetNumStrokes(), 0u);
    }
    // The 15th plot starts the table again.
    EXPECT_EQ(info.GetPlot(14).GetLabel(), "Plot 15");
    ExpectColor(info.GetPlot(14).GetLine().color, 0, 1, 0);
    ExpectColor(info.GetPlot(13).GetLine().color, 0.5, 0.5, 0.5);
}

TEST(GraphInfo, PlotsThatStayKeepTheirSettingsAndRegrownOnesAreFresh)
{
    CGraphInfo info;
    info.SetNumPlots(3);
    info.GetPlot(0).SetLabel("speed");
    info.GetPlot(2).SetLabel("gone");
    info.SetNumPlots(2);
    info.SetNumPlots(4);
    EXPECT_EQ(info.GetPlot(0).GetLabel(), "speed");
    EXPECT_EQ(info.GetPlot(2).GetLabel(), "Plot 3");
    ExpectColor(info.GetPlot(2).GetLine().color, 0, 0, 1);
    EXPECT_EQ(info.GetPlot(3).GetLabel(), "Plot 4");
    info.SetNumPlots(0);
    EXPECT_EQ(info.GetNumPlots(), 0u);
}

TEST(GraphInfo, StrokesAreAddedResizedAndClearedWithTheData)
{
    CGraphInfo info;
    info.SetNumPlots(2);
    CGraphPlot& plot = info.GetPlot(0);
    plot.SetNumStrokes(3);
    ASSERT_EQ(plot.GetNumStrokes(), 3u);
    for (const StrokePtr& stroke : plot.GetStrokes()) {
        EXPECT_TRUE(stroke->visible);
        EXPECT_TRUE(stroke->points.empty());
    }
    plot.GetStroke(0).points.push_back({1, 2});
    plot.SetNumStrokes(1);
    EXPECT_EQ(plot.GetStroke(0).points.size(), 1u);
    EXPECT_FALSE(plot.AddStroke(false)->visible);
    EXPECT_EQ(plot.GetNumStrokes(), 2u);
    info.GetPlot(1).SetNumStrokes(1);
    info.ClearData();
    EXPECT_EQ(info.GetPlot(0).GetNumStrokes(), 0u);
    EXPECT_EQ(info.GetPlot(1).GetNumStrokes(), 0u);
    EXPECT_EQ(info.GetNumPlots(), 2u);
}

TEST(GraphInfo, TheDataRangeCoversEveryFinitePointOfEveryStroke)
{
    CGraphPlot plot;
    double low = 7, high = 8;
    EXPECT_FALSE(plot.GetDataRange(AXIS_Y_BOTTOM_UP, low, high));
    plot.SetNumStrokes(1);
    EXPECT_FALSE(plot.GetDataRange(AXIS_Y_BOTTOM_UP, low, high));
    EXPECT_EQ(low, 7);
    EXPECT_EQ(high, 8);
    plot.GetStroke(0).points = {{1, -4}, {2, 6}};
    plot.AddStroke(false)->points = {{-3, 9}, {5, std::nan("")}, {std::numeric_limits<double>::infinity(), 1}};
    ASSERT_TRUE(plot.GetDataRange(AXIS_Y_BOTTOM_UP, low, high));
    EXPECT_EQ(low, -4);
    EXPECT_EQ(high, 9);
    ASSERT_TRUE(plot.GetDataRange(AXIS_Y_TOP_DOWN, low, high));
    EXPECT_EQ(high, 9);
    ASSERT_TRUE(plot.GetDataRange(AXIS_X_LEFT_TO_RIGHT, low, high));
    EXPECT_EQ(low, -3);
    EXPECT_EQ(high, 5);
    ASSERT_TRUE(plot.GetDataRange(AXIS_X_RIGHT_TO_LEFT, low, high));
    EXPECT_EQ(low, -3);
}

// One Y autoscale: the mode, the range before, the plots' y values (each
// plot one stroke) with their flags, the range after and the answer.
struct AutoscaleCase {
    const char* name;
    std::int32_t mode;
    double before[2];
    std::vector<std::vector<double>> plots;
    std::vector<bool> excluded;  // the no-autoscale flag of each plot
    std::vector<bool> hidden;    // the stroke is not visible
    double after[2];
    bool changed;
};

const AutoscaleCase kAutoscaleCases[] = {
    {"Fixed never moves", RANGE_FIXED, {0, 1}, {{-5, 5}}, {false}, {false}, {0, 1}, false},
    {"AutoScale fits exactly", RANGE_AUTOSCALE, {0, 1}, {{0.25, 0.5}}, {false}, {false}, {0.25, 0.5}, true},
    {"AutoScale follows a shrinking range", RANGE_AUTOSCALE, {-10, 10}, {{2, 3}}, {false}, {false}, {2, 3}, true},
    {"AutoScale on the same range is no change", RANGE_AUTOSCALE, {2, 3}, {{2, 3}}, {false}, {false}, {2, 3}, false},
    {"AutoScaleInc only grows", RANGE_AUTOSCALE_INC, {0, 1}, {{0.25, 3}}, {false}, {false}, {0, 3}, true},
    {"AutoScaleInc never shrinks", RANGE_AUTOSCALE_INC, {-10, 10}, {{2, 3}}, {false}, {false}, {-10, 10}, false},
    {"negative data fit to their own maximum", RANGE_AUTOSCALE, {0, 1}, {{-8, -2}}, {false}, {false}, {-8, -2}, true},
    {"plots excluded from autoscale do not count", RANGE_AUTOSCALE_INC, {0, 1}, {{0.5, 2}, {-100, 100}},
     {false, true}, {false, false}, {0, 2}, true},
    {"an excluded plot alone moves nothing", RANGE_AUTOSCALE, {0, 1}, {{-100, 100}}, {true}, {false}, {0, 1},
     false},
    {"invisible strokes still count", RANGE_AUTOSCALE, {0, 1}, {{4, 6}}, {false}, {true}, {4, 6}, true},
    {"constant data leave the range", RANGE_AUTOSCALE, {0, 1}, {{3, 3, 3}}, {false}, {false}, {0, 1}, false},
    {"a single point leaves the range", RANGE_AUTOSCALE_INC, {0, 1}, {{7}}, {false}, {false}, {0, 1}, false},
    {"plots without data are skipped", RANGE_AUTOSCALE, {0, 1}, {{}, {1, 2}}, {false, false}, {false, false},
     {1, 2}, true},
    {"samples that are not numbers stay out", RANGE_AUTOSCALE, {0, 1},
     {{1, std::nan(""), 2, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}},
     {false}, {false}, {1, 2}, true},
    {"an unknown mode moves nothing", 7, {0, 1}, {{-5, 5}}, {false}, {false}, {0, 1}, false},
};

class Autoscale : public ::testing::TestWithParam<AutoscaleCase> {};

TEST_P(Autoscale, TheYRangeFollowsTheModeAndTheData)
{
    const AutoscaleCase& c = GetParam();
    CGraphInfo info;
    info.GetXAxis().SetRangeMode(RANGE_FIXED);
    CGraphAxis& axis = info.GetYAxis();
    axis.SetRangeMode(c.mode);
    axis.SetRange(c.before[0], c.before[1]);
    info.SetNumPlots(int(c.plots.size()));
    for (std::size_t i = 0; i < c.plots.size(); ++i) {
        CGraphPlot& plot = info.GetPlot(i);
        plot.SetNoAutoscale(c.excluded[i]);
        plot_stroke& stroke = *plot.AddStroke(!c.hidden[i]);
        for (std::size_t j = 0; j < c.plots[i].size(); ++j)
            stroke.points.push_back({double(j), c.plots[i][j]});
    }
    EXPECT_EQ(axis.Autoscale(info), c.changed);
    EXPECT_EQ(axis.GetRangeMin(), c.after[0]);
    EXPECT_EQ(axis.GetRangeMax(), c.after[1]);
}

INSTANTIATE_TEST_SUITE_P(Modes, Autoscale, ::testing::ValuesIn(kAutoscaleCases),
                         [](const ::testing::TestParamInfo<AutoscaleCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(GraphInfo, AnXRangeChangeLeavesTheYAxisToTheNextCall)
{
    CGraphInfo info;
    info.GetXAxis().SetRangeMode(RANGE_AUTOSCALE);
    info.GetYAxis().SetRangeMode(RANGE_AUTOSCALE);
    info.SetNumPlots(1);
    info.GetPlot(0).AddStroke(true)->points = {{2, 10}, {4, 20}};
    EXPECT_TRUE(info.Autoscale());
    EXPECT_EQ(info.GetXAxis().GetRangeMin(), 2);
    EXPECT_EQ(info.GetXAxis().GetRangeMax(), 4);
    EXPECT_EQ(info.GetYAxis().GetRangeMin(), 0);
    EXPECT_EQ(info.GetYAxis().GetRangeMax(), 1);
    EXPECT_TRUE(info.Autoscale());
    EXPECT_EQ(info.GetYAxis().GetRangeMin(), 10);
    EXPECT_EQ(info.GetYAxis().GetRangeMax(), 20);
    EXPECT_FALSE(info.Autoscale());
}

TEST(GraphInfo, InRangeIncludesTheBounds)
{
    CGraphInfo info;
    info.GetXAxis().SetRange(0, 10);
    info.GetYAxis().SetRange(-1, 1);
    EXPECT_TRUE(info.InRange(0, -1));
    EXPECT_TRUE(info.InRange(10, 1));
    EXPECT_FALSE(info.InRange(10.5, 0));
    EXPECT_FALSE(info.InRange(5, -1.01));
    EXPECT_FALSE(info.InRange(std::nan(""), 0));
    // A range set the wrong way round is kept and holds nothing.
    info.GetXAxis().SetRange(5, 1);
    EXPECT_FALSE(info.InRange(3, 0));
}

TEST(DefaultValueFormatter, FormatsWithGeneralNotationAndReservesRoomOfItsSample)
{
    const CDefaultValueFormatter formatter;
    EXPECT_EQ(formatter.GetSampleText(), "-000000,0");
    const std::pair<double, const char*> cases[] = {
        {0, "0"},          {0.1, "0.1"},        {1, "1"},           {-2.5, "-2.5"},     {100000, "100000"},
        {1e6, "1e+06"},    {1234567, "1.23457e+06"}, {0.0001, "0.0001"}, {0.00001, "1e-05"}, {1.0 / 3, "0.333333"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(formatter.Format(value), text) << value;
}

}  // namespace
}  // namespace Qev
