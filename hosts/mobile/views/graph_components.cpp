#include "hosts/mobile/views/graph_components.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace Qev::mobile {
namespace {

juce::String printG(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The toolbar's 16 x 16 pictures, drawn as paths.
std::unique_ptr<juce::Drawable> toolImage(int itemId, bool toggledOn)
{
    juce::Path path;
    auto magnifier = [&path] {
        path.addEllipse(1, 1, 10, 10);
        path.addLineSegment({9.5f, 9.5f, 15, 15}, 2.5f);
    };
    switch (itemId) {
    case BaseGraphComponent::kPauseRun:
        if (toggledOn)
            path.addTriangle(4, 2, 4, 14, 14, 8);
        else
            path.addRectangle(3, 2, 4, 12), path.addRectangle(9, 2, 4, 12);
        break;
    case BaseGraphComponent::kZoomOneToOne:
        magnifier();
        path.addRectangle(4, 3.5f, 1, 5), path.addRectangle(7, 3.5f, 1, 5);
        break;
    case BaseGraphComponent::kZoomIn:
        magnifier();
        path.addRectangle(3.5f, 5.5f, 5, 1), path.addRectangle(5.5f, 3.5f, 1, 5);
        break;
    case BaseGraphComponent::kZoomOut:
        magnifier();
        path.addRectangle(3.5f, 5.5f, 5, 1);
        break;
    case BaseGraphComponent::kZoomArea:
        magnifier();
        path.addRectangle(4, 4, 4, 4);
        break;
    default:
        if (toggledOn)
            path.addRectangle(7.5f, 0, 1, 16), path.addRectangle(0, 7.5f, 16, 1), path.addEllipse(4, 4, 8, 8);
        else
            path.addRoundedRectangle(3, 5, 10, 10, 3), path.addRectangle(3, 1, 2, 7), path.addRectangle(6, 0, 2, 7),
                path.addRectangle(9, 0, 2, 7), path.addRectangle(12, 2, 2, 6);
        break;
    }
    path.setUsingNonZeroWinding(false);
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath(path);
    drawable->setFill(juce::Colours::black);
    return drawable;
}

}  // namespace

// The plot: the grid image and the curves, and the mouse by mode.
class BaseGraphComponent::GraphPlotComponent final : public juce::Component, public juce::LassoSource<int> {
public:
    explicit GraphPlotComponent(BaseGraphComponent& graph) : graph_(graph)
    {
        label_.setColour(juce::Label::backgroundColourId, findColour(juce::TooltipWindow::backgroundColourId));
        label_.setColour(juce::Label::textColourId, findColour(juce::TooltipWindow::textColourId));
        label_.setColour(juce::Label::outlineColourId, findColour(juce::TooltipWindow::outlineColourId));
        label_.setJustificationType(juce::Justification::centred);
        setWantsKeyboardFocus(true);
    }

    void paint(juce::Graphics& g) override
    {
        if (graph_.gridImage_.isValid()) {
            g.drawImageAt(graph_.gridImage_, 0, 0);
        } else {
            g.fillAll(graph_.backgroundColour);
            // A plot too large for an image of its own (zoomed far in): its
            // lines are drawn where it is painted.
            if (graph_.gridTooLarge_)
                graph_.paintGridLines(g, g.getClipBounds());
        }
        graph_.paintCurves(g);
    }

    void mouseDown(const juce::MouseEvent& e) override
    {
        if (graph_.mode_ == kPan) {
            dragStart_ = graph_.viewport_.getViewPosition();
        } else if (graph_.mode_ == kZoomToArea) {
            addChildComponent(lasso_);
            lasso_.beginLasso(e, this);
        }
    }
    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (graph_.mode_ == kPan) {
            const int x = juce::jlimit(0, std::max(0, graph_.plotWidth_ - graph_.viewWidth_), dragStart_.x - e.getDistanceFromDragStartX());
            const int y = juce::jlimit(0, std::max(0, graph_.plotHeight_ - graph_.viewHeight_), dragStart_.y - e.getDistanceFromDragStartY());
            graph_.viewport_.setViewPosition(x, y);
        } else if (graph_.mode_ == kZoomToArea) {
            lasso_.dragLasso(e);
        }
    }
    void mouseUp(const juce::MouseEvent&) override
    {
        if (graph_.mode_ != kZoomToArea)
            return;
        const auto area = lasso_.getBounds();
        lasso_.endLasso();
        graph_.setMode(kPan);
        if (area.getWidth() > 0 && area.getHeight() > 0)
            graph_.zoomToArea(area.getX(), area.getY(), area.getWidth(), area.getHeight());
    }
    void mouseEnter(const juce::MouseEvent&) override
    {
        if (graph_.mode_ == kMeasure)
            addAndMakeVisible(label_);
    }
    void mouseExit(const juce::MouseEvent&) override
    {
        if (graph_.mode_ == kMeasure)
            removeChildComponent(&label_);
    }
    void mouseMove(const juce::MouseEvent& e) override
    {
        if (graph_.mode_ == kMeasure)
            showCoordinates(e.x, e.y);
    }
    bool keyPressed(const juce::KeyPress& key) override
    {
        if (key.getKeyCode() != juce::KeyPress::escapeKey)
            return false;
        graph_.setMode(kPan);
        return true;
    }

