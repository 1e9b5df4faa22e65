#include "hosts/editor/views/unplaced_layout.h"

#include "common/drawing/graph_layout.h"

namespace qev::editor {

namespace {

tqc::draw::PointD Point(CTQPointReal p) { return {p.x, p.y}; }
CTQPointReal Point(tqc::draw::PointD p) { return {p.x, p.y}; }
tqc::draw::RectD Rect(const CTQRectReal& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

}  // namespace

bool SegmentCrosses(CTQPointReal a, CTQPointReal b, const CTQRectReal& rect)
{
    return tqc::draw::SegmentCrosses(Point(a), Point(b), Rect(rect));
}

UnplacedLayout LayOutUnplaced(const UnplacedLayoutInput& in)
{
    tqc::draw::GraphLayoutInput graph;
    for (const CTQSizeReal& size : in.sizes)
        graph.sizes.push_back({size.cx, size.cy});
    for (const CTQRectReal& body : in.bodies)
        graph.bodies.push_back(Rect(body));
    for (const UnplacedLink& link : in.links)
        graph.links.push_back(
            {link.from, link.to, Point(link.fromOffset), Point(link.toOffset), link.fromSide, link.toSide});
    for (const CTQRectReal& taken : in.taken)
        graph.taken.push_back(Rect(taken));
    graph.grid = Point(in.grid);
    graph.gap = in.gap;
    graph.columnGap = in.columnGap;
    graph.rowWidth = in.rowWidth;
    graph.levelling = Point(in.levelling);
    const tqc::draw::GraphLayout laid = tqc::draw::LayOutGraph(graph);
    UnplacedLayout out;
    for (const tqc::draw::PointD& place : laid.places)
        out.places.push_back(Point(place));
    for (const auto& bends : laid.bends) {
        out.bends.emplace_back();
        for (const tqc::draw::PointD& bend : bends)
            out.bends.back().push_back(Point(bend));
    }
    return out;
}

}  // namespace qev::editor
