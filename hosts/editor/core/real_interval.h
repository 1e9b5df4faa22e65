#pragma once
// An interval of real numbers whose ends are each absent (no bound), open (the
// end value left out) or closed (the end value taken in). The constructor
// refuses an interval that holds no value.

class CTQRealInterval {
 public:
    // Kinds of an end; any value other than these two counts as closed.
    static constexpr int kNoBound = 0;
    static constexpr int kOpen = 1;
    static constexpr int kClosed = 2;

    // Throws CTQLogicException (no message) when no value lies in the interval.
    CTQRealInterval(int lowerKind, double lowerValue, int upperKind, double upperValue);

    int GetLowerKind() const noexcept { return m_lowerKind; }
    double GetLowerValue() const noexcept { return m_lowerValue; }
    int GetUpperKind() const noexcept { return m_upperKind; }
    double GetUpperValue() const noexcept { return m_upperValue; }

 private:
    int m_lowerKind;
    double m_lowerValue;
    int m_upperKind;
    double m_upperValue;
};
