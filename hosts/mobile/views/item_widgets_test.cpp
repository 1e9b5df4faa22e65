// The meters, the graphs and the widgets items set up, painted into images
// without a window. QEV_SCREENSHOT_DIR keeps the pictures.
#include "hosts/mobile/views/item_view_setup.h"

#include "hosts/mobile/testing/painted_image.h"

#include <gtest/gtest.h>

namespace Qev::mobile {
namespace item_widgets_test {

using testing::keepForALook;
using testing::painted;
using testing::pixelsLike;

const juce::Colour kLow{0xff008000}, kPeak{0xffffff00}, kHigh{0xffff0000}, kBack{0xff000000};

std::unique_ptr<MeterComponent> meterOf(int mode, int segments, int width, int height, float peak)
{
    auto meter = std::make_unique<MeterComponent>(peak);
    meter->setMode(mode);
    meter->setSegments(segments);
    meter->setSize(width, height);  // renders the image
    meter->setDecayInterval(0);
    return meter;
}

TEST(MeterComponentPainting, AHorizontalMeterShowsThePeakColourInItsMiddleAndTheHighAtItsEnd)
{
    auto meter = meterOf(meter::kHorizontalBar, 0, 100, 20, 0.5f);
    meter->setValue(1.0f);
    const auto image = painted(*meter);
    keepForALook(image, "meter_horizontal");
    EXPECT_EQ(pixelsLike(image, kPeak, {50, 0, 1, 20}), 20);
    EXPECT_GT(pixelsLike(image, kHigh, {97, 0, 3, 20}), 50);
    EXPECT_GT(pixelsLike(image, kLow, {0, 0, 3, 20}), 50);
}

TEST(MeterComponentPainting, FourSegmentsAtSixTenthsFillTwoSegments)
{
    auto meter = meterOf(meter::kHorizontalBar, 4, 100, 20, 0.707f);
    meter->setSegmentGap(2);
    meter->rebuildImage();
    meter->setValue(0.6f);
    const auto image = painted(*meter);
    keepForALook(image, "meter_segments");
    // Lit up to 50 (its segment lines in the background colour), dark beyond.
    EXPECT_GT(pixelsLike(image, kBack, {51, 0, 49, 20}), 49 * 20 - 1);
    EXPECT_GT(pixelsLike(image, kBack, {0, 0, 100, 2}), 199);  // the strip along the top
    EXPECT_EQ(pixelsLike(image, kBack, {4, 5, 20, 10}), 0);
    EXPECT_EQ(pixelsLike(image, kBack, {25, 5, 1, 10}), 10);  // a segment line at 25
}

TEST(MeterComponentPainting, AVerticalMeterFillsFromTheBottom)
{
    auto meter = meterOf(meter::kVerticalBar, 0, 20, 100, 0.707f);
    meter->setValue(0.25f);
    const auto image = painted(*meter);
    EXPECT_EQ(pixelsLike(image, kBack, {0, 0, 20, 75}), 20 * 75);
    EXPECT_EQ(pixelsLike(image, kBack, {0, 75, 20, 25}), 0);
}

TEST(MeterComponentPainting, ADialDrawsItsArcUnlessItHasABackgroundImage)
{
    auto dial = meterOf(meter::kDial, 10, 100, 60, 0.707f);
    dial->setValue(0.5f);
    const auto image = painted(*dial);
    keepForALook(image, "meter_dial");
    // The arc's left end (low colour) and the needle at the middle, pointing up.
    EXPECT_GT(pixelsLike(image, kLow, {0, 0, 30, 60}), 20);
    EXPECT_GT(pixelsLike(image, juce::Colours::white, {48, 5, 5, 40}), 20);

    juce::Image plain(juce::Image::RGB, 10, 10, false);
    plain.clear(plain.getBounds(), juce::Colours::blue);
    dial->setDialImages(plain, {});
    dial->rebuildImage();
    const auto withBackground = painted(*dial);
    EXPECT_EQ(pixelsLike(withBackground, kLow, {0, 0, 100, 60}), 0);
    EXPECT_GT(pixelsLike(withBackground, juce::Colours::blue, {0, 0, 100, 60}), 4000);
}

TEST(MeterComponentPainting, ABorderBevelsTheEdgesAndTheDecayRunsOnTheTimerTicks)
{
    auto meter = meterOf(meter::kHorizontalBar, 0, 100, 20, 0.707f);
    meter->setBorder(3, true);
    meter->setSize(106, 26);
    meter->setValue(1.0f);
    const auto image = painted(*meter);
    keepForALook(image, "meter_border");
    EXPECT_GT(image.getPixelAt(1, 1).getBrightness(), 0.8f);     // raised: light at the top left
    EXPECT_LT(image.getPixelAt(104, 24).getBrightness(), 0.2f);  // dark at the bottom right

    MeterComponent decaying(0.707f);
    decaying.setValue(1.0f);
    decaying.setValue(0.0f);
    for (int tick = 0; tick < 5; ++tick)
        decaying.timerCallback();
    EXPECT_NEAR(decaying.getDisplayedValue(), 0.707f, 1e-6);
}

TEST(GraphComponents, WithoutToolbarTheViewportTakesTheWholeHeight)
{
    OscilloscopeComponent graph;
    graph.setSize(200, 120);
    EXPECT_EQ(graph.getViewport().getBounds(), juce::Rectangle<int>(0, 20, 200, 100));
    graph.setToolbarVisible(false);
    EXPECT_EQ(graph.getViewport().getBounds(), juce::Rectangle<int>(0, 0, 200, 120));
    EXPECT_EQ(graph.getPlotWidth(), 200);
    EXPECT_EQ(graph.getPlotHeight(), 120);
}

TEST(GraphComponents, TheGridImageHoldsTheGridLines)
{
    OscilloscopeComponent graph;
    graph.setToolbarVisible(false);
    graph.verticalGridLines = 4;
    graph.horizontalGridLines = 5;
    graph.setSize(100, 50);
    const auto image = painted(graph.getPlot());
    const juce::Colour grid(0xff006400);
    for (int x : {25, 50, 75})
        EXPECT_GT(pixelsLike(image, grid, {x, 0, 1, 50}), 40) << x;
    for (int y : {10, 20, 30, 40})
        EXPECT_GT(pixelsLike(image, grid, {0, y, 100, 1}), 90) << y;
    EXPECT_EQ(pixelsLike(image, grid, {30, 12, 15, 6}), 0);
    graph.verticalGridLines = 0;
    graph.horizontalGridLines = -1;
    graph.rebuildGrid();
    EXPECT_FALSE(graph.hasGridImage());
    EXPECT_EQ(pixelsLike(painted(graph.getPlot()), juce::Colours::black, {0, 0, 100, 50}), 5000);
}

TEST(GraphComponents, APlotTooLargeForAnImageDrawsItsGridWherePainted)
{
    // A graph as large as a window may be, zoomed in as far as it goes: a
    // grid image of its plot would take gigabytes.
    OscilloscopeComponent graph;
    graph.setToolbarVisible(false);
    graph.verticalGridLines = 4;
    graph.horizontalGridLines = 2000;
    graph.setSize(2048, 1536);
    EXPECT_TRUE(graph.hasGridImage());
    for (int i = 0; i < 95; ++i)
        graph.toolbarButtonClicked(BaseGraphComponent::kZoomIn);
    ASSERT_EQ(graph.getPlotWidth(), 20480);
    EXPECT_FALSE(graph.hasGridImage());
    EXPECT_TRUE(graph.drawsGridWhenPainted());
    // 100 x 100 pixels around the vertical line at 5120, painted as the
    // viewport paints them.
    juce::Image part(juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g(part);
        g.setOrigin({-5070, -7000});
        g.reduceClipRegion(5070, 7000, 100, 100);
        graph.getPlot().paintEntireComponent(g, false);
    }
    const juce::Colour grid(0xff006400);
    EXPECT_EQ(pixelsLike(part, grid, {50, 0, 1, 100}), 100);  // x 5120
    EXPECT_EQ(pixelsLike(part, grid, {0, 0, 50, 100}), 50 * 13);  // the horizontal lines, 7.68 apart
    graph.toolbarButtonClicked(BaseGraphComponent::kZoomOneToOne);
    EXPECT_TRUE(graph.hasGridImage());
    EXPECT_FALSE(graph.drawsGridWhenPainted());
}

TEST(GraphComponents, ZoomButtonsAndZoomToAreaStayWithinTheLimits)
{
    OscilloscopeComponent graph;
    graph.setToolbarVisible(false);
    graph.setSize(500, 300);
    for (int i = 0; i < 95; ++i)
        graph.toolbarButtonClicked(BaseGraphComponent::kZoomIn);
    EXPECT_DOUBLE_EQ(graph.getZoom(), 10.0);
    EXPECT_EQ(graph.getPlotWidth(), 5000);
    graph.toolbarButtonClicked(BaseGraphComponent::kZoomOneToOne);
    EXPECT_DOUBLE_EQ(graph.getZoom(), 1.0);
    graph.zoomToArea(20, 30, 10, 200);  // 10 wide in a view 500 wide: limited to 10
    EXPECT_DOUBLE_EQ(graph.getZoom(), 10.0);
    EXPECT_EQ(graph.getViewport().getViewPosition(), juce::Point<int>(200, 300));
    graph.toolbarButtonClicked(BaseGraphComponent::kZoomOneToOne);
    graph.toolbarButtonClicked(BaseGraphComponent::kZoomIn);
    graph.getViewport().setViewPosition(20, 10);
    graph.toolbarButtonClicked(BaseGraphComponent::kZoomOut);
    EXPECT_DOUBLE_EQ(graph.getZoom(), 1.0);
    EXPECT_EQ(graph.getViewport().getViewPosition(), juce::Point<int>(0, 0));
    graph.toolbarButtonClicked(BaseGraphComponent::kMeasureOrPan);
    EXPECT_EQ(graph.getMode(), BaseGraphComponent::kMeasure);
    graph.toolbarButtonClicked(BaseGraphComponent::kMeasureOrPan);
    EXPECT_EQ(graph.getMode(), BaseGraphComponent::kPan);
    graph.setEnabled(false);
    EXPECT_EQ(graph.getMode(), BaseGraphComponent::kNoMode);
}

TEST(GraphComponents, ATimeGraphTakesFiniteSamplesAndCarriesTheLastToThePresent)
{
    XvsTGraphComponent graph;
    graph.yAutoscale = true;
    graph.timeIntervalMs = 10000;
    graph.setSize(400, 220);
    const double values[] = {0.5, std::numeric_limits<double>::infinity(), 23, std::nan("")};
    graph.addSamplesAt(1000, &values[0], 1);
    graph.addSamplesAt(1100, &values[1], 1);  // not added: the axis stays sound
    graph.addSamplesAt(1200, &values[2], 1);
    graph.addSamplesAt(1300, &values[3], 1);
    EXPECT_EQ(graph.curves()[0].size(), 2u);
    EXPECT_EQ(graph.yAxis, (graph::Axis{0, 30}));
    graph.advanceTo(5000);
    EXPECT_EQ(graph.curves()[0].back(), (graph::Point{5000, 23}));
    EXPECT_EQ(graph.xAxis, (graph::Axis{-5000, 5000}));
    EXPECT_EQ(graph.formatXValue(-2500), "2.5");
    keepForALook(painted(graph), "graph_time");
    graph.clearData();
    EXPECT_TRUE(graph.curves()[0].empty());
    EXPECT_EQ(graph.yAxis, (graph::Axis{0, 30}));  // the ranges stay
    EXPECT_EQ(graph.getTimerInterval(), 100);     // 10 s over 400 pixels: 25 ms, at least 100
}

TEST(GraphComponents, NewChannelsGetTheirOwnPaleColours)
{
    YvsXGraphComponent graph;
    graph.setNumChannels(3);
    ASSERT_EQ(graph.curveColours.size(), 3u);
    EXPECT_EQ(graph.curveColours[0].getARGB(), 0xff90ee90);
    EXPECT_NEAR(graph.curveColours[2].getSaturation(), 0.1f, 0.01f);
    EXPECT_NEAR(graph.curveColours[2].getBrightness(), 0.97f, 0.01f);
}

TEST(ItemViewSetUp, ComboEntriesKeepTheirLineNumbers)
{
    using Entries = std::vector<std::pair<int, juce::String>>;
    EXPECT_EQ(comboEntries("a\n\nc"), (Entries{{1, "a"}, {3, "c"}}));
    EXPECT_EQ(comboEntries("a\nb\n"), (Entries{{1, "a"}, {2, "b"}}));
    ComboBoxControlItem item;
    item.values = "A\n\nB";
    juce::ComboBox combo;
    setUpWidget(combo, item);
    ASSERT_EQ(combo.getNumItems(), 2);
    EXPECT_EQ(combo.getItemId(1), 3);
    EXPECT_EQ(combo.getItemText(1), "B");
}

TEST(ItemViewSetUp, SliderStylesArcAndTextBox)
{
    struct Case {
        int style;
        juce::Slider::SliderStyle expected;
    };
    for (const Case& c : {Case{0, juce::Slider::LinearHorizontal}, Case{1, juce::Slider::LinearVertical},
                          Case{2, juce::Slider::LinearBar}, Case{3, juce::Slider::Rotary},
                          Case{4, juce::Slider::IncDecButtons}, Case{7, juce::Slider::LinearHorizontal}}) {
        SliderControlItem item;
        item.style = c.style;
        juce::Slider slider;
        setUpWidget(slider, item);
        EXPECT_EQ(slider.getSliderStyle(), c.expected) << c.style;
        const auto rotary = slider.getRotaryParameters();
        EXPECT_FLOAT_EQ(rotary.startAngleRadians, 1.2f * juce::MathConstants<float>::pi);
        EXPECT_FLOAT_EQ(rotary.endAngleRadians, 2.8f * juce::MathConstants<float>::pi);
        EXPECT_FALSE(rotary.stopAtEnd);
    }
    for (bool editable : {true, false}) {
        SliderControlItem item;
        item.textEditable = editable;
        item.minimum = -5;
        item.maximum = 5;
        item.step = 0.5;
        juce::Slider slider;
        setUpWidget(slider, item);
        EXPECT_EQ(slider.isTextBoxEditable(), !editable);  // true makes the box read-only
        EXPECT_EQ(slider.getRange(), juce::Range<double>(-5, 5));
        EXPECT_EQ(slider.getInterval(), 0.5);
    }
}

TEST(ItemViewSetUp, LevelAndProgressMetersFromTheirStyles)
{
    struct Case {
        int style, width, height;
        int mode, segments, gap;
    };
    for (const Case& c : {Case{1, 30, 60, meter::kVerticalBar, 4, 2}, Case{1, 30, 200, meter::kVerticalBar, 10, 2},
                          Case{4, 100, 60, meter::kDial, 10, 4}, Case{4, 300, 60, meter::kDial, 20, 7}}) {
        LevelOutputItem item;
        item.style = c.style;
        item.rectangle = {0, 0, c.width, c.height};
        MeterComponent meter(0.707f);
        meter.setSize(c.width, c.height);
        setUpWidget(meter, item);
        EXPECT_EQ(meter.getMode(), c.mode);
        EXPECT_EQ(meter.getSegments(), c.segments);
        EXPECT_EQ(meter.getSegmentGap(), c.gap);
    }
    LevelOutputItem empty;
    empty.minimum = empty.maximum = 2.0;
    MeterComponent meter(0.707f);
    meter.setSize(20, 100);
    setUpWidget(meter, empty);
    EXPECT_EQ(meter.getPeakFraction(), 1.0f);
    ProgressOutputItem progress;
    progress.progressColour = juce::Colours::blue;
    setUpWidget(meter, progress);
    EXPECT_EQ(meter.getPeakFraction(), 1.0f);
    EXPECT_EQ(meter.getColour(MeterComponent::kLow), juce::Colours::blue);
    EXPECT_EQ(meter.getColour(MeterComponent::kHigh), juce::Colours::blue);
}

TEST(ItemViewSetUp, DrawItemsPaintInSheetCoordinates)
{
    juce::Image image(juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g(image);
        RectangleDrawItem invisible;
        invisible.rectangle = {0, 0, 200, 100};
        invisible.fillColour = juce::Colour(0x00ff0000);
        invisible.borderColour = juce::Colour(0x000000ff);
        paintDrawItem(g, invisible);
    }
    EXPECT_EQ(pixelsLike(image, juce::Colours::red, image.getBounds()) +
                  pixelsLike(image, juce::Colours::blue, image.getBounds()),
              0);
    {
        juce::Graphics g(image);
        RectangleDrawItem rectangle;
        rectangle.rectangle = {10, 10, 50, 40};
        rectangle.fillColour = juce::Colours::red;
        rectangle.borderColour = juce::Colours::blue;
        rectangle.borderThickness = 2;
        paintDrawItem(g, rectangle);
        EllipseDrawItem ellipse;
        ellipse.rectangle = {100, 10, 80, 80};
        ellipse.fillColour = juce::Colours::yellow;
        paintDrawItem(g, ellipse);
        LineDrawItem line;
        line.start = {0, 95};
        line.end = {199, 95};
        line.thickness = 3;
        line.colour = juce::Colours::green;
        paintDrawItem(g, line);
        PictureDrawItem picture;
        picture.rectangle = {62, 10, 36, 40};
        g.setColour(juce::Colours::black);
        paintDrawItem(g, picture);
    }
    keepForALook(image, "draw_items");
    EXPECT_EQ(pixelsLike(image, juce::Colours::red, {12, 12, 46, 36}), 46 * 36);
    EXPECT_EQ(pixelsLike(image, juce::Colours::blue, {10, 10, 50, 2}), 100);
    EXPECT_EQ(pixelsLike(image, juce::Colours::yellow, {130, 40, 20, 20}), 400);
    EXPECT_EQ(pixelsLike(image, juce::Colours::yellow, {100, 10, 5, 5}), 0);
    EXPECT_GT(pixelsLike(image, juce::Colour(0xff008000), {0, 94, 200, 3}), 390);
    EXPECT_EQ(pixelsLike(image, juce::Colours::black, {62, 10, 36, 1}), 36);  // "Picture not found" frame
}

}  // namespace item_widgets_test
}  // namespace Qev::mobile
