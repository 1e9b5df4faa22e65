#include "common/drawing/graph_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>

namespace tqc::draw {
namespace {

RectD RectOf(const GraphLayoutInput& in, const GraphLayout& out, std::size_t i)
{
  return {out.places[i].x, out.places[i].y, in.sizes[i].width, in.sizes[i].height};
}

// The part of a node no link may pass through: its body where one is given.
RectD BodyOf(const GraphLayoutInput& in, const GraphLayout& out, std::size_t i)
{
  if (i >= in.bodies.size())
    return RectOf(in, out, i);
  const RectD& body = in.bodies[i];
  return {out.places[i].x + body.x, out.places[i].y + body.y, body.width, body.height};
}

// A link from the right edge of one node to the left edge of another, at
// the heights given as parts of each node's height (pins in a row).
GraphLink Link(const GraphLayoutInput& in, std::size_t from, std::size_t to, double fromPart = 0.5, double toPart = 0.5)
{
  return {from, to, {in.sizes[from].width, in.sizes[from].height * fromPart}, {0, in.sizes[to].height * toPart}};
}

// The sides of a block's outputs and inputs in each of its four orientations:
// its flow left to right, top to bottom, right to left and bottom to top.
constexpr int kOutputSide[4] = {kGraphSideRight, kGraphSideBottom, kGraphSideLeft, kGraphSideTop};
constexpr int kInputSide[4] = {kGraphSideLeft, kGraphSideTop, kGraphSideRight, kGraphSideBottom};

// A pin on a side of a node's body (the whole node where none is given), at a
// part of that side's length, from the node's corner.
PointD PinOn(const GraphLayoutInput& in, std::size_t node, int side, double part)
{
  const RectD b = node < in.bodies.size() ? in.bodies[node] : RectD{0, 0, in.sizes[node].width, in.sizes[node].height};
  switch (side) {
  case kGraphSideLeft: return {b.x, b.y + b.height * part};
  case kGraphSideTop: return {b.x + b.width * part, b.y};
  case kGraphSideRight: return {b.right(), b.y + b.height * part};
  default: return {b.x + b.width * part, b.bottom()};
  }
}

// A link from an output of one block to an input of another in the
// orientations given (1 to 4), the sides named with it or left to be found
// from where the pins stand.
GraphLink Oriented(const GraphLayoutInput& in, std::size_t from, int fromOrientation, std::size_t to, int toOrientation,
                   double fromPart, double toPart, bool named)
{
  const int out = kOutputSide[fromOrientation - 1], into = kInputSide[toOrientation - 1];
  GraphLink link{from, to, PinOn(in, from, out, fromPart), PinOn(in, to, into, toPart)};
  if (named) {
    link.fromSide = out;
    link.toSide = into;
  }
  return link;
}

// The points a link is drawn through: its two ends and its bends.
std::vector<PointD> PointsOf(const GraphLayoutInput& in, const GraphLayout& out, std::size_t link)
{
  const GraphLink& l = in.links[link];
  std::vector<PointD> points{{out.places[l.from].x + l.fromOffset.x, out.places[l.from].y + l.fromOffset.y}};
  points.insert(points.end(), out.bends[link].begin(), out.bends[link].end());
  points.push_back({out.places[l.to].x + l.toOffset.x, out.places[l.to].y + l.toOffset.y});
  return points;
}

// The side a pin stands on: the one the link names, else the edge of the
// node's body it stands on or beyond (top or bottom over the body's width).
int SideOf(const GraphLayoutInput& in, std::size_t node, PointD offset, int given)
{
  if (given != kGraphSideUnknown)
    return given;
  const RectD body = node < in.bodies.size() ? in.bodies[node] : RectD{0, 0, in.sizes[node].width, in.sizes[node].height};
  const bool across = offset.x > body.x && offset.x < body.right();
  if (across && offset.y <= body.y)
    return kGraphSideTop;
  if (across && offset.y >= body.bottom())
    return kGraphSideBottom;
  return offset.x <= body.x ? kGraphSideLeft : offset.x >= body.right() ? kGraphSideRight : kGraphSideUnknown;
}

// Whether the line from a pin to the next point of its link moves out of the
// pin's side.
bool OutOf(int side, PointD pin, PointD next)
{
  const PointD normal = side == kGraphSideLeft ? PointD{-1, 0} : side == kGraphSideRight ? PointD{1, 0}
                        : side == kGraphSideTop ? PointD{0, -1} : side == kGraphSideBottom ? PointD{0, 1} : PointD{0, 0};
  return (normal.x == 0 && normal.y == 0) || (next.x - pin.x) * normal.x + (next.y - pin.y) * normal.y > 0;
}

struct Extent {
  double width = 0;
  double height = 0;
};

// What every layout holds, counted: the nodes and the links within a canvas
// at most twice as wide as the nodes' widths with their column gaps summed
// and as high as their heights with their gaps (the links' lanes added to
// both); no node over another or over a rectangle taken already; no link
// through a node, its own two included; every link out of its source's pin
// and into its target's across the side the pin stands on; every link that is not drawn back
// from a column left of its target's; on the grid and a gap from the origin.
// The extent is returned.
Extent ExpectLaidOut(const GraphLayoutInput& in, const GraphLayout& out)
{
  EXPECT_EQ(out.places.size(), in.sizes.size());
  EXPECT_EQ(out.bends.size(), in.links.size());
  Extent extent;
  double sumW = 0, sumH = 0;
  for (std::size_t i = 0; i < in.sizes.size(); ++i) {
    const RectD r = RectOf(in, out, i);
    extent.width = std::max(extent.width, r.right());
    extent.height = std::max(extent.height, r.bottom());
    sumW += in.sizes[i].width + std::max(in.columnGap, in.gap);
    sumH += in.sizes[i].height + in.gap;
  }
  for (const auto& bends : out.bends)
    for (const PointD& p : bends) {
      extent.width = std::max(extent.width, p.x);
      extent.height = std::max(extent.height, p.y);
    }
  const double lanes = static_cast<double>(in.links.size()) * kGraphLaneStep;
  // With the grid, each node may take a step more; below the rectangles taken.
  const double steps = static_cast<double>(in.sizes.size()) * std::max(in.grid.x, in.grid.y);
  double takenBottom = 0;
  for (const RectD& t : in.taken)
    takenBottom = std::max(takenBottom, t.bottom());
  EXPECT_LE(extent.width, 2 * (sumW + lanes + steps) + 2 * in.gap);
  EXPECT_LE(extent.height, takenBottom + 2 * (sumH + lanes + steps) + 2 * in.gap);

  std::size_t overlapping = 0, under = 0, backwards = 0, offGrid = 0, unlevelled = 0, misdirected = 0;
  for (std::size_t i = 0; i < in.sizes.size(); ++i) {
    const RectD a = RectOf(in, out, i);
    if (in.grid.x > 0 && std::fmod(a.x, in.grid.x) != 0)
      ++offGrid;
    if (in.grid.y > 0 && std::fmod(a.y, in.grid.y) != 0)
      ++offGrid;
    EXPECT_GE(a.x, in.gap);
    EXPECT_GE(a.y, in.gap);
    for (std::size_t j = i + 1; j < in.sizes.size(); ++j) {
      const RectD b = RectOf(in, out, j);
      if (a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom()) {
        if (++overlapping < 5)
          ADD_FAILURE() << i << " over " << j;
      }
    }
    for (const RectD& t : in.taken)
      if (a.x < t.right() && t.x < a.right() && a.y < t.bottom() && t.y < a.bottom())
        ++overlapping;
  }
  for (std::size_t k = 0; k < in.links.size(); ++k) {
    const GraphLink& l = in.links[k];
    const std::vector<PointD> points = PointsOf(in, out, k);
    for (std::size_t s = 0; s + 1 < points.size(); ++s)
      for (std::size_t i = 0; i < in.sizes.size(); ++i)
        if (SegmentCrosses(points[s], points[s + 1], BodyOf(in, out, i))) {
          if (++under < 5)
            ADD_FAILURE() << "the link " << l.from << " -> " << l.to << " passes under " << i << " (segment " << s << " of " << points.size() << ": " << points[s].x << "," << points[s].y << " " << points[s + 1].x << "," << points[s + 1].y << " offsets " << l.fromOffset.x << "," << l.fromOffset.y << " " << l.toOffset.x << "," << l.toOffset.y << " body " << BodyOf(in, out, i).x << "," << BodyOf(in, out, i).y << " " << BodyOf(in, out, i).width << "x" << BodyOf(in, out, i).height
                          << ")";
        }
    for (const RectD& t : in.taken)
      for (std::size_t s = 0; s + 1 < points.size(); ++s)
        under += SegmentCrosses(points[s], points[s + 1], t) ? 1 : 0;
    const int fromSide = SideOf(in, l.from, l.fromOffset, l.fromSide), toSide = SideOf(in, l.to, l.toOffset, l.toSide);
    if (!OutOf(fromSide, points[0], points[1]) || !OutOf(toSide, points.back(), points[points.size() - 2])) {
      if (++misdirected < 5)
        ADD_FAILURE() << "the link " << l.from << " -> " << l.to << " leaves side " << fromSide << " towards "
                      << points[1].x - points[0].x << "," << points[1].y - points[0].y << " and enters side " << toSide
                      << " from " << points[points.size() - 2].x - points.back().x << ","
                      << points[points.size() - 2].y - points.back().y;
    }
    if (!out.backward[k] && !(RectOf(in, out, l.from).right() < RectOf(in, out, l.to).x))
      ++backwards;
    // A drawing that levels the first bend with the link's source, then the
    // last with its target (the same one where there is one), draws them
    // where they are.
    if (points.size() > 2 && (in.levelling.x > 0 || in.levelling.y > 0)) {
      std::vector<PointD> drawn = points;
      const auto level = [&](PointD end, int side, PointD& bend) {
        const bool sideways = side == kGraphSideLeft || side == kGraphSideRight;
        if (sideways && in.levelling.y > 0 && std::fabs(bend.y - end.y) <= in.levelling.y)
          bend.y = end.y;
        else if (!sideways && in.levelling.x > 0 && std::fabs(bend.x - end.x) <= in.levelling.x)
          bend.x = end.x;
      };
      level(drawn.front(), fromSide, drawn[1]);
      level(drawn.back(), toSide, drawn[drawn.size() - 2]);
      for (std::size_t p = 1; p + 1 < drawn.size(); ++p)
        if (std::fabs(drawn[p].x - points[p].x) > 1e-6 || std::fabs(drawn[p].y - points[p].y) > 1e-6)
          ++unlevelled;
    }
  }
  EXPECT_EQ(overlapping, 0u);
  EXPECT_EQ(under, 0u);
  EXPECT_EQ(backwards, 0u);
  EXPECT_EQ(offGrid, 0u);
  EXPECT_EQ(unlevelled, 0u);
  EXPECT_EQ(misdirected, 0u);
  return extent;
}

std::size_t CountBackward(const GraphLayout& out) { return static_cast<std::size_t>(std::count(out.backward.begin(), out.backward.end(), true)); }

// Segments and rectangles of every kind against points taken along the
// segment: it crosses where one of them lies inside. The ends and the
// rectangles' edges stand on a grid of whole units and the points on
// quarters, so that none lies on an edge; a segment along an edge or ending
// on one does not cross.
TEST(GraphLayout, ASegmentCrossesTheInsideOfARectangleOnly)
{
  std::mt19937 random(7);
  const auto unit = [&] { return static_cast<double>(random() % 40); };
  std::size_t crossing = 0;
  for (int round = 0; round < 20000; ++round) {
    const double x = unit(), y = unit();
    const RectD rect{x, y, 1 + unit() / 2, 1 + unit() / 2};
    const PointD a{unit(), unit()}, b{unit(), unit()};
    bool inside = false;
    const int samples = 4 * 80;
    for (int k = 1; k < samples && !inside; k += 2) {
      const double t = static_cast<double>(k) / samples;
      const double px = a.x + t * (b.x - a.x), py = a.y + t * (b.y - a.y);
      inside = px > rect.x && px < rect.right() && py > rect.y && py < rect.bottom();
    }
    // Sampling misses a crossing of a corner by less than a sample's step.
    if (inside) {
      EXPECT_TRUE(SegmentCrosses(a, b, rect)) << a.x << "," << a.y << " " << b.x << "," << b.y;
      ++crossing;
    }
  }
  EXPECT_GT(crossing, 2000u);
  const RectD box{10, 10, 10, 10};
  EXPECT_FALSE(SegmentCrosses({0, 10}, {30, 10}, box));  // along the top edge
  EXPECT_FALSE(SegmentCrosses({20, 0}, {20, 30}, box));  // along the right edge
  EXPECT_FALSE(SegmentCrosses({0, 12}, {10, 12}, box));  // ending on the left edge
  EXPECT_FALSE(SegmentCrosses({10, 10}, {10, 10}, box));  // a point at a corner
  EXPECT_TRUE(SegmentCrosses({12, 12}, {12, 12.5}, box)); // wholly inside
}

// A source linked to n targets (a generator feeding delays): every size from
// 1 to 20 and some up to 1000. The targets stand in one column below each
// other, the source level with their middle, all of it within the height of
// the targets stacked; the fan of 4 fits one screen.
TEST(GraphLayout, AFanOfOneToAThousandStandsInTwoColumnsNoHigherThanItsTargetsStacked)
{
  std::vector<std::size_t> fans;
  for (std::size_t n = 1; n <= 20; ++n)
    fans.push_back(n);
  for (std::size_t n : {50, 100, 200, 500, 1000})
    fans.push_back(n);
  for (std::size_t n : fans) {
    SCOPED_TRACE("fan of " + std::to_string(n));
    GraphLayoutInput in;
    in.grid = {10, 10};
    in.sizes.push_back({150, 20});
    for (std::size_t i = 0; i < n; ++i)
      in.sizes.push_back({48, 48});
    for (std::size_t i = 1; i <= n; ++i)
      in.links.push_back(Link(in, 0, i));
    const GraphLayout out = LayOutGraph(in);
    const Extent extent = ExpectLaidOut(in, out);
    EXPECT_EQ(CountBackward(out), 0u);
    // A delay and its gap, a whole number of grid steps.
    const double pitch = std::ceil((48 + in.gap) / in.grid.y) * in.grid.y;
    const double stacked = static_cast<double>(n) * pitch + 2 * in.gap;
    EXPECT_LE(extent.height, stacked);
    EXPECT_LE(extent.width, 150 + 48 + 3 * in.gap + in.columnGap + 2 * in.grid.x);
    for (std::size_t i = 2; i <= n; ++i)
      EXPECT_EQ(out.places[i].x, out.places[1].x);
    // The source level with the middle of its targets.
    const double middle = (out.places[1].y + out.places[n].y + 48) / 2;
    EXPECT_NEAR(out.places[0].y + 10, middle, 48 / 2.0 + in.grid.y);
    if (n == 4) {
      EXPECT_LE(extent.width, 1280);
      EXPECT_LE(extent.height, 720);
    }
  }
}

// A fan the other way: n sources into one sink; and two fans in a row.
TEST(GraphLayout, FansInAndFansInARowStayWithinTheirStackedHeight)
{
  for (std::size_t n : {2, 3, 4, 7, 30, 300}) {
    SCOPED_TRACE(n);
    GraphLayoutInput in;
    in.sizes.assign(n + 1, {60, 40});
    for (std::size_t i = 1; i <= n; ++i)
      in.links.push_back(Link(in, i, 0));
    const Extent extent = ExpectLaidOut(in, LayOutGraph(in));
    EXPECT_LE(extent.height, static_cast<double>(n) * (40 + in.gap) + 2 * in.gap);

    GraphLayoutInput twice;
    twice.sizes.assign(2 * n + 2, {60, 40});
    for (std::size_t i = 1; i <= n; ++i) {
      twice.links.push_back(Link(twice, 0, i));
      twice.links.push_back(Link(twice, i, n + 1));
      twice.links.push_back(Link(twice, n + 1, n + 1 + i));
    }
    const Extent two = ExpectLaidOut(twice, LayOutGraph(twice));
    EXPECT_LE(two.height, static_cast<double>(n) * (40 + twice.gap) + 2 * twice.gap);
  }
}

// Chains from 1 to 2000 long, some with links across several of their
// columns; each node a column of its own.
TEST(GraphLayout, AChainStandsInARowWithItsLinksAcrossRoutedRoundTheNodesBetween)
{
  for (std::size_t n : {1, 2, 5, 40, 300, 2000}) {
    SCOPED_TRACE("chain of " + std::to_string(n));
    for (bool across : {false, true}) {
      GraphLayoutInput in;
      in.grid = {8, 8};
      for (std::size_t i = 0; i < n; ++i)
        in.sizes.push_back({48.0 + static_cast<double>(i % 3) * 20, 40.0 + static_cast<double>(i % 4) * 10});
      for (std::size_t i = 0; i + 1 < n; ++i)
        in.links.push_back(Link(in, i, i + 1));
      if (across)
        for (std::size_t i = 0; i + 5 < n && i < 200; i += 3)
          in.links.push_back(Link(in, i, i + 5, 0.25, 0.75));
      const auto start = std::chrono::steady_clock::now();
      const GraphLayout out = LayOutGraph(in);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const Extent extent = ExpectLaidOut(in, out);
      EXPECT_EQ(CountBackward(out), 0u);
      for (std::size_t i = 0; i + 1 < n; ++i)
        EXPECT_LT(out.places[i].x, out.places[i + 1].x);
      if (!across) {
        EXPECT_LE(extent.height, 80 + 2 * in.gap);
      }
      EXPECT_LT(seconds, 2.0);
    }
  }
}

// Diamonds: one source splitting into k branches of length m that join again,
// the branches apart and the join level with them.
TEST(GraphLayout, DiamondsOpenAndCloseWithoutACrossing)
{
  for (std::size_t k : {2, 3, 5, 12})
    for (std::size_t m : {1, 2, 4}) {
      SCOPED_TRACE(std::to_string(k) + " branches of " + std::to_string(m));
      GraphLayoutInput in;
      in.sizes.assign(2 + k * m, {50, 40});
      const std::size_t sink = 1 + k * m;
      for (std::size_t b = 0; b < k; ++b) {
        const std::size_t first = 1 + b * m;
        in.links.push_back(Link(in, 0, first));
        for (std::size_t s = 0; s + 1 < m; ++s)
          in.links.push_back(Link(in, first + s, first + s + 1));
        in.links.push_back(Link(in, first + m - 1, sink, 0.5, (static_cast<double>(b) + 0.5) / static_cast<double>(k)));
      }
      // A link straight across, from the source to the join.
      in.links.push_back(Link(in, 0, sink));
      const GraphLayout out = LayOutGraph(in);
      ExpectLaidOut(in, out);
      EXPECT_EQ(CountBackward(out), 0u);
      EXPECT_EQ(out.places[sink].x > out.places[sink - 1].x, true);
    }
}

// Loops: a feedback link (generator -> sum -> delay -> scalar -> sum's second
// input) is the one drawn back, round the blocks: below all of them, from a
// lane right of its source to one left of its target. Loops of every length,
// loops within loops, two nodes linked both ways, and self-links.
TEST(GraphLayout, ALoopIsBrokenAtItsFeedbackLinkWhichGoesRoundBelowTheBlocks)
{
  {
    GraphLayoutInput in;
    in.grid = {10, 10};
    in.sizes = {{150, 20}, {48, 48}, {48, 48}, {64, 40}};  // generator, sum, delay, scalar
    in.links = {Link(in, 0, 1, 0.5, 0.3), Link(in, 1, 2), Link(in, 2, 3), Link(in, 3, 1, 0.5, 0.7)};
    const GraphLayout out = LayOutGraph(in);
    ExpectLaidOut(in, out);
    EXPECT_EQ(out.backward, (std::vector<bool>{false, false, false, true}));
    // Sum left of the delay, the delay left of the scalar.
    EXPECT_LT(out.places[1].x, out.places[2].x);
    EXPECT_LT(out.places[2].x, out.places[3].x);
    // The feedback link: right out of the scalar, below every block, left of the sum, into it.
    const std::vector<PointD>& bends = out.bends[3];
    ASSERT_EQ(bends.size(), 4u);
    double bottom = 0;
    for (std::size_t i = 0; i < in.sizes.size(); ++i)
      bottom = std::max(bottom, RectOf(in, out, i).bottom());
    EXPECT_GT(bends[1].y, bottom);
    EXPECT_GT(bends[2].y, bottom);
    EXPECT_GT(bends[0].x, RectOf(in, out, 3).right());
    EXPECT_LT(bends[3].x, RectOf(in, out, 1).x);
  }
  for (std::size_t n : {2, 3, 6, 50, 400}) {
    SCOPED_TRACE("loop of " + std::to_string(n));
    GraphLayoutInput in;
    in.sizes.assign(n, {50, 40});
    for (std::size_t i = 0; i < n; ++i)
      in.links.push_back(Link(in, i, (i + 1) % n, 0.3, 0.6));
    // Both ways between the first two, and a loop inside the loop.
    in.links.push_back(Link(in, 1, 0, 0.7, 0.3));
    if (n > 4)
      in.links.push_back(Link(in, n - 2, 2, 0.7, 0.3));
    const GraphLayout out = LayOutGraph(in);
    ExpectLaidOut(in, out);
    EXPECT_GE(CountBackward(out), 1u);
  }
  // Links to their own node, one or three of them, alone or in a chain.
  for (std::size_t selfs : {1, 3}) {
    GraphLayoutInput in;
    in.sizes = {{48, 48}, {60, 40}, {48, 48}};
    in.links = {Link(in, 0, 1), Link(in, 1, 2)};
    for (std::size_t k = 0; k < selfs; ++k) {
      in.links.push_back(Link(in, 1, 1, 0.2, 0.8));
      in.links.push_back(Link(in, 2, 2));
    }
    const GraphLayout out = LayOutGraph(in);
    ExpectLaidOut(in, out);
    EXPECT_EQ(CountBackward(out), 2 * selfs);
    // The loop goes round below its node.
    EXPECT_GT(out.bends[2][1].y, RectOf(in, out, 1).bottom());
  }
}

// Blocks in every orientation: each pair of orientations in a chain of three
// with a link across, a link to its own block and one back from the last,
// the pins' sides named or found from where they stand, on a grid that
// levels the links' ends or without one. Every link leaves its source's pin
// and enters its target's across their sides, none under a block; a link
// from a side that faces away from its target's column goes round its block.
TEST(GraphLayout, LinksLeaveAndEnterPinsOnEverySideInTheirDirection)
{
  for (int a = 1; a <= 4; ++a)
    for (int b = 1; b <= 4; ++b)
      for (bool named : {false, true})
        for (bool grid : {false, true}) {
          SCOPED_TRACE("orientations " + std::to_string(a) + ", " + std::to_string(b) + (named ? ", named" : "") +
                       (grid ? ", on a grid" : ""));
          GraphLayoutInput in;
          if (grid)
            in.grid = in.levelling = {10, 10};
          in.sizes = {{60, 40}, {48, 64}, {80, 30}};
          for (std::size_t k = 0; k < 3; ++k)
            in.bodies.push_back({5, 5, in.sizes[k].width - 10, in.sizes[k].height - 10});
          in.links = {Oriented(in, 0, a, 1, b, 0.5, 0.3, named), Oriented(in, 1, b, 2, a, 0.6, 0.5, named),
                      Oriented(in, 0, a, 2, a, 0.2, 0.8, named), Oriented(in, 1, b, 1, b, 0.8, 0.7, named),
                      Oriented(in, 2, a, 0, a, 0.4, 0.6, named)};
          const GraphLayout out = LayOutGraph(in);
          ExpectLaidOut(in, out);
          EXPECT_EQ(out.backward, (std::vector<bool>{false, false, false, true, true}));
          EXPECT_LT(out.places[0].x, out.places[1].x);
          EXPECT_LT(out.places[1].x, out.places[2].x);
          // Out of a left side towards the next column: round the top or the bottom of the block.
          if (a == 3) {
            const std::vector<PointD> points = PointsOf(in, out, 0);
            const RectD source = RectOf(in, out, 0);
            EXPECT_TRUE(std::any_of(points.begin(), points.end(), [&](const PointD& p) {
              return (p.y < source.y || p.y > source.bottom()) && p.x > source.x;
            }));
          }
        }
}

// Random graphs up to 200 nodes, of every density, with loops, self-links,
// several links between one pair, pins along the sides and the top or, for
// blocks turned, on every side, nodes
// without links, a grid or none (with links levelled at their ends or not),
// bodies within a margin (as the editor's objects) and rectangles placed
// already.
TEST(GraphLayout, RandomGraphsUpTo200NodesHoldEveryProperty)
{
  std::mt19937 random(20260704);
  for (int round = 0; round < 120; ++round) {
    const std::size_t n = 1 + random() % 200;
    SCOPED_TRACE("graph " + std::to_string(round) + " of " + std::to_string(n) + " nodes");
    GraphLayoutInput in;
    if (random() % 2 == 0) {
      in.grid = {static_cast<double>(4 + random() % 9), static_cast<double>(4 + random() % 9)};
      if (random() % 2 == 0)
        in.levelling = in.grid;
    }
    if (random() % 4 == 0)
      in.taken.push_back({0, 0, static_cast<double>(100 + random() % 500), static_cast<double>(100 + random() % 300)});
    for (std::size_t i = 0; i < n; ++i)
      in.sizes.push_back({static_cast<double>(30 + random() % 200), static_cast<double>(20 + random() % 120)});
    // As the editor's objects: a body within a margin of 4, the outputs standing out 5 at the right.
    const bool bodies = random() % 3 == 0;
    if (bodies)
      for (const SizeD& size : in.sizes)
        in.bodies.push_back({4, 4, size.width - 9, size.height - 8});
    // Blocks turned: their pins on every side.
    const bool oriented = random() % 3 == 0;
    std::vector<int> orientations;
    for (std::size_t i = 0; i < n; ++i)
      orientations.push_back(1 + static_cast<int>(random() % 4));
    const double density = 0.2 + static_cast<double>(random() % 300) / 100.0;  // links per node
    const auto links = static_cast<std::size_t>(density * static_cast<double>(n));
    const bool acyclic = random() % 3 == 0;
    for (std::size_t k = 0; k < links; ++k) {
      std::size_t a = random() % n, b = random() % n;
      if (acyclic && a >= b) {
        if (a == b)
          continue;
        std::swap(a, b);
      }
      const double fromPart = static_cast<double>(random() % 101) / 100.0;
      const double toPart = static_cast<double>(random() % 101) / 100.0;
      GraphLink link = Link(in, a, b, fromPart, toPart);
      if (oriented) {
        link = Oriented(in, a, orientations[a], b, orientations[b], fromPart, toPart, random() % 2 == 0);
      } else if (bodies) {
        const RectD& from = in.bodies[a];
        const RectD& to = in.bodies[b];
        link.fromOffset = {in.sizes[a].width, from.y + from.height * fromPart};
        link.toOffset = {to.x, to.y + to.height * toPart};
        if (random() % 8 == 0)  // a parameter pin on the top
          link.toOffset = {to.x + 5 + (to.width - 10) * toPart, to.y};
      } else if (random() % 8 == 0) {  // a parameter pin on the top
        link.toOffset = {in.sizes[b].width * toPart, 0};
      }
      in.links.push_back(link);
    }
    const GraphLayout out = LayOutGraph(in);
    ExpectLaidOut(in, out);
    if (acyclic) {
      EXPECT_EQ(CountBackward(out), 0u);
    }
  }
}

TEST(GraphLayout, NoNodesAndLinksToNodesThatAreNotThere)
{
  EXPECT_TRUE(LayOutGraph({}).places.empty());
  GraphLayoutInput in;
  in.sizes = {{40, 40}, {40, 40}};
  in.links = {Link(in, 0, 1), {0, 7, {}, {}}, {9, 1, {}, {}}};
  const GraphLayout out = LayOutGraph(in);
  ASSERT_EQ(out.bends.size(), 3u);
  EXPECT_TRUE(out.bends[1].empty());
  EXPECT_LT(out.places[0].x + 40, out.places[1].x);
}

}  // namespace
}  // namespace tqc::draw
