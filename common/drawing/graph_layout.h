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
// - Links: a link leaves its node in the direction its pin faces and turns
//   into the gap right of the column (level with a pin on the right side;
//   above or below a pin on the top or the bottom edge; round the top or the
//   bottom of its node from a pin on the left side), crosses the gaps between
//   columns, passes the columns it spans on its lanes and comes into its
//   target the same way from the gap left of it; where a straight line
//   between two of these points runs clear of every node the points between
//   are left out, the first and the last line still going out of and into
//   their pins' sides. A feedback link goes round: down a lane right of its source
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

// The side of its node a pin stands on, which a link leaves or enters it
// across; kGraphSideUnknown: found from where the pin is (on or beyond an edge
// of the node's body), a pin within it taken as one on the side that faces
// the link's gap.
enum GraphSide : int { kGraphSideUnknown = 0, kGraphSideLeft = 1, kGraphSideTop = 2, kGraphSideRight = 3, kGraphSideBottom = 4 };

struct GraphLink {
  std::size_t from = 0;  // the nodes, by index
  std::size_t to = 0;
  // Where the link leaves and reaches them, from their top-left corners.
  PointD fromOffset{};
  PointD toOffset{};
  int fromSide = kGraphSideUnknown;
  int toSide = kGraphSideUnknown;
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

// The side of a pin at an offset from its node's corner, the body given
// likewise, as the layout takes it: the side given, else the edge of the body
// the pin stands on or beyond (the top or the bottom where it stands over the
// body's width, else the left or the right), else kGraphSideUnknown.
int GraphPinSide(int given, PointD offset, const RectD& body);
// Whether a line from a pin to the next point moves out of the pin's side
// (any line for kGraphSideUnknown): a link leaves its source so, and enters
// its target so from the point before it.
bool GraphLeavesSide(int side, PointD pin, PointD next);

// Whether the segment from a to b passes through the inside of the rectangle
// (a segment along an edge, or ending on one, does not; nor one inside by no
// more than a millionth of a unit, the rounding of the sums that placed them).
bool SegmentCrosses(PointD a, PointD b, const RectD& rect);

}  // namespace tqc::draw
