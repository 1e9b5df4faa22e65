#include "hosts/editor/interaction/generator_sliders.h"

#include <algorithm>
#include <cmath>

namespace {

// The step a request makes from `from`; thumb requests go to `at`; an end of
// scrolling keeps the place.
template <class T>
T Stepped(ScrollAction action, T from, T step, T page, T minimum, T maximum, T at)
{
    switch (action) {
    case ScrollAction::LineUp: return from - step;
    case ScrollAction::LineDown: return from + step;
    case ScrollAction::PageUp: return from - page;
    case ScrollAction::PageDown: return from + page;
    case ScrollAction::Top: return minimum;
    case ScrollAction::Bottom: return maximum;
    case ScrollAction::ThumbPosition:
    case ScrollAction::ThumbTrack: return at;
    default: return from;
    }
}

}  // namespace

void CIntSliderModel::SetRange(int minimum, int maximum, int step, bool invert, bool vertical)
{
    m_minimum = minimum;
    m_maximum = maximum;
    m_step = step;
    m_page = std::max((maximum - minimum) / 10, step);
    m_inverted = vertical != invert;
}

int CIntSliderModel::PositionOf(int value) const noexcept
{
    return m_inverted ? m_minimum + m_maximum - value : value;
}

SliderMove<int> CIntSliderModel::Scroll(ScrollAction action, int position, int track) const noexcept
{
    const int moved = std::clamp(Stepped(action, position, m_step, m_page, m_minimum, m_maximum, track), m_minimum,
                                 m_maximum);
    return {moved, m_inverted ? m_minimum + m_maximum - moved : moved};
}

void CDoubleSliderModel::SetRange(double minimum, double maximum, double step, bool invert, bool vertical)
{
    m_minimum = minimum;
    m_maximum = maximum;
    m_step = step;
    m_page = std::max((maximum - minimum) / 10, step);
    m_inverted = vertical != invert;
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

int CDoubleSliderModel::PositionOf(double value) const noexcept
{
    return PositionAt(m_inverted ? m_maximum - value + m_minimum : value);
}

SliderMove<double> CDoubleSliderModel::Scroll(ScrollAction action, int position, int track) const noexcept
{
    const double x = std::clamp(Stepped(action, ValueAt(position), m_step, m_page, m_minimum, m_maximum, ValueAt(track)),
                                m_minimum, m_maximum);
    return {PositionAt(x), m_inverted ? m_maximum - x + m_minimum : x};
}
