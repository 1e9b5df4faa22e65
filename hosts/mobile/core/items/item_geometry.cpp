#include "hosts/mobile/core/items/item_geometry.h"

#include "hosts/mobile/core/items/draw_items.h"

#include <algorithm>
#include <cstdlib>

namespace Qev::mobile {

juce::Rectangle<int> lineViewBounds(juce::Point<int> start, juce::Point<int> end, int thickness)
{
    const int half = thickness / 2;
    const int x = std::min(start.x, end.x) - half;
    const int y = std::min(start.y, end.y) - half;
    // Both end points lie inside: a one-pixel line has a one-pixel view.
    const int width = std::max(0, std::abs(start.x - end.x) + 1 + 2 * half);
    const int height = std::max(0, std::abs(start.y - end.y) + 1 + 2 * half);
    return {x, y, width, height};
}

juce::Rectangle<int> itemViewBounds(const SheetItem& item)
{
    if (const auto* line = dynamic_cast<const LineDrawItem*>(&item))
        return lineViewBounds(line->start, line->end, line->thickness);
    if (const auto* rectangular = dynamic_cast<const RectangularItem*>(&item))
        return rectangular->rectangle;
    return {};
}

std::array<juce::Line<float>, 2> notConnectedCrossLines(int x, int y, int width, int height)
{
    const auto l = static_cast<float>(x + 3);
    const auto t = static_cast<float>(y + 3);
    const auto r = static_cast<float>(width < 7 ? x + 3 : x + width - 3);
    const auto b = static_cast<float>(height < 7 ? y + 3 : y + height - 3);
    return {juce::Line<float>{l, t, r, b}, juce::Line<float>{r, t, l, b}};
}

void paintNotConnectedCross(juce::Graphics& g, int x, int y, int width, int height)
{
    g.setColour(juce::Colour(kNotConnectedCrossColour));
    for (const auto& line : notConnectedCrossLines(x, y, width, height))
        g.drawLine(line, kNotConnectedCrossThickness);
}

}  // namespace Qev::mobile