    void showCoordinates(int mx, int my)
    {
        const int w = std::max(1, graph_.plotWidth_), h = std::max(1, graph_.plotHeight_);
        const auto place = graph::measureLabelPosition(mx, my, w, h);
        label_.setBounds(place.x, place.y, graph::kMeasureLabelWidth, graph::kMeasureLabelHeight);
        const double x = double(mx) / w * (graph_.xAxis.maximum - graph_.xAxis.minimum) + graph_.xAxis.minimum;
        const double y = double(h - my) / h * (graph_.yAxis.maximum - graph_.yAxis.minimum) + graph_.yAxis.minimum;
        label_.setText("x: " + graph_.formatXValue(x) + "\ny: " + graph_.formatYValue(y), juce::dontSendNotification);
    }

    void findLassoItemsInArea(juce::Array<int>&, const juce::Rectangle<int>&) override {}
    juce::SelectedItemSet<int>& getLassoSelection() override { return selection_; }

    juce::Label label_;
    juce::LassoComponent<int> lasso_;
    juce::SelectedItemSet<int> selection_;

private:
    BaseGraphComponent& graph_;
    juce::Point<int> dragStart_;
};

class BaseGraphComponent::GraphToolbar final : public juce::Toolbar,
                                               private juce::ToolbarItemFactory,
                                               private juce::Button::Listener {
public:
    explicit GraphToolbar(BaseGraphComponent& graph) : graph_(graph) { addDefaultItems(*this); }

    void getAllToolbarItemIds(juce::Array<int>& ids) override
    {
        ids.addArray(juce::Array<int>{separatorBarId, kPauseRun, kZoomOneToOne, kZoomIn, kZoomOut, kZoomArea, kMeasureOrPan});
    }
    void getDefaultItemSet(juce::Array<int>& ids) override
    {
        ids.addArray(juce::Array<int>{kPauseRun, separatorBarId, kZoomOneToOne, kZoomIn, kZoomOut, kZoomArea, separatorBarId, kMeasureOrPan});
    }
    juce::ToolbarItemComponent* createItem(int itemId) override
    {
        auto* button = new juce::ToolbarButton(itemId, {}, toolImage(itemId, false), toolImage(itemId, true));
        button->addListener(this);
        return button;
    }
    void setToggle(int itemId, bool on)
    {
        for (int i = 0; i < getNumItems(); ++i)
            if (auto* item = getItemComponent(i); item != nullptr && item->getItemId() == itemId)
                item->setToggleState(on, juce::dontSendNotification);
    }

private:
    void buttonClicked(juce::Button* button) override
    {
        if (auto* item = dynamic_cast<juce::ToolbarItemComponent*>(button))
            graph_.toolbarButtonClicked(item->getItemId());
    }
    BaseGraphComponent& graph_;
};

BaseGraphComponent::BaseGraphComponent(bool keepColumns) : keepColumns_(keepColumns)
{
    plot_ = new GraphPlotComponent(*this);
    viewport_.setViewedComponent(plot_, true);
    viewport_.setScrollBarsShown(false, false, true, true);
    addAndMakeVisible(viewport_);
    setToolbarVisible(true);
    setNumChannels(1);
    resetMode();
}

BaseGraphComponent::~BaseGraphComponent() = default;

juce::Component& BaseGraphComponent::getPlot() { return *plot_; }

void BaseGraphComponent::updateLayout()
{
    auto area = getLocalBounds();
    if (toolbar_ != nullptr)
        toolbar_->setBounds(area.removeFromTop(kToolbarHeight));
    viewport_.setBounds(area);
    updatePlotSize();
}

void BaseGraphComponent::updatePlotSize()
{
    viewWidth_ = viewport_.getWidth();
    viewHeight_ = viewport_.getHeight();
    plotWidth_ = graph::plotLength(viewWidth_, zoom_);
    plotHeight_ = graph::plotLength(viewHeight_, zoom_);
    plot_->setSize(plotWidth_, plotHeight_);
    rebuildGrid();
}

