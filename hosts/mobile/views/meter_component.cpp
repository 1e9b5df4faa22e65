#include "hosts/mobile/views/meter_component.h"

#include <algorithm>
#include <cmath>

namespace Qev::mobile {
namespace {

constexpr float kPi = juce::MathConstants<float>::pi;
// Share of the scale the dial's arc steps by.
constexpr float kArcStep = 0.02f;

// The two gradients along x of a horizontal meter (and of the dial's fill).
void fillHorizontalGradient(juce::Graphics& g, int w, int h, float p, juce::Colour low, juce::Colour peak,
                            juce::Colour high)
{
    const int split = static_cast<int>(p * static_cast<float>(w));
    g.setGradientFill(juce::ColourGradient(low, 0, 0, peak, p * static_cast<float>(w), 0, false));
    g.fillRect(0, 0, split, h);
    g.setGradientFill(juce::ColourGradient(peak, p * static_cast<float>(w), 0, high, static_cast<float>(w), 0, false));
    g.fillRect(split, 0, w - split, h);
}

}  // namespace

MeterComponent::MeterComponent(float peakFraction) : juce::Component("Meter Component"), peakFraction_(peakFraction) {}

juce::Rectangle<int> MeterComponent::innerArea() const
{
    return {border_, border_, std::max(0, getWidth() - 2 * border_), std::max(0, getHeight() - 2 * border_)};
}

void MeterComponent::setDialImages(juce::Image background, juce::Image overlay)
{
    backgroundImage_ = std::move(background);
    overlayImage_ = std::move(overlay);
}

void MeterComponent::setValue(float value)
{
    if (ballistics_.setValue(value))
        repaint();
}

void MeterComponent::timerCallback()
{
    if (ballistics_.tick())
        repaint();
}

float MeterComponent::needleAngle(float value) const
{
    return 3 * kPi / 2 - (scaleStart_ + (scaleEnd_ - scaleStart_) * value) * kPi;
}

void MeterComponent::rebuildImage()
{
    meterImage_ = {};
    const auto area = innerArea();
    const int w = area.getWidth();
    const int h = area.getHeight();
    if (w < 1 || h < 1)
        return;
    const float p = std::clamp(peakFraction_, 0.0f, 1.0f);
    const juce::Colour low = colours_[kLow], peak = colours_[kPeak], high = colours_[kHigh], back = colours_[kBackground];
    const int gap = segmentGap_;
    if (mode_ == meter::kHorizontalBar) {
        meterImage_ = juce::Image(juce::Image::RGB, w, h, false);
        juce::Graphics g(meterImage_);
        fillHorizontalGradient(g, w, h, p, low, peak, high);
        if (segments_ > 0) {
            g.setColour(back);
            g.fillRect(0, 0, w, gap);
            g.fillRect(0, h - gap, w, gap);
            for (int i = 0; i <= segments_; ++i)
                g.fillRect(i * (w / segments_), 0, gap, h);
        }
    } else if (mode_ == meter::kDial) {
        if (backgroundImage_.isValid() || overlayImage_.isValid())
            return;
        meterImage_ = juce::Image(juce::Image::RGB, w, h, false);
        juce::Graphics g(meterImage_);
        g.fillAll(back);
        const float t = static_cast<float>(segments_);
        const float r = std::max(w / 2.0f, h / 2.0f) - t / 2;
        const float cx = w / 2.0f, cy = static_cast<float>(h) - t;
        juce::Path arc;
        auto pointAt = [&](float f) {
            const float a = 3 * kPi / 2 - f * kPi;
            return juce::Point<float>(r * std::sin(a) + cx, r * std::cos(a) + cy);
        };
        float f = scaleStart_;
        arc.startNewSubPath(pointAt(f));
        for (f += kArcStep; f < scaleEnd_; f += kArcStep)
            arc.lineTo(pointAt(f));
        arc.lineTo(pointAt(f));
        juce::Image fill(juce::Image::RGB, w, h, false);
        {
            juce::Graphics fg(fill);
            fillHorizontalGradient(fg, w, h, p, low, peak, high);
        }
        g.setTiledImageFill(fill, 0, 0, 1.0f);
        g.strokePath(arc, juce::PathStrokeType(t));
    } else {
        meterImage_ = juce::Image(juce::Image::RGB, w, h, false);
        juce::Graphics g(meterImage_);
        const int v = static_cast<int>(p * static_cast<float>(h));
        g.setGradientFill(juce::ColourGradient(low, 0, static_cast<float>(h), peak, 0, static_cast<float>(h - v), false));
        g.fillRect(0, h - v, w, v);
        g.setGradientFill(juce::ColourGradient(peak, 0, static_cast<float>(h - v), high, 0, 0, false));
        g.fillRect(0, 0, w, h - v);
        if (segments_ > 0) {
            g.setColour(back);
            g.fillRect(0, 0, gap, h);
            g.fillRect(w - gap, 0, gap, h);
            for (int i = 0; i <= segments_; ++i)
                g.fillRect(0, i * (h / segments_), w, gap);
        }
    }
}

void MeterComponent::paint(juce::Graphics& g)
{
    const auto area = innerArea();
    const int w = area.getWidth();
    const int h = area.getHeight();
    const bool dial = mode_ == meter::kDial;
    if (!(dial && backgroundImage_.isValid())) {
        g.setColour(colours_[kBackground]);
        g.fillRect(area);
    }
    if (border_ > 0) {
        const auto white = juce::Colours::white.withAlpha(0.9f), black = juce::Colours::black.withAlpha(0.9f);
        juce::LookAndFeel_V2::drawBevel(g, 0, 0, getWidth(), getHeight(), border_, raised_ ? white : black,
                                     raised_ ? black : white, true, true);
        g.setOpacity(1.0f);
    }
    const float value = ballistics_.displayed;
    if (mode_ == meter::kHorizontalBar) {
        const int shown = meter::filledLength(w, value, segments_);
        if (meterImage_.isValid() && shown > 0)
            g.drawImage(meterImage_, border_, border_, shown, h, 0, 0, shown, h);
    } else if (mode_ == meter::kVerticalBar) {
        const int shown = meter::filledLength(h, value, segments_);
        if (meterImage_.isValid() && shown > 0)
            g.drawImage(meterImage_, border_, border_ + h - shown, w, shown, 0, h - shown, w, shown);
    } else {
        if (backgroundImage_.isValid())
            g.drawImage(backgroundImage_, area.toFloat());
        else if (meterImage_.isValid())
            g.drawImageAt(meterImage_, border_, border_);
        const float a = needleAngle(value);
        const float t = static_cast<float>(segments_);
        const float length = std::max(w / 2.0f, h / 2.0f);
        const juce::Point<float> base(static_cast<float>(border_) + w / 2.0f, static_cast<float>(border_ + h) - t);
        const float thickness = static_cast<float>(needleThickness_);
        g.setColour(colours_[kBackground].contrasting(1.0f).withAlpha(0.9f));
        g.drawArrow({base, base + juce::Point<float>(length * std::sin(a), length * std::cos(a))}, thickness,
                    2 * thickness, 2 * thickness);
        if (overlayImage_.isValid()) {
            g.setOpacity(1.0f);
            g.drawImage(overlayImage_, area.toFloat());
        }
    }
}

}  // namespace Qev::mobile
