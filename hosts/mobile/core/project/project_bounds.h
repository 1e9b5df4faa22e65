#pragma once
// The bounds that every size, count and rectangle of a project file keeps, so
// that no file makes the panel paint, allocate or wait beyond reason. A file
// beyond one is refused as a whole, with a sentence that names the item, the
// attribute and its value (the start-up shows it under its project error):
//
//   window: dialog_rect's width and height       1 to twice the largest screen's
//                                                 (kAssumedLargestScreen when no
//                                                 screen is known)
//   an item's rectangle                           its left and top in the window
//                                                 (0 to its width and height), its
//                                                 width and height 0 to the window's
//   a line item's end points                      in the window, likewise
//   thicknesses (line, border, stroke), corner,   0 to the window's larger side
//   tick-box and radio-box sizes
//   font heights, the slider's text box height    0 to the window's height
//   the slider's text box width                   0 to the window's width
//   grid lines: num_vert_ticks, num_horz_ticks    0 to the window's width, height:
//                                                 a plot is no larger than its
//                                                 window, one line a pixel at most
//   a graph's time_interval                       above 0, to 86400 s (a day)
//   ports of ConnectionParams                     1 to 65535 (a sheet's 0: the
//                                                 project's port)
//   connection_timeout                            1 to 86400 s
//
// The values are checked once the file is read, where the window they are
// measured against is known.
#include <juce_graphics/juce_graphics.h>

namespace Qev::mobile {

class Project;

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// The largest screen a panel is taken to run on when none is known (a core
// reader without a display, the fuzz target).
inline constexpr ScreenSize kAssumedLargestScreen{7680, 4320};
inline constexpr int kWindowScreens = 2;
inline constexpr int kHighestPort = 65535;
inline constexpr int kLongestConnectionTimeoutSeconds = 86400;
inline constexpr double kLongestGraphIntervalSeconds = 86400.0;

// One item's (or the project's) values measured against its window; the first
// value beyond its bound is kept as the sentence that refuses it.
class SizeCheck {
public:
    enum class Extent {
        Width,   // 0 to the window's width
        Height,  // 0 to the window's height
        Side,    // 0 to the window's larger side
    };

    explicit SizeCheck(juce::Point<int> window) : window_(window) {}

    // `value` of the attribute within 0 and the extent of the window; `what`
    // says what the value is ("a thickness"), for the sentence.
    void size(const juce::String& attribute, double value, Extent extent, const char* what);
    // The rectangle's left and top in the window, its width and height no
    // larger than the window's.
    void rectangle(const juce::String& attribute, const juce::Rectangle<int>& rectangle);
    // A point of two attributes, in the window.
    void point(const juce::String& xAttribute, int x, const juce::String& yAttribute, int y);
    // `value` within `lowest` and `highest` (both in), NaN never.
    void range(const juce::String& attribute, double value, double lowest, double highest, const char* why);
    // `value` above `lowest` and at most `highest`.
    void above(const juce::String& attribute, double value, double lowest, double highest, const char* why);

    bool failed() const { return failure_.isNotEmpty(); }
    const juce::String& failure() const { return failure_; }
    juce::Point<int> window() const { return window_; }

private:
    void refuse(const juce::String& attribute, const juce::String& value, const juce::String& bound);

    juce::Point<int> window_;
    juce::String failure_;
};

// The text of a number as a sentence shows it ("100000", "-7", "0.5").
juce::String numberText(double value);

// The first value of the project beyond its bound, as a sentence that names
// where it stands ("sheet 2 \"Outputs\", item 3 (type 3001): num_horz_ticks
// 2000000000 ..."), or the empty text when every value keeps its bound.
juce::String checkProjectBounds(const Project& project, ScreenSize largestScreen);

}  // namespace Qev::mobile
