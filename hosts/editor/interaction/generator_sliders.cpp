#include "hosts/editor/interaction/generator_sliders.h"

#include <cmath>

SliderMove<int> CIntSliderModel::Scroll(ScrollAction action, int position, int track) const noexcept
{
    const int moved = Stepped(action, position, track);
    return {moved, m_inverted ? Mirrored(moved) : moved};
}

double CDoubleSliderModel::ValueAt(int position) const noexcept
{
    return (static_cast<double>(position) + kHalfRange) * (m_maximum - m_minimum) / (2.0 * kHalfRange) + m_minimum;
}

int CDoubleSliderModel::PositionAt(double value) const noexcept
{
    const double n = std::floor((value - m_minimum) * (2.0 * kHalfRange) / (m_maximum - m_minimum) + 0.5);
    if (!std::isfinite(n)) return -kHalfRange;
    return static_cast<int>(std::clamp(n, 0.0, 2.0 * kHalfRange)) - kHalfRange;
}

SliderMove<double> CDoubleSliderModel::Scroll(ScrollAction action, int position, int track) const noexcept
{
    const double x = Stepped(action, ValueAt(position), ValueAt(track));
    return {PositionAt(x), m_inverted ? Mirrored(x) : x};
}
