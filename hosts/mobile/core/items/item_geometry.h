#pragma once
// Where an item's view sits on its sheet and the cross over an item that
// cannot work; plain geometry, drawn by the views.
#include <juce_graphics/juce_graphics.h>

#include <array>

namespace Qev::mobile {

class SheetItem;

// The view's area of an item in sheet coordinates: a rectangular item's
// rectangle; for a line, the rectangle that holds both its end points, grown
// by half the thickness (integer halving) on every side, width and height at
// least 0.
juce::Rectangle<int> itemViewBounds(const SheetItem& item);
juce::Rectangle<int> lineViewBounds(juce::Point<int> start, juce::Point<int> end, int thickness);

// The cross over an area x, y, w, h: lines (l, t)-(r, b) and (r, t)-(l, b),
// 3 pixels inside the edges (both on one stroke across an area under 7 pixels).
std::array<juce::Line<float>, 2> notConnectedCrossLines(int x, int y, int width, int height);
inline constexpr juce::uint32 kNotConnectedCrossColour = 0x99ff0000;
inline constexpr float kNotConnectedCrossThickness = 3.0f;
void paintNotConnectedCross(juce::Graphics& g, int x, int y, int width, int height);

}  // namespace Qev::mobile
