#pragma once
// The arithmetic of the int and double generator sliders: their ranges, page
// steps, inversion (a vertical slider runs upwards unless inverted), and what
// a scroll request makes of the thumb and of the value sent to the generator.
#include "common/windows/window_backend.h"

using tqc::windows::ScrollAction;

// Where the thumb goes and the value the generator gets.
template <class T>
struct SliderMove {
    int position;
    T value;
};

class CIntSliderModel {
 public:
    // The page step is a tenth of the range, but at least the step. A vertical
    // slider is inverted unless `invert` asks for it to be (then it is not).
    void SetRange(int minimum, int maximum, int step, bool invert, bool vertical);
    int ScrollMin() const noexcept { return m_minimum; }
    int ScrollMax() const noexcept { return m_maximum; }
    int PageStep() const noexcept { return m_page; }
    bool IsInverted() const noexcept { return m_inverted; }
    // The thumb position of a value.
    int PositionOf(int value) const noexcept;
    // From the thumb at `position` (`track` for thumb requests), clamped to the range.
    SliderMove<int> Scroll(ScrollAction action, int position, int track) const noexcept;

 private:
    int m_minimum = 0;
    int m_maximum = 100;
    int m_step = 1;
    int m_page = 10;
    bool m_inverted = false;
};

class CDoubleSliderModel {
 public:
    // The scroll bar's fixed range of positions.
    static constexpr int kHalfRange = 1000000;

    void SetRange(double minimum, double maximum, double step, bool invert, bool vertical);
    double PageStep() const noexcept { return m_page; }
    bool IsInverted() const noexcept { return m_inverted; }
    // x = (p + 1 000 000) * (max - min) / 2 000 000 + min, and back, rounded halves up.
    double ValueAt(int position) const noexcept;
    int PositionAt(double value) const noexcept;
    // The thumb position of a generator value.
    int PositionOf(double value) const noexcept;
    SliderMove<double> Scroll(ScrollAction action, int position, int track) const noexcept;

 private:
    double m_minimum = 0.0;
    double m_maximum = 1.0;
    double m_step = 0.01;
    double m_page = 0.1;
    bool m_inverted = false;
};
