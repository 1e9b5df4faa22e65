// The patch pin's layout per orientation and its choice of font.
#include <gtest/gtest.h>

#include "common/base/exceptions.h"
#include "hosts/editor/views/patch_pin_view.h"

namespace qev::editor {
namespace patch_pin_view_test {

bool Equal(const CTQRectReal& a, const CTQRectReal& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(PatchPinLayout, EachOrientationPutsTheStripsSidesAndTextOfTheTable)
{
    const CTQRectReal box{10, 20, 50, 50};
    const struct {
        int orientation;
        CTQRectReal pin0, pin1;
        int side0, side1;
        CTQRectReal text;
        int direction;
    } cases[] = {
        {1, {10, 20, 15, 50}, {45, 20, 50, 50}, 3, 1, {15, 20, 45, 50}, 4},
        {2, {10, 20, 50, 25}, {10, 45, 50, 50}, 4, 2, {10, 25, 50, 45}, 1},
        {3, {45, 20, 50, 50}, {10, 20, 15, 50}, 1, 3, {15, 20, 45, 50}, 2},
        {4, {10, 45, 50, 50}, {10, 20, 50, 25}, 2, 4, {10, 25, 50, 45}, 3},
    };
    for (const auto& c : cases) {
        const PatchPinLayout layout = LayoutPatchPin(box, c.orientation);
        EXPECT_TRUE(Equal(layout.strips[0], c.pin0)) << c.orientation;
        EXPECT_TRUE(Equal(layout.strips[1], c.pin1)) << c.orientation;
        EXPECT_EQ(layout.sides[0], c.side0) << c.orientation;
        EXPECT_EQ(layout.sides[1], c.side1) << c.orientation;
        EXPECT_TRUE(Equal(layout.text, c.text)) << c.orientation;
        EXPECT_EQ(layout.textDirection, c.direction) << c.orientation;
    }
    for (int outside : {0, 5, -1})
        EXPECT_THROW(LayoutPatchPin(box, outside), CTQLogicException) << outside;
}

TEST(PatchPinLayout, ANarrowPinAcrossItsStripsWritesInTheSmallFont)
{
    const struct {
        CTQSizeReal size;
        int orientation;
        bool small;
    } cases[] = {
        {{25, 20}, 1, true},  {{25, 20}, 2, true},  {{25, 20}, 3, true},  {{25, 20}, 4, true},
        {{40, 40}, 1, false}, {{40, 40}, 2, false}, {{40, 40}, 3, false}, {{40, 40}, 4, false},
        {{30, 20}, 1, false}, {{30, 20}, 2, true},  {{20, 30}, 4, false}, {{20, 30}, 3, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UsesSmallPatchPinFont(c.orientation, c.size), c.small)
            << c.size.cx << "x" << c.size.cy << " orientation " << c.orientation;
}

}  // namespace patch_pin_view_test
}  // namespace qev::editor
