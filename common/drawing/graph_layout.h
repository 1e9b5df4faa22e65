#pragma once
// Places the nodes of a directed graph (the blocks of a patch and their links)
// so that the links read from left to right and none runs under a node.
//
// - Columns: a link that closes a loop (found by a depth-first walk from the
//   nodes nothing feeds, in the order given) is a feedback link; without them
//   the graph has no loop, and a node stands in the column of the longest
//   chain of links that reaches it from a node nothing feeds.
// - Rows: within a column the nodes stand one below the other, ordered by the
//   mean place of their neighbours in the next columns (barycentres, swept
//   left to right and back, the order with the fewest crossings kept); a link
//   across several columns holds a lane in each column it passes. Each node
//   then moves towards the height of the links it meets, its order and the
//   gaps kept.
// - Links: a link leaves its node level with its pin into the gap right of
//   the column, crosses the gaps between columns, passes the columns it spans
//   on its lanes and comes level into its target; where a straight line
//   between two of these points runs clear of every node the points between
//   are left out. A feedback link goes round: down a lane right of its source
//   column, back along a lane below every node, up a lane left of its target
//   column. A link from a node to itself goes round its node, below it.
// - The nodes without a link follow in rows below, in the order given, as
//   wide as the row width allows. All of it stands a gap from the origin, or
//   below the rectangles taken already, on the grid where there is one.
// So every node lies within a canvas at most about twice as wide and as high
// as the nodes' own widths and heights summed (with their gaps and the lanes
// of the links), no node overlaps another, and no link passes through a node.
#include <cstddef>
#include <vector>

#include "common/drawing/geometry.h"

namespace tqc::draw {

struct GraphLink {
  std::size_t from = 0;  // the nodes, by index
  std::size_t to = 0;
  // Where the link leaves and reaches them, from their top-left corners.
  PointD fromOffset{};
  PointD toOffset{};
};

struct GraphLayoutInput {
  std::vector<SizeD> sizes;      // of each node, in the order given
  // The part of each node no link may pass through, from its top-left corner
  // (its body within the room it takes); the whole node where not given.
  std::vector<RectD> bodies;
  std::vector<GraphLink> links;  // a link naming a node that is not there is left out
  std::vector<RectD> taken;      // rectangles placed already
  PointD grid{0, 0};             // the grid's steps, 0 without a grid
  double gap = 20;               // the least room between two nodes
  double columnGap = 20;         // the least room between two columns
  double rowWidth = 800;         // of the rows of nodes without links
  // Where the drawing levels a link's first and last bend with its end (a
  // bend within these steps of the end's height, for an end on a node's left
  // or right edge, or of its x, for one on the top or bottom): the routes
  // hold clear of the nodes drawn so. 0 where the drawing does not.
  PointD levelling{0, 0};
};

struct GraphLayout {
  std::vector<PointD> places;               // the top-left corner of each node
  std::vector<std::vector<PointD>> bends;   // of each link: the points it passes between its ends
  std::vector<bool> backward;               // each link: a feedback link or a link to its own node
};

// The room between two links that run side by side on their lanes.
inline constexpr double kGraphLaneStep = 8;

GraphLayout LayOutGraph(const GraphLayoutInput& in);

// Whether the segment from a to b passes through the inside of the rectangle
// (a segment along an edge, or ending on one, does not; nor one inside by no
// more than a millionth of a unit, the rounding of the sums that placed them).
bool SegmentCrosses(PointD a, PointD b, const RectD& rect);

}  // namespace tqc::draw
