#pragma once
// Where the objects read without a stored position go (a patch written by
// hand, a pasted text): in columns by their links, so that a link runs
// between columns and never under an object.
//
// An object that no link among them feeds stands in the first column, every
// other one a column past the furthest of those that feed it, and one that
// feeds none in the last (links go from left to right; a loop stops growing
// after as many rounds as there are objects). A column stands a gap right of
// the widest object of the one before; its objects stand one below the other
// in the order read. An object that a link passes under (one spanning
// columns, or leaving a narrower object of a wide column) moves down below
// the link, with those below it in its column. The objects without a link
// follow in rows below, in the order read, as wide as the row width allows.
// Everything is on the grid, clear of the objects placed already.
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
};

struct UnplacedLayoutInput {
    std::vector<CTQSizeReal> sizes;  // of each object, in the order read
    std::vector<UnplacedLink> links;
    std::vector<CTQRectReal> taken;  // the objects placed already
    CTQPointReal grid{0, 0};         // the grid's steps, 0 without a grid
    double gap = 20;                 // the least room between two objects
    double columnGap = 20;           // between two columns, room for the links
    double rowWidth = 800;           // of the rows of objects without links
};

// The top-left corner of each object.
std::vector<CTQPointReal> LayOutUnplaced(const UnplacedLayoutInput& in);

// Whether the segment from a to b passes through the rectangle.
bool SegmentCrosses(CTQPointReal a, CTQPointReal b, const CTQRectReal& rect);

}  // namespace qev::editor
