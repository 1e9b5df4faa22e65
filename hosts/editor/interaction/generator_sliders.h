#pragma once
// The arithmetic of the int and double generator sliders: their ranges, page
// steps, inversion (a vertical slider runs upwards unless inverted), and what
// a scroll request makes of the thumb and of the value sent to the generator.
#include <algorithm>

#include "common/windows/window_backend.h"

using tqc::windows::ScrollAction;

// Where the thumb goes and the value the generator gets.
template <class T>
struct SliderMove {
    int position;
    T value;
};

// The range both sliders keep.
template <class T>
class CSliderRange {
 public:
    // The page step is a tenth of the range, but at least the step. A vertical
    // slider is inverted unless `invert` asks for it to be (then it is not).
    void SetRange(T minimum, T maximum, T step, bool invert, bool vertical)
    {
        m_minimum = minimum;
        m_maximum = maximum;
        m_step = step;
        m_page = std::max(static_cast<T>((maximum - minimum) / 10), step);
        m_inverted = vertical != invert;
    }
    T PageStep() const noexcept { return m_page; }
    bool IsInverted() const noexcept { return m_inverted; }

 protected:
    // The value a request makes of `from` (`at` for thumb requests), clamped;
    // an end of scrolling keeps the place.
    T Stepped(ScrollAction action, T from, T at) const noexcept
    {
        T to = from;
        switch (action) {
        case ScrollAction::LineUp: to = from - m_step; break;
        case ScrollAction::LineDown: to = from + m_step; break;
        case ScrollAction::PageUp: to = from - m_page; break;
        case ScrollAction::PageDown: to = from + m_page; break;
        case ScrollAction::Top: to = m_minimum; break;
        case ScrollAction::Bottom: to = m_maximum; break;
        case ScrollAction::ThumbPosition:
        case ScrollAction::ThumbTrack: to = at; break;
        default: break;
        }
        return std::clamp(to, m_minimum, m_maximum);
    }
    // The value mirrored in the range.
    T Mirrored(T value) const noexcept { return m_minimum + m_maximum - value; }

    T m_minimum{};
    T m_maximum{};
    T m_step{};
    T m_page{};
    bool m_inverted = false;
};

class CIntSliderModel : public CSliderRange<int> {
 public:
    CIntSliderModel() { SetRange(0, 100, 1, false, false); }
    // The thumb position of a value.
    int PositionOf(int value) const noexcept { return m_inverted ? Mirrored(value) : value; }
    // From the thumb at `position` (`track` for thumb requests), clamped to the range.
    SliderMove<int> Scroll(ScrollAction action, int position, int track) const noexcept;
};

class CDoubleSliderModel : public CSliderRange<double> {
 public:
    // The scroll bar's fixed range of positions.
    static constexpr int kHalfRange = 1000000;

    CDoubleSliderModel() { SetRange(0.0, 1.0, 0.01, false, false); }
    // x = (p + 1 000 000) * (max - min) / 2 000 000 + min, and back, rounded halves up.
    double ValueAt(int position) const noexcept;
    int PositionAt(double value) const noexcept;
    // The thumb position of a generator value.
    int PositionOf(double value) const noexcept { return PositionAt(m_inverted ? Mirrored(value) : value); }
    SliderMove<double> Scroll(ScrollAction action, int position, int track) const noexcept;
};
