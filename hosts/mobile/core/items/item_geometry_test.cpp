// Where item views sit and the cross over items that cannot work.
#include "hosts/mobile/core/items/item_geometry.h"

#include "hosts/mobile/core/items/draw_items.h"
#include "hosts/mobile/core/items/output_items.h"

#include <gtest/gtest.h>

namespace Qev::mobile {
namespace item_geometry_test {

TEST(ItemGeometry, ALineSitsInTheRectangleOfItsPointsGrownByHalfItsThickness)
{
    LineDrawItem line;
    line.start = {10, 10};
    line.end = {110, 60};
    line.thickness = 4;
    // Both end points inside (101 x 51), grown by 2 on every side.
    EXPECT_EQ(itemViewBounds(line), juce::Rectangle<int>(8, 8, 105, 55));
    EXPECT_EQ(lineViewBounds({110, 60}, {10, 10}, 5), juce::Rectangle<int>(8, 8, 105, 55));
    // A thin horizontal line keeps a row of pixels (without the end point it had none and never showed).
    EXPECT_EQ(lineViewBounds({10, 45}, {700, 45}, 1), juce::Rectangle<int>(10, 45, 691, 1));
    EXPECT_EQ(lineViewBounds({10, 10}, {10, 10}, 1), juce::Rectangle<int>(10, 10, 1, 1));
    EXPECT_EQ(lineViewBounds({10, 10}, {20, 10}, -6), juce::Rectangle<int>(13, 13, 5, 0));
    ImageOutputItem image;
    image.rectangle = {5, 6, 70, 80};
    EXPECT_EQ(itemViewBounds(image), image.rectangle);
}

TEST(ItemGeometry, TheCrossRunsThreePixelsInsideAndCollapsesOnNarrowItems)
{
    const auto cross = notConnectedCrossLines(10, 20, 100, 50);
    EXPECT_EQ(cross[0], juce::Line<float>(13, 23, 107, 67));
    EXPECT_EQ(cross[1], juce::Line<float>(107, 23, 13, 67));
    // 5 pixels wide: both lines on one vertical stroke 3 pixels from the left edge.
    const auto narrow = notConnectedCrossLines(0, 0, 5, 40);
    EXPECT_EQ(narrow[0], juce::Line<float>(3, 3, 3, 37));
    EXPECT_EQ(narrow[1], juce::Line<float>(3, 3, 3, 37));
    const auto flat = notConnectedCrossLines(0, 0, 40, 6);
    EXPECT_EQ(flat[0], juce::Line<float>(3, 3, 37, 3));
}

TEST(ItemGeometry, TheCrossIsPaintedInTranslucentRed)
{
    juce::Image image(juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g(image);
        paintNotConnectedCross(g, 0, 0, 40, 40);
    }
    const juce::Colour onOneLine = image.getPixelAt(10, 10);  // premultiplied: red within rounding
    EXPECT_EQ(onOneLine.getAlpha(), 0x99);
    EXPECT_GE(onOneLine.getRed(), 0xf8);
    EXPECT_EQ(onOneLine.getGreen() + onOneLine.getBlue(), 0);
    EXPECT_EQ(image.getPixelAt(20, 5).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(1, 1).getAlpha(), 0);
}

}  // namespace item_geometry_test
}  // namespace Qev::mobile