void BaseGraphComponent::rebuildGrid()
{
    gridImage_ = {};
    gridTooLarge_ = false;
    if ((horizontalGridLines < 1 && verticalGridLines < 1) || plotWidth_ < 1 || plotHeight_ < 1)
        return;
    if (std::int64_t{plotWidth_} * plotHeight_ > kLargestGridImagePixels) {
        gridTooLarge_ = true;
        return;
    }
    gridImage_ = juce::Image(juce::Image::ARGB, plotWidth_, plotHeight_, false);
    juce::Graphics g(gridImage_);
    g.fillAll(backgroundColour);
    paintGridLines(g, {plotWidth_, plotHeight_});
}

void BaseGraphComponent::paintGridLines(juce::Graphics& g, const juce::Rectangle<int>& area) const
{
    g.setColour(gridColour);
    // One-pixel lines on whole pixel columns and rows.
    for (int x : graph::gridLinePositions(plotWidth_, verticalGridLines))
        if (x >= area.getX() && x < area.getRight())
            g.fillRect(x, area.getY(), 1, area.getHeight());
    for (int y : graph::gridLinePositions(plotHeight_, horizontalGridLines))
        if (y >= area.getY() && y < area.getBottom())
            g.fillRect(area.getX(), y, area.getWidth(), 1);
}

void BaseGraphComponent::refresh() { plot_->repaint(); }

void BaseGraphComponent::paintCurves(juce::Graphics& g) const
{
    for (std::size_t i = 0; i < curves_.size(); ++i) {
        const auto pixels = graph::curvePixels(curves_[i], xAxis, yAxis, plotWidth_, plotHeight_, keepColumns_);
        if (pixels.size() < 2)
            continue;
        juce::Path path;
        path.startNewSubPath(float(pixels[0].x), float(pixels[0].y));
        for (std::size_t k = 1; k < pixels.size(); ++k)
            path.lineTo(float(pixels[k].x), float(pixels[k].y));
        g.setColour(i < curveColours.size() ? curveColours[i] : curveColours.front());
        g.strokePath(path, juce::PathStrokeType(float(strokeThickness)));
    }
}

void BaseGraphComponent::setNumChannels(int count)
{
    count = std::max(0, count);
    curves_.resize(static_cast<std::size_t>(count));
    while (curveColours.size() < curves_.size())
        curveColours.push_back(curveColours.empty() ? juce::Colour(0xff90ee90)
                                                    : juce::Colour(hues_.nextFloat(), 0.1f, 0.97f, 1.0f));
    curveColours.resize(std::max<std::size_t>(1, curves_.size()));
    refresh();
}

void BaseGraphComponent::setToolbarVisible(bool visible)
{
    if (visible == (toolbar_ != nullptr))
        return;
    if (visible) {
        toolbar_ = std::make_unique<GraphToolbar>(*this);
        addAndMakeVisible(*toolbar_);
        updateToolbarStates();
    } else {
        toolbar_.reset();
    }
    updateLayout();
}

void BaseGraphComponent::setMode(int mode)
{
    mode_ = mode;
    plot_->selection_.deselectAll();
    plot_->removeChildComponent(&plot_->label_);
    plot_->removeChildComponent(&plot_->lasso_);
    switch (mode) {
    case kPan: plot_->setMouseCursor(juce::MouseCursor::DraggingHandCursor); break;
    case kZoomToArea: plot_->setMouseCursor(CursorCache::getZoomCursor()); break;
    case kMeasure: plot_->setMouseCursor(juce::MouseCursor::CrosshairCursor); break;
    default: plot_->setMouseCursor(juce::MouseCursor::NormalCursor); break;
    }
}

void BaseGraphComponent::resetMode()
{
    updateToolbarStates();
    setMode(kPan);
    pausedChanged();
}

void BaseGraphComponent::updateToolbarStates()
{
    if (toolbar_ == nullptr)
        return;
    toolbar_->setToggle(kPauseRun, paused);
    toolbar_->setToggle(kZoomArea, mode_ == kZoomToArea);
    toolbar_->setToggle(kMeasureOrPan, mode_ == kMeasure);
}

juce::String BaseGraphComponent::formatXValue(double x) const { return printG(x); }
juce::String BaseGraphComponent::formatYValue(double y) const { return printG(y); }

void BaseGraphComponent::clearData()
{
    for (auto& curve : curves_)
        curve.clear();
}

void BaseGraphComponent::autoscale()
{
    if (curves_.empty())
        return;
    const auto widened = graph::autoscale(curves_, xAxis, xAutoscale, yAxis, yAutoscale);
    if (widened.x || widened.y)
        refresh();
}

