#pragma once
// MeterComponent: the bar, segmented bar or needle dial of level and progress
// items, coloured by a gradient from a low through a peak to a high colour,
// with a bevelled border and a hold-and-decay that lets falling values sink.
// The gradient, segments and dial scale are rendered once into an image;
// painting copies the part of it the value fills.
#include "hosts/mobile/core/arithmetic/meter_arithmetic.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Qev::mobile {

class MeterComponent : public juce::Component, public juce::Timer, public juce::SettableTooltipClient {
public:
    enum ColourIndex { kLow = 0, kPeak, kHigh, kBackground };

    explicit MeterComponent(float peakFraction);

    void setValue(float value);
    float getDisplayedValue() const { return ballistics_.displayed; }
    // Renders the meter image; call after changing size, mode, segments, gap,
    // colours or the peak fraction.
    void rebuildImage();

    void setMode(int mode) { mode_ = mode; }
    int getMode() const { return mode_; }
    void setSegments(int segments) { segments_ = segments; }
    int getSegments() const { return segments_; }
    void setSegmentGap(int gap) { segmentGap_ = gap; }
    int getSegmentGap() const { return segmentGap_; }
    void setBorder(int border, bool raised) { border_ = border, raised_ = raised; }
    void setColour(ColourIndex index, juce::Colour colour) { colours_[index] = colour; }
    juce::Colour getColour(ColourIndex index) const { return colours_[index]; }
    void setPeakFraction(float fraction) { peakFraction_ = fraction; }
    float getPeakFraction() const { return peakFraction_; }
    void setSkew(float skew) { ballistics_.skew = skew; }
    // Interval of the refresh timer while the patch runs; 0 switches hold and decay off.
    int getDecayInterval() const { return ballistics_.decayIntervalMs; }
    void setDecayInterval(int milliseconds) { ballistics_.decayIntervalMs = milliseconds; }
    // Dial: drawn instead of the coloured arc, and over everything.
    void setDialImages(juce::Image background, juce::Image overlay);

    void paint(juce::Graphics& g) override;
    void resized() override { rebuildImage(); }
    void timerCallback() override;

private:
    juce::Rectangle<int> innerArea() const;
    // The angle of the needle at a value, 0..1 of the scale.
    float needleAngle(float value) const;

    juce::Image meterImage_;
    meter::Ballistics ballistics_;
    float peakFraction_;
    int mode_ = meter::kVerticalBar;
    int segments_ = 0;
    int segmentGap_ = 2;
    int border_ = 0;
    bool raised_ = false;
    juce::Colour colours_[4]{juce::Colour(0xff008000), juce::Colour(0xffffff00), juce::Colour(0xffff0000),
                             juce::Colour(0xff000000)};
    juce::Image backgroundImage_;
    juce::Image overlayImage_;
    float scaleStart_ = 0.1f;
    float scaleEnd_ = 0.9f;
    int needleThickness_ = 2;
};

}  // namespace Qev::mobile
