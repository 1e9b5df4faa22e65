#include "hosts/editor/interaction/sync_pins.h"

#include <gtest/gtest.h>

#include "hosts/editor/canvas/canvas_test_support.h"

namespace sync_pins_test {

using canvas_test::Box;

// A surface that keeps the polygons it is given.
class PolygonSurface : public canvas_test::RecordingSurface {
 public:
    void Polygon(const std::vector<CTQPoint>& points, COLORREF pen, COLORREF fill) override
    {
        polygons.push_back({points, pen, fill});
    }
    struct Drawn {
        std::vector<CTQPoint> points;
        COLORREF pen;
        COLORREF fill;
    };
    std::vector<Drawn> polygons;
};

TEST(SyncPinPolygon, TheBevelledSideFollowsTheOrientation)
{
    const CTQRect r{10, 20, 18, 36};  // L, T, R, B
    struct Case {
        int orientation;
        bool output;
        std::vector<CTQPoint> points;
    };
    const Case cases[] = {
        // R' = R - 1 = 17: (L,T) (R'-w,T) (R',T+h) (R',B-h) (R'-w,B) (L,B)
        {1, false, {{10, 20}, {14, 20}, {17, 23}, {17, 33}, {14, 36}, {10, 36}}},
        {1, true, {{9, 20}, {14, 20}, {17, 23}, {17, 33}, {14, 36}, {9, 36}}},
        {2, false, {{10, 20}, {18, 20}, {18, 32}, {15, 35}, {13, 35}, {10, 32}}},
        {2, true, {{10, 19}, {18, 19}, {18, 32}, {15, 35}, {13, 35}, {10, 32}}},
        {3, false, {{13, 20}, {17, 20}, {17, 36}, {13, 36}, {10, 33}, {10, 23}}},
        {3, true, {{13, 20}, {18, 20}, {18, 36}, {13, 36}, {10, 33}, {10, 23}}},
        {4, false, {{13, 20}, {15, 20}, {18, 23}, {18, 35}, {10, 35}, {10, 23}}},
    };
    for (const Case& c : cases) {
        const std::vector<CTQPoint> points = SyncPinPolygon(r, 3, 3, c.orientation, c.output);
        ASSERT_EQ(points.size(), c.points.size()) << c.orientation;
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i].x, c.points[i].x) << c.orientation << c.output << " point " << i;
            EXPECT_EQ(points[i].y, c.points[i].y) << c.orientation << c.output << " point " << i;
        }
    }
    EXPECT_TRUE(SyncPinPolygon(r, 3, 3, 0, false).empty());
    EXPECT_TRUE(SyncPinPolygon(r, 3, 3, 5, true).empty());
}

TEST(SyncPinColour, SelectedRedEditableItsOwnElseGrey)
{
    EXPECT_EQ(SyncPinColour(true, true, RGB(0, 0, 9)), RGB(255, 0, 0));
    EXPECT_EQ(SyncPinColour(true, false, RGB(0, 0, 9)), RGB(255, 0, 0));
    EXPECT_EQ(SyncPinColour(false, true, RGB(0, 0, 9)), RGB(0, 0, 9));
    EXPECT_EQ(SyncPinColour(false, false, RGB(0, 0, 9)), RGB(100, 100, 100));
}

TEST(SyncPins, OnlyAVisiblePinIsDrawnAndLinkedAndTheFlagsAreItsKinds)
{
    Box block({40, 40, 120, 90});
    auto* in = new CSyncInPin(&block);
    auto* out = new CSyncOutPin(&block);
    block.AddExistingLinkPin(in, {32, 50, 40, 66});
    block.AddExistingLinkPin(out, {120, 50, 128, 66});
    EXPECT_TRUE(in->IsInput());
    EXPECT_FALSE(in->IsOutput());
    EXPECT_FALSE(out->IsInput());
    EXPECT_TRUE(out->IsOutput());
    EXPECT_TRUE(in->IsFixed());
    EXPECT_EQ(in->GetColor(), 0u);

    PolygonSurface surface;
    in->Draw(surface);
    EXPECT_TRUE(surface.polygons.empty());
    EXPECT_FALSE(in->IsConnectable());
    in->SetVisible(true);
    EXPECT_TRUE(in->IsConnectable());
    in->Draw(surface);
    ASSERT_EQ(surface.polygons.size(), 1u);
    // Zoom 1 without a view; bevel 2.5 rounds to 3; a black outline filled white.
    EXPECT_EQ(surface.polygons[0].points.size(), 6u);
    EXPECT_EQ(surface.polygons[0].points[0].x, 32);
    EXPECT_EQ(surface.polygons[0].points[1].x, 39 - 3);
    EXPECT_EQ(surface.polygons[0].pen, RGB(0, 0, 0));
    EXPECT_EQ(surface.polygons[0].fill, RGB(255, 255, 255));
}

}  // namespace sync_pins_test
