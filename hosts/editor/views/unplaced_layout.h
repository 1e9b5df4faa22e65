#pragma once
// Where the objects read without a stored position go (a patch written by
// hand, a pasted text): the graph layout of the drawing layer over the
// canvas's objects and the links between them (graph_layout.h). Linked
// objects stand in columns by the longest chain of links that reaches them,
// a loop broken at its feedback link, which goes round below the objects;
// each link gets the bends that keep it clear of every object. The objects
// without a link follow in rows below, in the order read, as wide as the row
// width allows. Everything is on the grid, clear of the objects placed
// already.
#include <cstddef>
#include <vector>

#include "hosts/controls/model/geometry.h"

namespace qev::editor {

struct UnplacedLink {
    std::size_t from = 0;  // the objects, by index
    std::size_t to = 0;
    // Where the link leaves and reaches them, from their top-left corners.
    CTQPointReal fromOffset{};
    CTQPointReal toOffset{};
    // The sides of the objects the pins stand on, as a link pin's (1 left,
    // 2 top, 3 right, 4 bottom); 0: found from where the pin stands. A link
    // leaves and enters its pins across them.
    int fromSide = 0;
    int toSide = 0;
};

struct UnplacedLayoutInput {
    std::vector<CTQSizeReal> sizes;  // of each object, in the order read
    // The part of each object no link may pass through (a block's body), from
    // its top-left corner; the whole object where not given.
    std::vector<CTQRectReal> bodies;
    std::vector<UnplacedLink> links;
    std::vector<CTQRectReal> taken;  // the objects placed already
    CTQPointReal grid{0, 0};         // the grid's steps, 0 without a grid
    double gap = 20;                 // the least room between two objects
    double columnGap = 20;           // between two columns, room for the links
    double rowWidth = 800;           // of the rows of objects without links
    // The steps within which the canvas levels a link's end bends with its
    // pins (the grid's, where it snaps to it), 0 where it does not.
    CTQPointReal levelling{0, 0};
};

struct UnplacedLayout {
    std::vector<CTQPointReal> places;               // the top-left corner of each object
    std::vector<std::vector<CTQPointReal>> bends;   // of each link, between its ends
};

UnplacedLayout LayOutUnplaced(const UnplacedLayoutInput& in);

// Whether the segment from a to b passes through the inside of the rectangle.
bool SegmentCrosses(CTQPointReal a, CTQPointReal b, const CTQRectReal& rect);

}  // namespace qev::editor
