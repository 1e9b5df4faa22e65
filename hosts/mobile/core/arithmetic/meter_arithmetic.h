#pragma once
// The arithmetic of the panel's meters, apart from any window: the value a
// meter shows with its skew, hold and decay, how much of a bar it fills, and
// the meter settings a level or progress item's style gives.
namespace Qev::mobile::meter {

inline constexpr int kVerticalBar = 0;
inline constexpr int kHorizontalBar = 1;
inline constexpr int kDial = 2;

inline constexpr int kDefaultDecayIntervalMs = 50;
inline constexpr float kDefaultDecayFactor = 0.707f;
inline constexpr int kDefaultHoldTicks = 4;
// A decaying value this close above its target lands on it.
inline constexpr float kDecaySnap = 0.01f;

// The shown value of a meter and how it follows new values.
struct Ballistics {
    float skew = 1.0f;
    int decayIntervalMs = kDefaultDecayIntervalMs;  // 0: no hold and decay
    float decayFactor = kDefaultDecayFactor;        // share of the gap kept per tick
    int holdTicks = kDefaultHoldTicks;

    float displayed = 0.0f;
    float target = 0.0f;
    int holdCounter = 0;

    // A new value (limited to 0..1, NaN taken as 0, then skewed); true when
    // the meter must repaint.
    bool setValue(float value);
    // One timer tick; true when the meter must repaint.
    bool tick();
};

// Pixels of a bar `length` long a value fills: with segments, whole segments only.
int filledLength(int length, float value, int segments);

struct Settings {
    int mode = kVerticalBar;
    int segments = 0;  // bars: segment count (0 continuous); dial: arc thickness
    int segmentGap = 0;
    bool operator==(const Settings&) const = default;
};
// The settings of a level item's style (0..4) and of a progress item's (0..3),
// for an item of w x h pixels; other styles give the plain vertical bar.
Settings levelSettings(int style, int width, int height);
Settings progressSettings(int style, int width, int height);

// Where a level item's peak colour sits, 0..1: (peak - min) / (max - min); an
// item whose range is empty, or whose fraction is not a number, puts it at 1.
float levelPeakFraction(double minimum, double maximum, double peak);
// The meter value of an item value on min..max; an empty range shows 0.
float levelFraction(double value, double minimum, double maximum);

}  // namespace Qev::mobile::meter
