#include "hosts/editor/views/unplaced_layout.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace qev::editor {

namespace {

constexpr std::size_t kMoveRounds = 64;

double OnGrid(double value, double step) { return step > 0 ? std::ceil(value / step - 1e-9) * step : value; }

CTQRectReal RectAt(CTQPointReal at, CTQSizeReal size) { return {at.x, at.y, at.x + size.cx, at.y + size.cy}; }

bool Overlap(const CTQRectReal& a, const CTQRectReal& b, double gapX, double gapY)
{
    return a.left < b.right + gapX && b.left < a.right + gapX && a.top < b.bottom + gapY && b.top < a.bottom + gapY;
}

// The longest chain of links from an object that nothing feeds; a loop stops
// growing after as many rounds as there are objects.
std::vector<int> Columns(std::size_t count, const std::vector<UnplacedLink>& links)
{
    std::vector<int> columns(count, 0);
    for (std::size_t round = 0; round < count; ++round) {
        bool moved = false;
        for (const UnplacedLink& link : links)
            if (columns[link.to] < columns[link.from] + 1) {
                columns[link.to] = columns[link.from] + 1;
                moved = true;
            }
        if (!moved)
            break;
    }
    return columns;
}

// The highest y of the segment over the x range [left, right] (the segment's
// ends where it does not reach it).
double LowestPointOver(CTQPointReal a, CTQPointReal b, double left, double right)
{
    const auto yAt = [&](double x) {
        if (a.x == b.x)
            return std::max(a.y, b.y);
        const double t = std::clamp((x - a.x) / (b.x - a.x), 0.0, 1.0);
        return a.y + t * (b.y - a.y);
    };
    return std::max(yAt(left), yAt(right));
}

}  // namespace

bool SegmentCrosses(CTQPointReal a, CTQPointReal b, const CTQRectReal& rect)
{
    // The segment a + t (b - a), t in [0, 1], clipped to the rectangle's slabs.
    double low = 0, high = 1;
    const double d[2] = {b.x - a.x, b.y - a.y};
    const double start[2] = {a.x, a.y};
    const double lower[2] = {rect.left, rect.top};
    const double upper[2] = {rect.right, rect.bottom};
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] == 0) {
            if (start[axis] <= lower[axis] || start[axis] >= upper[axis])
                return false;
            continue;
        }
        double t0 = (lower[axis] - start[axis]) / d[axis];
        double t1 = (upper[axis] - start[axis]) / d[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        low = std::max(low, t0);
        high = std::min(high, t1);
        if (low >= high)
            return false;
    }
    return true;
}

