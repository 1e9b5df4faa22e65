#pragma once
// The graph widgets of the output items: a zoomable, pannable plot in a
// viewport over a pre-rendered grid, any number of curves, an optional
// toolbar and a measuring mode.
//   XvsTGraphComponent    values against time, scrolling like a strip chart
//   YvsXGraphComponent    a time-limited trail of (x, y) points
//   OscilloscopeComponent the curves its view gives it
// Message thread only; the timers run while the graph is not paused.
#include "hosts/mobile/core/arithmetic/graph_arithmetic.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Qev::mobile {

class BaseGraphComponent : public juce::Component, public juce::SettableTooltipClient {
public:
    enum Mode { kNoMode = 0, kPan = 1, kZoomToArea = 2, kMeasure = 3 };
    enum ToolbarItem {
        kPauseRun = 1000,
        kZoomOneToOne = 1001,
        kZoomIn = 1002,
        kZoomOut = 1003,
        kZoomArea = 1004,
        kMeasureOrPan = 1005,
    };
    static constexpr int kToolbarHeight = 20;
    // The largest plot whose grid is kept as an image (64 MiB of pixels); a
    // larger one (a large graph zoomed in) draws its lines as it is painted.
    static constexpr std::int64_t kLargestGridImagePixels = std::int64_t{16} << 20;

    explicit BaseGraphComponent(bool keepColumns);
    ~BaseGraphComponent() override;

    virtual void updateLayout();
    virtual void updatePlotSize();
    virtual void rebuildGrid();
    virtual void refresh();
    virtual void resetMode();
    virtual juce::String formatXValue(double x) const;
    virtual juce::String formatYValue(double y) const;
    virtual void clearData();

    void setNumChannels(int count);
    int getNumChannels() const { return static_cast<int>(curves_.size()); }
    void setToolbarVisible(bool visible);
    bool isToolbarVisible() const { return toolbar_ != nullptr; }
    void setMode(int mode);
    int getMode() const { return mode_; }
    void autoscale();
    void zoomToArea(int x, int y, int width, int height);
    void toolbarButtonClicked(int itemId);

    // Settings (the item's view applies them, then calls updateLayout).
    graph::Axis xAxis;
    graph::Axis yAxis;
    bool xAutoscale = false;
    bool yAutoscale = false;
    int horizontalGridLines = 10;
    int verticalGridLines = 10;
    int strokeThickness = 2;
    std::vector<juce::Colour> curveColours{juce::Colour(0xff90ee90)};
    juce::Colour gridColour{0xff006400};
    juce::Colour backgroundColour{0xff000000};
    bool paused = true;

    std::vector<graph::Curve>& curves() { return curves_; }
    const std::vector<graph::Curve>& curves() const { return curves_; }
    double getZoom() const { return zoom_; }
    juce::Viewport& getViewport() { return viewport_; }
    juce::Component& getPlot();
    bool hasGridImage() const { return gridImage_.isValid(); }
    bool drawsGridWhenPainted() const { return gridTooLarge_; }
    int getPlotWidth() const { return plotWidth_; }
    int getPlotHeight() const { return plotHeight_; }

    void resized() override { updateLayout(); }
    void enablementChanged() override { setMode(isEnabled() ? kPan : kNoMode); }

    class GraphPlotComponent;
    class GraphToolbar;

protected:
    void paintCurves(juce::Graphics& g) const;
    void paintGridLines(juce::Graphics& g, const juce::Rectangle<int>& area) const;
    virtual void pausedChanged() {}

private:
    void updateToolbarStates();

    bool keepColumns_;
    double zoom_ = 1.0;
    juce::Image gridImage_;
    bool gridTooLarge_ = false;
    std::vector<graph::Curve> curves_;
    std::unique_ptr<GraphToolbar> toolbar_;
    juce::Viewport viewport_;
    GraphPlotComponent* plot_ = nullptr;  // owned by the viewport
    int mode_ = kPan;
    int viewWidth_ = 0, viewHeight_ = 0;
    int plotWidth_ = 0, plotHeight_ = 0;
    juce::Random hues_;
};

class XvsTGraphComponent : public BaseGraphComponent, private juce::Timer {
public:
    XvsTGraphComponent();
    // One value per curve, all at the same moment; values that are not finite add nothing.
    void addSamples(const double* values, int count);
    int getTimerInterval() const;
    void updatePlotSize() override;
    void resetMode() override;
    juce::String formatXValue(double x) const override;
    void clearData() override;
    // One refresh as the timer does it, at a given time (milliseconds).
    void advanceTo(double nowMs);
    void addSamplesAt(double nowMs, const double* values, int count);

    double timeIntervalMs = 10000.0;

private:
    void timerCallback() override;
    void restartTimer();
    double lastSampleMs_ = 0.0;
};

class YvsXGraphComponent : public BaseGraphComponent, private juce::Timer {
public:
    YvsXGraphComponent();
    void updatePlotSize() override;
    void resetMode() override;
    void clearData() override;
    std::deque<double>& sampleTimes() { return sampleTimesMs_; }

    double timeIntervalMs = 10000.0;

private:
    void timerCallback() override;
    void restartTimer();
    std::deque<double> sampleTimesMs_;
};

class OscilloscopeComponent : public BaseGraphComponent {
public:
    OscilloscopeComponent() : BaseGraphComponent(false) {}
};

// The zoom cursor, made once for the process.
class CursorCache {
public:
    static juce::MouseCursor getZoomCursor();
};

}  // namespace Qev::mobile
