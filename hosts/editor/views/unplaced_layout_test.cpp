#include "hosts/editor/views/unplaced_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qev::editor {
namespace unplaced_layout_test {

CTQRectReal RectOf(const std::vector<CTQPointReal>& places, const UnplacedLayoutInput& in, std::size_t i)
{
    return {places[i].x, places[i].y, places[i].x + in.sizes[i].cx, places[i].y + in.sizes[i].cy};
}

// A link leaves an object at its right edge's middle and reaches one at its left edge's middle.
UnplacedLink Link(const UnplacedLayoutInput& in, std::size_t from, std::size_t to)
{
    return {from, to, {in.sizes[from].cx, in.sizes[from].cy / 2}, {0, in.sizes[to].cy / 2}};
}

// What every layout holds: on the grid, a gap from the corner, no object over
// another or over one placed already, no link (through its bends) under an
// object, its own two included, and each from left to right.
void ExpectLaidOut(const UnplacedLayoutInput& in, const UnplacedLayout& laid)
{
    const std::vector<CTQPointReal>& places = laid.places;
    ASSERT_EQ(places.size(), in.sizes.size());
    ASSERT_EQ(laid.bends.size(), in.links.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(i);
        if (in.grid.x > 0) {
            EXPECT_DOUBLE_EQ(std::fmod(places[i].x, in.grid.x), 0.0);
        }
        if (in.grid.y > 0) {
            EXPECT_DOUBLE_EQ(std::fmod(places[i].y, in.grid.y), 0.0);
        }
        EXPECT_GE(places[i].x, in.gap);
        EXPECT_GE(places[i].y, in.gap);
        const CTQRectReal a = RectOf(places, in, i);
        for (std::size_t j = i + 1; j < places.size(); ++j) {
            const CTQRectReal b = RectOf(places, in, j);
            EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom) << "over " << j;
        }
        for (const CTQRectReal& t : in.taken)
            EXPECT_FALSE(a.left < t.right && t.left < a.right && a.top < t.bottom && t.top < a.bottom);
    }
    for (std::size_t k = 0; k < in.links.size(); ++k) {
        const UnplacedLink& link = in.links[k];
        if (link.from >= places.size() || link.to >= places.size() || link.from == link.to)
            continue;
        std::vector<CTQPointReal> points{
            {places[link.from].x + link.fromOffset.x, places[link.from].y + link.fromOffset.y}};
        points.insert(points.end(), laid.bends[k].begin(), laid.bends[k].end());
        points.push_back({places[link.to].x + link.toOffset.x, places[link.to].y + link.toOffset.y});
        EXPECT_LT(points.front().x, points.back().x) << link.from << " -> " << link.to << " runs from left to right";
        for (std::size_t s = 0; s + 1 < points.size(); ++s)
            for (std::size_t i = 0; i < places.size(); ++i)
                EXPECT_FALSE(SegmentCrosses(points[s], points[s + 1], RectOf(places, in, i)))
                    << "the link " << link.from << " -> " << link.to << " passes under " << i;
    }
}

TEST(UnplacedLayout, ASegmentCrossesARectangleItPassesThrough)
{
    const CTQRectReal box{10, 10, 20, 20};
    EXPECT_TRUE(SegmentCrosses({0, 15}, {30, 15}, box));
    EXPECT_TRUE(SegmentCrosses({0, 0}, {30, 30}, box));
    EXPECT_TRUE(SegmentCrosses({15, 0}, {15, 12}, box));
    EXPECT_FALSE(SegmentCrosses({0, 25}, {30, 25}, box));
    EXPECT_FALSE(SegmentCrosses({0, 0}, {9, 30}, box));
    EXPECT_FALSE(SegmentCrosses({0, 15}, {10, 15}, box));  // ends at the edge
    EXPECT_FALSE(SegmentCrosses({21, 0}, {40, 30}, box));
}

// Sources left, each link between columns: a chain with a link
// across it, a second source feeding the end, a branch, and objects without
// links in rows below.
TEST(UnplacedLayout, LinkedObjectsStandInColumnsAndNoLinkPassesUnderAnObject)
{
    UnplacedLayoutInput in;
    in.grid = {10, 10};
    in.sizes = {{150, 20}, {48, 48}, {48, 48}, {64, 40}, {48, 48}, {150, 20}, {48, 48}, {48, 48}};
    in.links = {Link(in, 0, 1), Link(in, 1, 2), Link(in, 0, 2), Link(in, 5, 6), Link(in, 6, 2), Link(in, 1, 7)};
    const UnplacedLayout laid = LayOutUnplaced(in);
    ExpectLaidOut(in, laid);
    const std::vector<CTQPointReal>& places = laid.places;
    // The sources in the first column, the sinks in the last.
    EXPECT_EQ(places[0].x, places[5].x);
    EXPECT_EQ(places[2].x, places[7].x);
    EXPECT_LT(places[0].x, places[1].x);
    EXPECT_LT(places[1].x, places[2].x);
    // In a column, the order read where no link crosses another; else the
    // order with the fewest crossings: the sink fed by the chain's second
    // block alone above the one fed by three.
    EXPECT_LT(places[0].y, places[5].y);
    EXPECT_LT(places[7].y, places[2].y);
    // The objects without links below all the linked ones, in the order read.
    double linkedBottom = 0;
    for (std::size_t i : {0, 1, 2, 5, 6, 7})
        linkedBottom = std::max(linkedBottom, RectOf(places, in, i).bottom);
    EXPECT_GT(places[3].y, linkedBottom);
    EXPECT_EQ(places[3].y, places[4].y);
    EXPECT_LT(places[3].x, places[4].x);
}

// A loop, a link within one object and a link to an object placed already
// are no trouble; the new objects stand clear of those placed already.
TEST(UnplacedLayout, LoopsAndObjectsPlacedAlready)
{
    UnplacedLayoutInput in;
    in.grid = {8, 8};
    in.sizes = {{48, 48}, {48, 48}, {48, 48}};
    in.links = {Link(in, 0, 1), Link(in, 1, 2), Link(in, 2, 0), Link(in, 1, 1), {0, 7, {}, {}}};
    in.taken = {{0, 0, 300, 200}};
    const std::vector<CTQPointReal> places = LayOutUnplaced(in).places;
    ASSERT_EQ(places.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_GE(places[i].y, 200 + in.gap);
        EXPECT_DOUBLE_EQ(std::fmod(places[i].y, 8.0), 0.0);
    }
    EXPECT_TRUE(LayOutUnplaced(UnplacedLayoutInput{}).places.empty());
}

// Many objects in one long chain with links across it, and no grid.
TEST(UnplacedLayout, ALongChainWithLinksAcrossIt)
{
    UnplacedLayoutInput in;
    for (int i = 0; i < 40; ++i)
        in.sizes.push_back({48.0 + (i % 3) * 20, 40.0 + (i % 4) * 10});
    for (std::size_t i = 0; i + 1 < in.sizes.size(); ++i)
        in.links.push_back(Link(in, i, i + 1));
    for (std::size_t i = 0; i + 5 < in.sizes.size(); i += 3)
        in.links.push_back(Link(in, i, i + 5));
    ExpectLaidOut(in, LayOutUnplaced(in));
}

}  // namespace unplaced_layout_test
}  // namespace qev::editor
