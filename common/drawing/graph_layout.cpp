#include "common/drawing/graph_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>

namespace tqc::draw {

namespace {

constexpr double kLane = kGraphLaneStep;
// From a column's edge to the bend where a link turns into or out of it.
constexpr double kEndMargin = 5;
// How far a straight line that leaves bends out keeps from the nodes it passes.
constexpr double kClearance = 2;
// Rounds of the barycentre ordering (each left to right and back) and of the
// moves towards the links' heights.
constexpr int kOrderingRounds = 12;
constexpr int kOrderingPatience = 3;
constexpr int kPlacingRounds = 4;
// The lanes a layout may hold in the columns its long links pass; links
// beyond them go round below, as feedback links do.
constexpr std::size_t kMostLanes = 200000;

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

double OnGrid(double value, double step) { return step > 0 ? std::ceil(value / step - 1e-9) * step : value; }

bool Overlap(const RectD& a, const RectD& b, double gapX, double gapY)
{
  return a.x < b.right() + gapX && b.x < a.right() + gapX && a.y < b.bottom() + gapY && b.y < a.bottom() + gapY;
}

RectD Grown(const RectD& r, double by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

// A node of a column: one of the graph's, or a lane of a long link.
struct Slot {
  std::size_t node = kNone;  // the graph's node, kNone for a lane
  std::size_t link = kNone;  // the lane's link
  int column = 0;
  double height = 0;  // with the room of the node's links to itself
  double y = 0;
  std::size_t order = 0;  // within its column
};

// A step of a link between two neighbouring columns.
struct Step {
  std::size_t a = 0, b = 0;  // slots, a left of b
  std::size_t link = 0;
};

// Nodes ordered by their tops, per column, for the look-ups of what a segment passes.
class ColumnIndex {
 public:
  ColumnIndex(std::vector<double> lefts, std::vector<double> rights) : m_lefts(std::move(lefts)), m_rights(std::move(rights)), m_nodes(m_lefts.size()) {}
  void Add(int column, std::size_t node, const RectD& rect) { m_nodes[static_cast<std::size_t>(column)].push_back({rect, node}); }
  void Sort()
  {
    for (auto& nodes : m_nodes)
      std::sort(nodes.begin(), nodes.end(), [](const Entry& a, const Entry& b) { return a.rect.y < b.rect.y; });
  }
  // Whether the segment passes through a node (grown by the clearance, but
  // for the segment's own ends).
  bool Blocked(PointD a, PointD b, std::size_t from, std::size_t to) const
  {
    const double lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
    const auto first = std::lower_bound(m_rights.begin(), m_rights.end(), lo - kClearance);
    for (std::size_t c = static_cast<std::size_t>(first - m_rights.begin()); c < m_lefts.size() && m_lefts[c] - kClearance <= hi; ++c) {
      // The segment's heights over the column.
      const auto yAt = [&](double x) {
        if (a.x == b.x)
          return a.y;
        const double t = std::clamp((x - a.x) / (b.x - a.x), 0.0, 1.0);
        return a.y + t * (b.y - a.y);
      };
      double top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
      if (a.x != b.x) {
        const double y1 = yAt(std::max(lo, m_lefts[c] - kClearance)), y2 = yAt(std::min(hi, m_rights[c] + kClearance));
        top = std::min(y1, y2);
        bottom = std::max(y1, y2);
      }
      const std::vector<Entry>& nodes = m_nodes[c];
      // The nodes whose tops lie above the segment's lowest point there; a
      // node is no taller than the tallest of its column.
      auto it = std::lower_bound(nodes.begin(), nodes.end(), top - m_tallest[c] - kClearance,
                                 [](const Entry& e, double y) { return e.rect.y < y; });
      for (; it != nodes.end() && it->rect.y - kClearance <= bottom; ++it) {
        const bool end = it->node == from || it->node == to;
        if (SegmentCrosses(a, b, end ? it->rect : Grown(it->rect, kClearance)))
          return true;
      }
    }
    return false;
  }
  void Finish()
  {
    m_tallest.assign(m_nodes.size(), 0);
    for (std::size_t c = 0; c < m_nodes.size(); ++c)
      for (const Entry& e : m_nodes[c])
        m_tallest[c] = std::max(m_tallest[c], e.rect.height);
    Sort();
  }

 private:
  struct Entry {
    RectD rect;
    std::size_t node;
  };
  std::vector<double> m_lefts, m_rights;
  std::vector<std::vector<Entry>> m_nodes;
  std::vector<double> m_tallest;
};

// The crossings of the steps between two neighbouring columns, by their orders.
std::uint64_t Crossings(std::vector<std::pair<std::size_t, std::size_t>>& steps, std::size_t right)
{
  std::sort(steps.begin(), steps.end());
  std::vector<std::uint32_t> tree(right + 1, 0);
  std::uint64_t crossings = 0, seen = 0;
  for (const auto& [a, b] : steps) {
    // The steps seen so far that reach below b.
    std::uint64_t atOrAbove = 0;
    for (std::size_t i = b + 1; i > 0; i -= i & (~i + 1))
      atOrAbove += tree[i];
    crossings += seen - atOrAbove;
    for (std::size_t i = b + 1; i <= right; i += i & (~i + 1))
      ++tree[i];
    ++seen;
  }
  return crossings;
}

// The tops nearest the wanted ones that keep the order and the least room
// between neighbours (a least-squares fit, pooled where the wanted ones
// crowd), none above 0.
// advances[i]: from the top of the i-th to the least top of the next.
void PlaceInOrder(const std::vector<double>& wanted, const std::vector<double>& advances, std::vector<double>& tops)
{
  const std::size_t n = wanted.size();
  std::vector<double> offsets(n, 0);
  for (std::size_t i = 1; i < n; ++i)
    offsets[i] = offsets[i - 1] + advances[i - 1];
  struct Pool {
    double sum;
    std::size_t count;
  };
  std::vector<Pool> pools;
  for (std::size_t i = 0; i < n; ++i) {
    pools.push_back({wanted[i] - offsets[i], 1});
    while (pools.size() > 1) {
      const Pool last = pools.back();
      Pool& before = pools[pools.size() - 2];
      if (before.sum / static_cast<double>(before.count) <= last.sum / static_cast<double>(last.count))
        break;
      before.sum += last.sum;
      before.count += last.count;
      pools.pop_back();
    }
  }
  tops.resize(n);
  std::size_t i = 0;
  for (const Pool& pool : pools)
    for (std::size_t k = 0; k < pool.count; ++k, ++i)
      tops[i] = std::max(0.0, pool.sum / static_cast<double>(pool.count)) + offsets[i];
}

}  // namespace

bool SegmentCrosses(PointD a, PointD b, const RectD& rect)
{
  // The segment a + t (b - a), t in [0, 1], clipped to the rectangle's slabs.
  double low = 0, high = 1;
  const double d[2] = {b.x - a.x, b.y - a.y};
  const double start[2] = {a.x, a.y};
  // Inside by more than the rounding of the sums that placed both.
  constexpr double kInside = 1e-6;
  const double lower[2] = {rect.x + kInside, rect.y + kInside};
  const double upper[2] = {rect.right() - kInside, rect.bottom() - kInside};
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

int GraphPinSide(int given, PointD offset, const RectD& body)
{
  if (given >= kGraphSideLeft && given <= kGraphSideBottom)
    return given;
  const bool across = offset.x > body.x && offset.x < body.right();
  if (across && offset.y <= body.y)
    return kGraphSideTop;
  if (across && offset.y >= body.bottom())
    return kGraphSideBottom;
  if (offset.x <= body.x)
    return kGraphSideLeft;
  if (offset.x >= body.right())
    return kGraphSideRight;
  return kGraphSideUnknown;
}

bool GraphLeavesSide(int side, PointD pin, PointD next)
{
  switch (side) {
  case kGraphSideLeft: return next.x < pin.x;
  case kGraphSideTop: return next.y < pin.y;
  case kGraphSideRight: return next.x > pin.x;
  case kGraphSideBottom: return next.y > pin.y;
  default: return true;
  }
}

GraphLayout LayOutGraph(const GraphLayoutInput& in)
{
  const std::size_t count = in.sizes.size();
  const auto bodyOf = [&](std::size_t node) {
    return node < in.bodies.size() ? in.bodies[node] : RectD{0, 0, in.sizes[node].width, in.sizes[node].height};
  };
  GraphLayout out;
  out.places.assign(count, PointD{0, 0});
  out.bends.assign(in.links.size(), {});
  out.backward.assign(in.links.size(), false);
  if (count == 0)
    return out;
  const double stepX = in.grid.x > 0 ? in.grid.x : 0, stepY = in.grid.y > 0 ? in.grid.y : 0;
  const double gapX = OnGrid(in.gap, stepX), gapY = OnGrid(in.gap, stepY);
  const double gapLeast = std::max({in.columnGap, in.gap, 2 * kEndMargin + kLane});

  // ---- The links that count, and the loops broken at their feedback links.
  std::vector<std::vector<std::size_t>> outgoing(count);
  std::vector<std::size_t> selfLinks(count, 0);
  std::vector<bool> linked(count, false), fed(count, false);
  std::vector<std::size_t> links;  // between two nodes
  for (std::size_t i = 0; i < in.links.size(); ++i) {
    const GraphLink& link = in.links[i];
    if (link.from >= count || link.to >= count)
      continue;
    linked[link.from] = linked[link.to] = true;
    if (link.from == link.to) {
      ++selfLinks[link.from];
      out.backward[i] = true;
      continue;
    }
    outgoing[link.from].push_back(i);
    fed[link.to] = true;
    links.push_back(i);
  }
  std::vector<bool> feedback(in.links.size(), false);
  {
    std::vector<char> state(count, 0);  // 1 on the walk's path, 2 done
    std::vector<std::pair<std::size_t, std::size_t>> path;
    const auto walk = [&](std::size_t root) {
      if (state[root] != 0 || !linked[root])
        return;
      state[root] = 1;
      path.push_back({root, 0});
      while (!path.empty()) {
        auto& [node, next] = path.back();
        if (next == outgoing[node].size()) {
          state[node] = 2;
          path.pop_back();
          continue;
        }
        const std::size_t link = outgoing[node][next++];
        const std::size_t to = in.links[link].to;
        if (state[to] == 1) {
          feedback[link] = out.backward[link] = true;
        } else if (state[to] == 0) {
          state[to] = 1;
          path.push_back({to, 0});
        }
      }
    };
    for (std::size_t i = 0; i < count; ++i)
      if (!fed[i])
        walk(i);
    for (std::size_t i = 0; i < count; ++i)
      walk(i);
  }

  // ---- Columns: the longest chain from a node nothing feeds.
  std::vector<int> columns(count, 0);
  {
    std::vector<std::size_t> feeders(count, 0);
    for (std::size_t link : links)
      if (!feedback[link])
        ++feeders[in.links[link].to];
    std::vector<std::size_t> ready;
    for (std::size_t i = count; i-- > 0;)
      if (linked[i] && feeders[i] == 0)
        ready.push_back(i);
    while (!ready.empty()) {
      const std::size_t node = ready.back();
      ready.pop_back();
      for (std::size_t link : outgoing[node]) {
        if (feedback[link])
          continue;
        const std::size_t to = in.links[link].to;
        columns[to] = std::max(columns[to], columns[node] + 1);
        if (--feeders[to] == 0)
          ready.push_back(to);
      }
    }
  }
  int last = -1;
  for (std::size_t i = 0; i < count; ++i)
    if (linked[i])
      last = std::max(last, columns[i]);
  const std::size_t columnCount = static_cast<std::size_t>(last + 1);

  // ---- Slots: the linked nodes, and a lane for a long link in every column it passes.
  std::vector<Slot> slots;
  std::vector<std::size_t> slotOf(count, kNone);
  for (std::size_t i = 0; i < count; ++i)
    if (linked[i]) {
      slotOf[i] = slots.size();
      slots.push_back({i, kNone, columns[i], in.sizes[i].height + static_cast<double>(selfLinks[i]) * kLane, 0, 0});
    }
  std::vector<Step> steps;
  std::vector<std::vector<std::size_t>> lanesOf(in.links.size());
  std::vector<bool> roundBelow(in.links.size(), false);  // feedback links and long links beyond the lanes
  std::size_t lanes = 0;
  for (std::size_t link : links) {
    const GraphLink& l = in.links[link];
    if (feedback[link]) {
      roundBelow[link] = true;
      continue;
    }
    const int from = columns[l.from], to = columns[l.to];
    if (to - from > 1 && lanes + static_cast<std::size_t>(to - from - 1) > kMostLanes) {
      roundBelow[link] = true;
      continue;
    }
    std::size_t previous = slotOf[l.from];
    for (int c = from + 1; c < to; ++c) {
      lanesOf[link].push_back(slots.size());
      slots.push_back({kNone, link, c, 0, 0, 0});
      steps.push_back({previous, slots.size() - 1, link});
      previous = slots.size() - 1;
      ++lanes;
    }
    steps.push_back({previous, slotOf[l.to], link});
  }

  // ---- Rows: the barycentre ordering.
  std::vector<std::vector<std::size_t>> layers(columnCount);
  for (std::size_t s = 0; s < slots.size(); ++s) {
    slots[s].order = layers[static_cast<std::size_t>(slots[s].column)].size();
    layers[static_cast<std::size_t>(slots[s].column)].push_back(s);
  }
  std::vector<std::vector<std::size_t>> before(slots.size()), after(slots.size());  // steps
  for (std::size_t k = 0; k < steps.size(); ++k) {
    after[steps[k].a].push_back(k);
    before[steps[k].b].push_back(k);
  }
  const auto crossings = [&] {
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> between(columnCount);
    for (const Step& step : steps)
      between[static_cast<std::size_t>(slots[step.a].column)].push_back({slots[step.a].order, slots[step.b].order});
    std::uint64_t total = 0;
    for (std::size_t c = 0; c + 1 < columnCount; ++c)
      total += Crossings(between[c], layers[c + 1].size());
    return total;
  };
  const auto sortLayer = [&](std::size_t c, bool byBefore) {
    std::vector<std::pair<double, std::size_t>> keyed;
    for (std::size_t s : layers[c]) {
      const std::vector<std::size_t>& near = byBefore ? before[s] : after[s];
      double key = static_cast<double>(slots[s].order);
      if (!near.empty()) {
        double sum = 0;
        for (std::size_t k : near)
          sum += static_cast<double>(slots[byBefore ? steps[k].a : steps[k].b].order);
        key = sum / static_cast<double>(near.size());
      }
      keyed.push_back({key, s});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = 0; k < keyed.size(); ++k) {
      layers[c][k] = keyed[k].second;
      slots[keyed[k].second].order = k;
    }
  };
  {
    std::vector<std::vector<std::size_t>> best = layers;
    std::uint64_t fewest = crossings();
    int stale = 0;
    for (int round = 0; round < kOrderingRounds && fewest > 0 && stale < kOrderingPatience; ++round) {
      for (std::size_t c = 1; c < columnCount; ++c)
        sortLayer(c, true);
      for (std::size_t c = columnCount; c-- > 1;)
        sortLayer(c - 1, false);
      const std::uint64_t now = crossings();
      if (now < fewest) {
        fewest = now;
        best = layers;
        stale = 0;
      } else {
        ++stale;
      }
    }
    layers = std::move(best);
    for (auto& layer : layers)
      for (std::size_t k = 0; k < layer.size(); ++k)
        slots[layer[k]].order = k;
  }

  // ---- Heights: stacked, then moved towards the links they meet.
  // From a slot's top to the least top of the next one below it: two nodes
  // a gap apart (a whole number of grid steps, so that the grid does not
  // push a long column down), a lane a lane's room from anything.
  const auto advance = [&](std::size_t a, std::size_t b) {
    if (slots[a].node != kNone && slots[b].node != kNone)
      return OnGrid(slots[a].height + gapY, stepY);
    return slots[a].height + kLane;
  };
  // Where a step meets a slot, from the slot's top.
  const auto portOf = [&](std::size_t slot, const Step& step) {
    const Slot& s = slots[slot];
    if (s.node == kNone)
      return 0.0;
    const GraphLink& l = in.links[step.link];
    return slot == step.a ? l.fromOffset.y : l.toOffset.y;
  };
  double tallest = 0;
  for (const auto& layer : layers) {
    double y = 0;
    for (std::size_t k = 0; k < layer.size(); ++k) {
      slots[layer[k]].y = y;
      y += k + 1 < layer.size() ? advance(layer[k], layer[k + 1]) : slots[layer[k]].height;
    }
    tallest = std::max(tallest, y);
  }
  const auto placeLayer = [&](std::size_t c, int towards) {  // -1 the columns before, 1 after, 0 both
    const std::vector<std::size_t>& layer = layers[c];
    if (layer.empty())
      return;
    std::vector<double> wanted, advances, tops;
    for (std::size_t k = 0; k < layer.size(); ++k) {
      const std::size_t s = layer[k];
      double sum = 0, n = 0;
      const auto meet = [&](const std::vector<std::size_t>& near) {
        for (std::size_t step : near) {
          const Step& st = steps[step];
          const std::size_t other = st.a == s ? st.b : st.a;
          sum += slots[other].y + portOf(other, st) - portOf(s, st);
          ++n;
        }
      };
      if (towards <= 0)
        meet(before[s]);
      if (towards >= 0)
        meet(after[s]);
      wanted.push_back(std::clamp(n > 0 ? sum / n : slots[s].y, 0.0, tallest));
      advances.push_back(k + 1 < layer.size() ? advance(s, layer[k + 1]) : 0);
    }
    PlaceInOrder(wanted, advances, tops);
    for (std::size_t k = 0; k < layer.size(); ++k)
      slots[layer[k]].y = tops[k];
  };
  for (int round = 0; round < kPlacingRounds; ++round) {
    for (std::size_t c = 1; c < columnCount; ++c)
      placeLayer(c, -1);
    for (std::size_t c = columnCount; c-- > 1;)
      placeLayer(c - 1, 1);
  }
  for (std::size_t c = 0; c < columnCount; ++c)
    placeLayer(c, 0);
  // On the grid, the order and the room kept.
  for (const auto& layer : layers) {
    double least = 0;
    for (std::size_t k = 0; k < layer.size(); ++k) {
      Slot& s = slots[layer[k]];
      s.y = s.node != kNone ? OnGrid(std::max(s.y, least), stepY) : std::max(s.y, least);
      least = s.y + (k + 1 < layer.size() ? advance(layer[k], layer[k + 1]) : 0);
    }
  }

  // ---- Widths: each column as wide as its widest node, the gaps with room for the lanes going round.
  std::vector<double> widest(columnCount, 0);
  for (std::size_t i = 0; i < count; ++i)
    if (linked[i])
      widest[static_cast<std::size_t>(columns[i])] = std::max(widest[static_cast<std::size_t>(columns[i])], in.sizes[i].width);
  // The vertical lanes in the gap right of each column (index + 1; 0 is the gap left of the first).
  std::vector<std::size_t> upright(columnCount + 1, 0);
  std::vector<std::pair<std::size_t, std::size_t>> roundLanes(in.links.size(), {0, 0});  // down, up
  for (std::size_t link : links)
    if (roundBelow[link]) {
      const GraphLink& l = in.links[link];
      roundLanes[link].first = upright[static_cast<std::size_t>(columns[l.from]) + 1]++;
      roundLanes[link].second = upright[static_cast<std::size_t>(columns[l.to])]++;
    }
  const auto gapWidth = [&](std::size_t g) {  // g: the gap right of column g - 1
    const double room = static_cast<double>(upright[g]) * kLane;
    if (g == 0 || g == columnCount)
      return upright[g] > 0 ? 2 * kEndMargin + room : 0.0;
    return gapLeast + room;
  };
  std::vector<double> lefts(columnCount, 0), rights(columnCount, 0);
  {
    double x = OnGrid(gapWidth(0), stepX);
    for (std::size_t c = 0; c < columnCount; ++c) {
      lefts[c] = x;
      rights[c] = x + widest[c];
      x = OnGrid(rights[c] + gapWidth(c + 1), stepX);
    }
  }
  const auto laneX = [&](std::size_t g, std::size_t lane) {
    const double start = g == 0 ? 0.0 : rights[g - 1];
    return start + kEndMargin + static_cast<double>(lane + 1) * kLane;
  };
  for (std::size_t i = 0; i < count; ++i)
    if (linked[i])
      out.places[i] = {lefts[static_cast<std::size_t>(columns[i])], slots[slotOf[i]].y};

  double bottom = 0;
  for (const Slot& s : slots)
    bottom = std::max(bottom, s.y + s.height);

  // ---- Routes.
  ColumnIndex index(lefts, rights);
  for (std::size_t i = 0; i < count; ++i)
    if (linked[i])
      index.Add(columns[i], i, {out.places[i].x + bodyOf(i).x, out.places[i].y + bodyOf(i).y, bodyOf(i).width, bodyOf(i).height});
  index.Finish();
  const auto anchor = [&](std::size_t node, PointD offset) {
    return PointD{out.places[node].x + offset.x, out.places[node].y + offset.y};
  };
  // The points by which a link leaves its source for the gap at x right of
  // it (or reaches its target from the gap left of it), out of its pin's
  // side: level from a side that faces the gap, from above or below a pin on
  // the top or the bottom edge, and from a side that faces away out of it,
  // then round the top or the bottom of the node, whichever is nearer.
  // A pin that stands within the body (its link's end inside it) is left
  // from the body's edge.
  const auto leaving = [&](PointD end, std::size_t node, int side, double x) {
    const double reach = kLane / 2;
    const RectD body = bodyOf(node);
    const double edgeTop = out.places[node].y + body.y, edgeLeft = out.places[node].x + body.x;
    if (side == kGraphSideTop) {
      const double y = std::min(end.y, edgeTop) - reach;
      return std::vector<PointD>{{end.x, y}, {x, y}};
    }
    if (side == kGraphSideBottom) {
      const double y = std::max(end.y, edgeTop + body.height) + reach;
      return std::vector<PointD>{{end.x, y}, {x, y}};
    }
    const bool away = (side == kGraphSideLeft && x > end.x) || (side == kGraphSideRight && x < end.x);
    if (!away)
      return std::vector<PointD>{{x, end.y}};
    const double beside = side == kGraphSideLeft ? std::min(end.x, edgeLeft) - reach
                                                 : std::max(end.x, edgeLeft + body.width) + reach;
    const double top = out.places[node].y, bottom = top + in.sizes[node].height;
    const double round = end.y - top <= bottom - end.y ? top - reach : bottom + reach;
    return std::vector<PointD>{{beside, end.y}, {beside, round}, {x, round}};
  };
  const auto reaching = [&](PointD end, std::size_t node, int side, double x) {
    std::vector<PointD> points = leaving(end, node, side, x);
    std::reverse(points.begin(), points.end());
    return points;
  };
  const auto fromSide = [&](const GraphLink& l) { return GraphPinSide(l.fromSide, l.fromOffset, bodyOf(l.from)); };
  const auto toSide = [&](const GraphLink& l) { return GraphPinSide(l.toSide, l.toOffset, bodyOf(l.to)); };
  const auto join = [](std::vector<PointD> first, const std::vector<PointD>& middle, const std::vector<PointD>& last) {
    first.insert(first.end(), middle.begin(), middle.end());
    first.insert(first.end(), last.begin(), last.end());
    return first;
  };
  // The lanes below every node, each link going round on the first whose
  // links it does not meet.
  std::vector<std::pair<std::size_t, std::pair<double, double>>> spans;  // link, its x range
  for (std::size_t link : links)
    if (roundBelow[link]) {
      const GraphLink& l = in.links[link];
      const double down = laneX(static_cast<std::size_t>(columns[l.from]) + 1, roundLanes[link].first);
      const double up = laneX(static_cast<std::size_t>(columns[l.to]), roundLanes[link].second);
      spans.push_back({link, {std::min(down, up), std::max(down, up)}});
    }
  std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
  std::vector<double> laneEnds;
  const double below = OnGrid(bottom + gapY, stepY);
  double lowest = bottom;
  for (const auto& [link, span] : spans) {
    std::size_t lane = 0;
    while (lane < laneEnds.size() && laneEnds[lane] >= span.first)
      ++lane;
    if (lane == laneEnds.size())
      laneEnds.push_back(0);
    laneEnds[lane] = span.second;
    const GraphLink& l = in.links[link];
    const double y = below + static_cast<double>(lane) * kLane;
    const double down = laneX(static_cast<std::size_t>(columns[l.from]) + 1, roundLanes[link].first);
    const double up = laneX(static_cast<std::size_t>(columns[l.to]), roundLanes[link].second);
    const PointD a = anchor(l.from, l.fromOffset), b = anchor(l.to, l.toOffset);
    out.bends[link] = join(leaving(a, l.from, fromSide(l), down), {{down, y}, {up, y}}, reaching(b, l.to, toSide(l), up));
    lowest = std::max(lowest, y);
  }
  for (std::size_t i = 0; i < in.links.size(); ++i) {
    const GraphLink& l = in.links[i];
    if (l.from >= count || l.to >= count)
      continue;
    if (l.from == l.to) {
      // Round its own node, below it, on the room its slot keeps.
      std::size_t k = 0;
      for (std::size_t j = 0; j < i; ++j)
        k += in.links[j].from == l.from && in.links[j].to == l.to ? 1 : 0;
      const std::size_t c = static_cast<std::size_t>(columns[l.from]);
      const double y = out.places[l.from].y + in.sizes[l.from].height + static_cast<double>(k + 1) * kLane - kLane / 2;
      const double right = rights[c] + kEndMargin, left = lefts[c] - kEndMargin;
      const PointD a = anchor(l.from, l.fromOffset), b = anchor(l.to, l.toOffset);
      out.bends[i] = join(leaving(a, l.from, fromSide(l), right), {{right, y}, {left, y}}, reaching(b, l.to, toSide(l), left));
      continue;
    }
    if (roundBelow[i])
      continue;
    // Level out of the source, on the lanes through the columns between, level into the target.
    const PointD a = anchor(l.from, l.fromOffset), b = anchor(l.to, l.toOffset);
    std::vector<PointD> route{a};
    const std::vector<PointD> leave = leaving(a, l.from, fromSide(l), rights[static_cast<std::size_t>(columns[l.from])] + kEndMargin);
    route.insert(route.end(), leave.begin(), leave.end());
    for (std::size_t lane : lanesOf[i]) {
      const std::size_t c = static_cast<std::size_t>(slots[lane].column);
      route.push_back({lefts[c] - kEndMargin, slots[lane].y});
      route.push_back({rights[c] + kEndMargin, slots[lane].y});
    }
    const std::vector<PointD> reach = reaching(b, l.to, toSide(l), lefts[static_cast<std::size_t>(columns[l.to])] - kEndMargin);
    route.insert(route.end(), reach.begin(), reach.end());
    route.push_back(b);
    // The fewest points whose lines run clear of the nodes, as drawn with
    // their first and last bends levelled; else the same between the stubs
    // that leave and reach the columns; else the whole route.
    const auto fewest = [&](std::size_t first, std::size_t end) {
      std::vector<PointD> kept(route.begin(), route.begin() + static_cast<std::ptrdiff_t>(first + 1));
      for (std::size_t at = first; at < end;) {
        std::size_t next = end;
        while (next > at + 1 && index.Blocked(route[at], route[next], l.from, l.to))
          --next;
        kept.push_back(route[next]);
        at = next;
      }
      kept.insert(kept.end(), route.begin() + static_cast<std::ptrdiff_t>(end + 1), route.end());
      return kept;
    };
    const auto levelled = [&](std::vector<PointD> points) {
      if (points.size() > 2) {
        const auto level = [&](PointD end, int side, PointD& bend) {
          const bool sideways = side == kGraphSideLeft || side == kGraphSideRight;
          if (sideways && in.levelling.y > 0 && std::fabs(bend.y - end.y) <= in.levelling.y)
            bend.y = end.y;
          else if (!sideways && in.levelling.x > 0 && std::fabs(bend.x - end.x) <= in.levelling.x)
            bend.x = end.x;
        };
        level(a, fromSide(l), points[1]);
        level(b, toSide(l), points[points.size() - 2]);
      }
      return points;
    };
    const auto clear = [&](const std::vector<PointD>& points) {
      if (!GraphLeavesSide(fromSide(l), points[0], points[1]) ||
          !GraphLeavesSide(toSide(l), points.back(), points[points.size() - 2]))
        return false;
      for (std::size_t k = 0; k + 1 < points.size(); ++k)
        if (index.Blocked(points[k], points[k + 1], l.from, l.to))
          return false;
      return true;
    };
    // The way out of a side that faces away from the link's gap, and the way
    // into one, stay as they are.
    const std::size_t first = leave.size() == 3 ? 1 : 0;
    const std::size_t upTo = route.size() - 1 - (reach.size() == 3 ? 1 : 0);
    std::vector<PointD> kept = levelled(fewest(first, upTo));
    if (!clear(kept))
      kept = levelled(fewest(std::max<std::size_t>(first, 1), std::min(upTo, route.size() - 2)));
    if (!clear(kept))
      kept = route;
    out.bends[i].assign(kept.begin() + 1, kept.end() - 1);
  }

  // ---- The nodes without a link in rows below.
  const double linkedBottom = columnCount > 0 ? lowest : 0;
  double rowX = 0, rowY = columnCount > 0 ? OnGrid(linkedBottom + gapY, stepY) : 0, rowBottom = rowY;
  for (std::size_t i = 0; i < count; ++i) {
    if (linked[i])
      continue;
    if (rowX > 0 && rowX + in.sizes[i].width > in.rowWidth) {
      rowX = 0;
      rowY = OnGrid(rowBottom + gapY, stepY);
    }
    out.places[i] = {rowX, rowY};
    rowX = OnGrid(rowX + in.sizes[i].width + gapX, stepX);
    rowBottom = std::max(rowBottom, rowY + in.sizes[i].height);
  }

  // ---- All of it a gap from the origin, or, where that meets a rectangle
  // taken already, a gap below the lowest of those.
  const double dx = gapX;
  double dy = gapY;
  bool clear = true;
  double takenBottom = 0;
  for (const RectD& taken : in.taken) {
    takenBottom = std::max(takenBottom, taken.bottom());
    for (std::size_t i = 0; i < count && clear; ++i)
      clear = !Overlap({out.places[i].x + dx, out.places[i].y + dy, in.sizes[i].width, in.sizes[i].height}, taken, gapX, gapY);
  }
  if (!clear)
    dy = OnGrid(takenBottom + gapY, stepY);
  for (PointD& place : out.places)
    place = {place.x + dx, place.y + dy};
  for (auto& bends : out.bends)
    for (PointD& bend : bends)
      bend = {bend.x + dx, bend.y + dy};
  return out;
}

}  // namespace tqc::draw
