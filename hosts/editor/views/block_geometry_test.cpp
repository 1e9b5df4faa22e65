// The block view's shape from its bitmap, pin counts, orientation and display.
#include "hosts/editor/views/block_geometry.h"

#include <gtest/gtest.h>

inline bool operator==(const CTQRectReal& a, const CTQRectReal& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace qev::editor {
namespace block_geometry_test {

struct SizeCase {
    const char* name;
    BlockShapeInput in;
    double width, height;
};

TEST(BlockGeometry, BodySizesFollowPinsBitmapAndDisplay)
{
    BlockShapeInput threeIn;
    threeIn.inputs = 3;
    threeIn.outputs = 1;
    BlockShapeInput turned = threeIn;
    turned.orientation = 2;
    BlockShapeInput fourParameters;
    fourParameters.parameters = 4;
    BlockShapeInput bitmap;
    bitmap.bitmapWidth = 32;
    bitmap.bitmapHeight = 20;
    BlockShapeInput display = bitmap;
    display.hasDisplayLayout = true;
    display.documentWidth = 160;
    display.documentHeight = 120;
    BlockShapeInput keptDisplay = display;
    keptDisplay.currentSize = {50, 40};
    BlockShapeInput keep;
    keep.keepSize = true;
    keep.currentSize = {70, 70};
    const SizeCase cases[] = {
        {"three inputs, one output", threeIn, 30, 50},
        {"the same turned", turned, 50, 30},
        {"four exported parameters", fourParameters, 65, 30},
        {"a 32 x 20 bitmap", bitmap, 48, 36},
        {"a display of 160 x 120", display, 176, 136},
        {"a display keeps its size", keptDisplay, 50, 40},
        {"a kept size", keep, 70, 70},
    };
    for (const SizeCase& c : cases) {
        const BlockBodySize size = ComputeBodySize(c.in);
        EXPECT_EQ(size.width, c.width) << c.name;
        EXPECT_EQ(size.height, c.height) << c.name;
    }
    // A display body may not shrink below 16 plus the bitmap, nor below 30.
    const BlockBodySize limits = ComputeBodySize(keptDisplay);
    EXPECT_TRUE(limits.limited);
    EXPECT_EQ(limits.minWidth, 48);
    EXPECT_EQ(limits.minHeight, 36);
}

TEST(BlockGeometry, PinsAreCentredOnTheirSidesPerOrientation)
{
    BlockShapeInput in;
    in.inputs = 3;
    in.outputs = 1;
    in.parameters = 1;
    in.orientation = 1;
    BlockPlaces p = PlaceBlock(in, {100, 200}, {30, 50});
    EXPECT_EQ(p.inputs.at(0).rect, (CTQRectReal{100, 205, 105, 215}));
    EXPECT_EQ(p.inputs.at(2).rect, (CTQRectReal{100, 235, 105, 245}));
    EXPECT_EQ(p.outputs.at(0).rect, (CTQRectReal{130, 220, 135, 230}));
    EXPECT_EQ(p.parameters.at(0).rect, (CTQRectReal{105, 200, 115, 205}));
    EXPECT_EQ(p.inputs[0].direction, 1);
    EXPECT_EQ(p.outputs[0].direction, 1);
    EXPECT_EQ(p.parameters[0].direction, 2);

    in.orientation = 2;
    p = PlaceBlock(in, {0, 0}, {50, 30});
    EXPECT_EQ(p.inputs.at(0).rect, (CTQRectReal{5, 0, 15, 5}));
    EXPECT_EQ(p.outputs.at(0).rect, (CTQRectReal{20, 30, 30, 35}));
    EXPECT_EQ(p.parameters.at(0).rect, (CTQRectReal{45, 5, 50, 15}));

    in.orientation = 3;
    p = PlaceBlock(in, {0, 0}, {30, 50});
    EXPECT_EQ(p.inputs.at(0).rect, (CTQRectReal{25, 5, 30, 15}));
    EXPECT_EQ(p.outputs.at(0).rect, (CTQRectReal{-5, 20, 0, 30}));
    EXPECT_EQ(p.parameters.at(0).rect, (CTQRectReal{15, 0, 25, 5}));
    EXPECT_EQ(p.inputs[0].direction, 3);

    in.orientation = 4;
    p = PlaceBlock(in, {0, 0}, {50, 30});
    EXPECT_EQ(p.inputs.at(0).rect, (CTQRectReal{5, 25, 15, 30}));
    EXPECT_EQ(p.outputs.at(0).rect, (CTQRectReal{20, -5, 30, 0}));
    EXPECT_EQ(p.parameters.at(0).rect, (CTQRectReal{0, 15, 5, 25}));

    in.orientation = 5;
    p = PlaceBlock(in, {0, 0}, {50, 30});
    EXPECT_TRUE(p.inputs.empty() && p.outputs.empty() && p.parameters.empty());
}

TEST(BlockGeometry, TheBitmapIsCentredOnWholePixelHalves)
{
    BlockShapeInput in;
    in.bitmapWidth = 21;
    in.bitmapHeight = 10;
    const BlockPlaces p = PlaceBlock(in, {0, 0}, {40, 30});
    EXPECT_EQ(p.bitmapArea, (CTQRectReal{10, 10, 31, 20}));
    EXPECT_EQ(p.ownerDrawnArea, (CTQRectReal{0, 0, 0, 0}));
    in.orientation = 2;  // the turned copy's size
    EXPECT_EQ(PlaceBlock(in, {0, 0}, {30, 40}).bitmapArea, (CTQRectReal{10, 10, 20, 31}));
    in.hasDisplayLayout = true;
    EXPECT_EQ(PlaceBlock(in, {0, 0}, {30, 40}).ownerDrawnArea, (CTQRectReal{8, 8, 22, 32}));
}

// A bitmap larger than a body of a kept size (a generator's) is scaled down
// within it; beside a control it stands at the body's start and the control
// takes the rest.
TEST(BlockGeometry, TheBitmapStaysWithinTheBodyAndBesideAControl)
{
    BlockShapeInput in;
    in.bitmapWidth = 32;
    in.bitmapHeight = 32;
    in.keepSize = true;
    BlockPlaces p = PlaceBlock(in, {10, 20}, {150, 20});
    EXPECT_EQ(p.bitmapArea, (CTQRectReal{77, 22, 93, 38}));
    in.besideControl = true;
    p = PlaceBlock(in, {10, 20}, {150, 20});
    EXPECT_EQ(p.bitmapArea, (CTQRectReal{12, 22, 28, 38}));
    EXPECT_EQ(p.controlArea, (CTQRectReal{31, 23, 157, 37}));
    in.orientation = 2;
    p = PlaceBlock(in, {10, 20}, {20, 150});
    EXPECT_EQ(p.bitmapArea, (CTQRectReal{12, 22, 28, 38}));
    EXPECT_EQ(p.controlArea, (CTQRectReal{13, 41, 27, 167}));
    // A body that holds the bitmap whole shows it at its size.
    in.orientation = 1;
    p = PlaceBlock(in, {0, 0}, {150, 50});
    EXPECT_EQ(p.bitmapArea, (CTQRectReal{2, 2, 34, 34}));
    EXPECT_EQ(p.controlArea, (CTQRectReal{37, 3, 147, 47}));
    // Without a bitmap the control takes the body less its inset.
    in.bitmapWidth = in.bitmapHeight = 0;
    EXPECT_EQ(PlaceBlock(in, {0, 0}, {150, 20}).controlArea, (CTQRectReal{3, 3, 147, 17}));
}

}  // namespace block_geometry_test
}  // namespace qev::editor
