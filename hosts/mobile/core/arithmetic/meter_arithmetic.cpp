#include "hosts/mobile/core/arithmetic/meter_arithmetic.h"

#include <algorithm>
#include <cmath>

namespace Qev::mobile::meter {

bool Ballistics::setValue(float value)
{
    float v = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    if (skew != 1.0f && v > 0.0f)
        v = std::exp(std::log(v) / skew);
    if (decayIntervalMs == 0) {
        const bool changed = v != displayed;
        displayed = v;
        target = v;
        return changed;
    }
    bool repaint = false;
    if (v > displayed) {
        holdCounter = holdTicks;
        displayed = v;
        repaint = true;
    }
    target = v;
    return repaint;
}

bool Ballistics::tick()
{
    if (holdCounter > 0) {
        --holdCounter;
        return false;
    }
    if (displayed == target)
        return false;
    displayed = (displayed - target) * decayFactor + target;
    if (displayed - target <= kDecaySnap)
        displayed = target;
    return true;
}

int filledLength(int length, float value, int segments)
{
    if (segments > 0)
        value = std::floor(value * static_cast<float>(segments)) / static_cast<float>(segments);
    return static_cast<int>(static_cast<float>(length) * value);
}

namespace {

// A size cut into n parts, and 4 when a part would be under 5 pixels.
int sizeBy(int size, int n)
{
    const int part = size / n;
    return part < 5 ? 4 : part;
}

}  // namespace

Settings levelSettings(int style, int width, int height)
{
    if (style == 4)
        return {kDial, std::max(width / 15, 10), sizeBy(width, 40)};
    return progressSettings(style, width, height);
}

Settings progressSettings(int style, int width, int height)
{
    switch (style) {
    case 1: return {kVerticalBar, sizeBy(height, 20), 2};
    case 2: return {kHorizontalBar, 0, 0};
    case 3: return {kHorizontalBar, sizeBy(width, 20), 2};
    default: return {kVerticalBar, 0, 0};
    }
}

float levelPeakFraction(double minimum, double maximum, double peak)
{
    const double fraction = (peak - minimum) / (maximum - minimum);
    return maximum == minimum || std::isnan(fraction) ? 1.0f : static_cast<float>(fraction);
}

float levelFraction(double value, double minimum, double maximum)
{
    if (maximum == minimum)
        return 0.0f;
    return static_cast<float>((value - minimum) / (maximum - minimum));
}

}  // namespace Qev::mobile::meter