void BaseGraphComponent::zoomToArea(int x, int y, int width, int height)
{
    const double oldZoom = zoom_;
    zoom_ = graph::zoomForArea(zoom_, viewWidth_, viewHeight_, width, height);
    updatePlotSize();
    viewport_.setViewPosition(int(std::lround(x / oldZoom * zoom_)), int(std::lround(y / oldZoom * zoom_)));
}

void BaseGraphComponent::toolbarButtonClicked(int itemId)
{
    switch (itemId) {
    case kPauseRun:
        paused = !paused;
        resetMode();
        break;
    case kZoomOneToOne:
        zoom_ = 1.0;
        updatePlotSize();
        viewport_.setViewPosition(0, 0);
        setMode(kPan);
        break;
    case kZoomIn:
    case kZoomOut:
        zoom_ = itemId == kZoomIn ? graph::zoomedIn(zoom_) : graph::zoomedOut(zoom_);
        updatePlotSize();
        setMode(kPan);
        if (itemId == kZoomOut && zoom_ == graph::kMinimumZoom)
            viewport_.setViewPosition(0, 0);
        break;
    case kZoomArea: setMode(kZoomToArea); break;
    case kMeasureOrPan: setMode(mode_ == kPan ? kMeasure : kPan); break;
    default: break;
    }
    updateToolbarStates();
}

XvsTGraphComponent::XvsTGraphComponent() : BaseGraphComponent(false) { xAutoscale = false; }

int XvsTGraphComponent::getTimerInterval() const
{
    return graph::timerInterval(timeIntervalMs, getPlotWidth(), getZoom());
}

void XvsTGraphComponent::restartTimer()
{
    if (paused)
        stopTimer();
    else
        startTimer(getTimerInterval());
}

void XvsTGraphComponent::updatePlotSize()
{
    BaseGraphComponent::updatePlotSize();
    restartTimer();
}

void XvsTGraphComponent::resetMode()
{
    BaseGraphComponent::resetMode();
    restartTimer();
}

juce::String XvsTGraphComponent::formatXValue(double x) const { return printG((x - xAxis.minimum) / 1000); }

void XvsTGraphComponent::clearData()
{
    BaseGraphComponent::clearData();
    lastSampleMs_ = 0.0;
}

void XvsTGraphComponent::addSamples(const double* values, int count)
{
    addSamplesAt(juce::Time::getMillisecondCounterHiRes(), values, count);
}

void XvsTGraphComponent::addSamplesAt(double nowMs, const double* values, int count)
{
    lastSampleMs_ = nowMs;
    for (int i = 0; i < count && i < getNumChannels(); ++i)
        if (std::isfinite(values[i]))
            curves()[std::size_t(i)].push_back({nowMs, values[i]});
    autoscale();
}

void XvsTGraphComponent::advanceTo(double nowMs)
{
    xAxis = graph::advanceTimeCurves(curves(), nowMs, timeIntervalMs, lastSampleMs_, getTimerInterval());
    refresh();
}

void XvsTGraphComponent::timerCallback() { advanceTo(juce::Time::getMillisecondCounterHiRes()); }

YvsXGraphComponent::YvsXGraphComponent() : BaseGraphComponent(true) {}

void YvsXGraphComponent::restartTimer()
{
    if (paused)
        stopTimer();
    else
        startTimer(graph::kTrailTimerIntervalMs);
}

void YvsXGraphComponent::updatePlotSize()
{
    BaseGraphComponent::updatePlotSize();
    restartTimer();
}

void YvsXGraphComponent::resetMode()
{
    BaseGraphComponent::resetMode();
    restartTimer();
}

void YvsXGraphComponent::clearData()
{
    BaseGraphComponent::clearData();
    sampleTimesMs_.clear();
}

void YvsXGraphComponent::timerCallback()
{
    graph::trimTrail(sampleTimesMs_, curves(), juce::Time::getMillisecondCounterHiRes(), timeIntervalMs);
    refresh();
}

juce::MouseCursor CursorCache::getZoomCursor()
{
    // Made on first use, on the message thread that alone asks for it.
    static const juce::MouseCursor cursor = [] {
        juce::Image image(juce::Image::ARGB, 32, 32, true);
        juce::Graphics g(image);
        g.setColour(juce::Colours::white);
        g.fillEllipse(2, 2, 20, 20);
        g.setColour(juce::Colours::black);
        g.drawEllipse(2, 2, 20, 20, 2.0f);
        g.drawLine(19, 19, 30, 30, 4.0f);
        g.drawRect(8, 8, 8, 8, 1);
        return juce::MouseCursor(image, 12, 12);
    }();
    return cursor;
}

}  // namespace Qev::mobile