std::vector<CTQPointReal> LayOutUnplaced(const UnplacedLayoutInput& in)
{
    const std::size_t count = in.sizes.size();
    std::vector<CTQPointReal> places(count, CTQPointReal{0, 0});
    if (count == 0)
        return places;
    const double stepX = in.grid.x > 0 ? in.grid.x : 0, stepY = in.grid.y > 0 ? in.grid.y : 0;
    const double gapX = OnGrid(in.gap, stepX), gapY = OnGrid(in.gap, stepY);
    const double columnGap = OnGrid(std::max(in.columnGap, in.gap), stepX);

    std::vector<UnplacedLink> links;
    std::vector<bool> linked(count, false), feeds(count, false);
    for (const UnplacedLink& link : in.links)
        if (link.from < count && link.to < count && link.from != link.to) {
            links.push_back(link);
            linked[link.from] = linked[link.to] = true;
            feeds[link.from] = true;
        }
    std::vector<int> columns = Columns(count, links);
    int last = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (linked[i])
            last = std::max(last, columns[i]);
    for (std::size_t i = 0; i < count; ++i)
        if (linked[i] && !feeds[i])
            columns[i] = last;

    // The linked objects in columns, from the origin.
    std::map<int, double> widest;
    for (std::size_t i = 0; i < count; ++i)
        if (linked[i])
            widest[columns[i]] = std::max(widest[columns[i]], in.sizes[i].cx);
    std::map<int, double> lefts;
    double x = 0;
    for (int column = 0; column <= last; ++column) {
        lefts[column] = x;
        const auto width = widest.find(column);
        if (width != widest.end())
            x = OnGrid(x + width->second + columnGap, stepX);
    }
    std::map<int, std::vector<std::size_t>> stacks;  // each column's objects, top down
    for (std::size_t i = 0; i < count; ++i)
        if (linked[i])
            stacks[columns[i]].push_back(i);
    const auto stack = [&](int column, std::size_t from, double top) {
        std::vector<std::size_t>& objects = stacks[column];
        for (std::size_t k = from; k < objects.size(); ++k) {
            places[objects[k]] = {lefts[column], top};
            top = OnGrid(top + in.sizes[objects[k]].cy + gapY, stepY);
        }
    };
    for (auto& [column, objects] : stacks)
        stack(column, 0, 0);

    // An object a link passes under moves below the link, with those below it
    // (a bounded number of rounds: each move is downwards).
    for (std::size_t pass = 0; pass < kMoveRounds; ++pass) {
        bool moved = false;
        for (const UnplacedLink& link : links) {
            const CTQPointReal a{places[link.from].x + link.fromOffset.x, places[link.from].y + link.fromOffset.y};
            const CTQPointReal b{places[link.to].x + link.toOffset.x, places[link.to].y + link.toOffset.y};
            for (auto& [column, objects] : stacks) {
                // Only the columns the link passes.
                if (lefts[column] > std::max(a.x, b.x) || lefts[column] + widest[column] < std::min(a.x, b.x))
                    continue;
                for (std::size_t k = 0; k < objects.size(); ++k) {
                    const std::size_t object = objects[k];
                    if (object == link.from || object == link.to)
                        continue;
                    const CTQRectReal rect = RectAt(places[object], in.sizes[object]);
                    if (!SegmentCrosses(a, b, rect))
                        continue;
                    stack(column, k, OnGrid(LowestPointOver(a, b, rect.left, rect.right) + gapY, stepY));
                    moved = true;
                }
            }
        }
        if (!moved)
            break;
    }

    // The objects without a link in rows below the columns.
    double bottom = 0;
    bool any = false;
    for (std::size_t i = 0; i < count; ++i)
        if (linked[i]) {
            bottom = std::max(bottom, places[i].y + in.sizes[i].cy);
            any = true;
        }
    double rowX = 0, rowY = any ? OnGrid(bottom + gapY, stepY) : 0, rowBottom = rowY;
    for (std::size_t i = 0; i < count; ++i) {
        if (linked[i])
            continue;
        if (rowX > 0 && rowX + in.sizes[i].cx > in.rowWidth) {
            rowX = 0;
            rowY = OnGrid(rowBottom + gapY, stepY);
        }
        places[i] = {rowX, rowY};
        rowX = OnGrid(rowX + in.sizes[i].cx + gapX, stepX);
        rowBottom = std::max(rowBottom, rowY + in.sizes[i].cy);
    }

    // All of it a gap from the canvas's corner, or, where that meets an
    // object placed already, a gap below the lowest of those.
    const double dx = gapX;
    double dy = gapY;
    bool clear = true;
    double takenBottom = 0;
    for (const CTQRectReal& taken : in.taken) {
        takenBottom = std::max(takenBottom, taken.bottom);
        for (std::size_t i = 0; i < count && clear; ++i)
            clear = !Overlap(RectAt({places[i].x + dx, places[i].y + dy}, in.sizes[i]), taken, gapX, gapY);
    }
    if (!clear)
        dy = OnGrid(takenBottom + gapY, stepY);
    for (CTQPointReal& place : places)
        place = {place.x + dx, place.y + dy};
    return places;
}

}  // namespace qev::editor
