#include "catalogs/opencv/stereo_gc/max_flow.h"

#include <algorithm>
#include <limits>

namespace Qev::opencv::stereo_gc {

namespace {
// Below this many popped entries the active queue is not compacted.
constexpr std::size_t kQueueCompaction = 4096;
}  // namespace

MaxFlow::MaxFlow(std::int32_t nodes)
    : m_nodes(nodes), m_first(static_cast<std::size_t>(nodes), -1), m_terminal(static_cast<std::size_t>(nodes), 0)
{
    m_arcs.resize(static_cast<std::size_t>(nodes) * 4);
}

void MaxFlow::Reset()
{
    m_flow = 0;
    m_arcCount = 0;
    std::fill(m_first.begin(), m_first.end(), -1);
    std::fill(m_terminal.begin(), m_terminal.end(), 0);
}

void MaxFlow::Activate(std::int32_t node)
{
    const auto n = static_cast<std::size_t>(node);
    if (m_active[n])
        return;
    m_active[n] = 1;
    if (m_head > kQueueCompaction && m_head * 2 > m_queue.size()) {
        m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(m_head));
        m_head = 0;
    }
    m_queue.push_back(node);
}

std::int32_t MaxFlow::NextActive()
{
    while (m_head < m_queue.size()) {
        const std::int32_t node = m_queue[m_head++];
        m_active[static_cast<std::size_t>(node)] = 0;
        if (m_tree[static_cast<std::size_t>(node)] != kFree)
            return node;
    }
    m_queue.clear();
    m_head = 0;
    return -1;
}

std::int32_t MaxFlow::Grow(std::int32_t node)
{
    const auto n = static_cast<std::size_t>(node);
    const std::int8_t tree = m_tree[n];
    for (std::int32_t arc = m_first[n]; arc >= 0; arc = m_arcs[static_cast<std::size_t>(arc)].next) {
        // The source's tree grows along arcs away from it, the sink's along
        // arcs towards it.
        const std::int32_t along = tree == kSourceTree ? arc : Sister(arc);
        if (m_arcs[static_cast<std::size_t>(along)].residual == 0)
            continue;
        const std::int32_t other = m_arcs[static_cast<std::size_t>(arc)].to;
        const auto o = static_cast<std::size_t>(other);
        if (m_tree[o] == kFree) {
            m_tree[o] = tree;
            m_parent[o] = Sister(arc);
            m_stamp[o] = m_stamp[n];
            m_distance[o] = m_distance[n] + 1;
            Activate(other);
        } else if (m_tree[o] != tree) {
            return along;
        } else if (m_stamp[o] <= m_stamp[n] && m_distance[o] > m_distance[n]) {
            // A shorter way to the terminal: the trees stay shallow.
            m_parent[o] = Sister(arc);
            m_stamp[o] = m_stamp[n];
            m_distance[o] = m_distance[n] + 1;
        }
    }
    return -1;
}

void MaxFlow::Augment(std::int32_t middle)
{
    const std::int32_t fromSide = m_arcs[static_cast<std::size_t>(Sister(middle))].to;
    const std::int32_t toSide = m_arcs[static_cast<std::size_t>(middle)].to;

    // The bottleneck: the middle arc, the arcs down the source's tree, the
    // arcs up the sink's, and the two terminal links.
    Capacity bottleneck = m_arcs[static_cast<std::size_t>(middle)].residual;
    std::int32_t node = fromSide;
    for (std::int32_t arc; (arc = m_parent[static_cast<std::size_t>(node)]) != kTerminal;
         node = m_arcs[static_cast<std::size_t>(arc)].to)
        bottleneck = std::min<Capacity>(bottleneck, m_arcs[static_cast<std::size_t>(Sister(arc))].residual);
    bottleneck = std::min(bottleneck, m_terminal[static_cast<std::size_t>(node)]);
    node = toSide;
    for (std::int32_t arc; (arc = m_parent[static_cast<std::size_t>(node)]) != kTerminal;
         node = m_arcs[static_cast<std::size_t>(arc)].to)
        bottleneck = std::min<Capacity>(bottleneck, m_arcs[static_cast<std::size_t>(arc)].residual);
    bottleneck = std::min(bottleneck, -m_terminal[static_cast<std::size_t>(node)]);

    // No more than the middle arc's residual: it fits an arc.
    const auto carried = static_cast<ArcCapacity>(bottleneck);
    const auto orphan = [this](std::int32_t n) {
        m_parent[static_cast<std::size_t>(n)] = kOrphan;
        m_orphans.push_back(n);
    };
    m_arcs[static_cast<std::size_t>(middle)].residual -= carried;
    m_arcs[static_cast<std::size_t>(Sister(middle))].residual += carried;
    node = fromSide;
    for (;;) {
        const auto n = static_cast<std::size_t>(node);
        const std::int32_t arc = m_parent[n];
        if (arc == kTerminal) {
            m_terminal[n] -= bottleneck;
            if (m_terminal[n] == 0)
                orphan(node);
            break;
        }
        // The flow runs from the parent down to the node.
        Arc& down = m_arcs[static_cast<std::size_t>(Sister(arc))];
        down.residual -= carried;
        m_arcs[static_cast<std::size_t>(arc)].residual += carried;
        const std::int32_t parent = m_arcs[static_cast<std::size_t>(arc)].to;
        if (down.residual == 0)
            orphan(node);
        node = parent;
    }
    node = toSide;
    for (;;) {
        const auto n = static_cast<std::size_t>(node);
        const std::int32_t arc = m_parent[n];
        if (arc == kTerminal) {
            m_terminal[n] += bottleneck;
            if (m_terminal[n] == 0)
                orphan(node);
            break;
        }
        // The flow runs from the node up to its parent.
        Arc& up = m_arcs[static_cast<std::size_t>(arc)];
        up.residual -= carried;
        m_arcs[static_cast<std::size_t>(Sister(arc))].residual += carried;
        const std::int32_t parent = up.to;
        if (up.residual == 0)
            orphan(node);
        node = parent;
    }
    m_flow += bottleneck;
}

bool MaxFlow::Rooted(std::int32_t node, std::int32_t& distance)
{
    std::int32_t length = 0;
    for (std::int32_t step = node;;) {
        const auto s = static_cast<std::size_t>(step);
        if (m_stamp[s] == m_time) {
            length += m_distance[s];
            break;
        }
        const std::int32_t arc = m_parent[s];
        ++length;
        if (arc == kTerminal) {
            m_stamp[s] = m_time;
            m_distance[s] = 1;
            break;
        }
        if (arc < 0)
            return false;
        step = m_arcs[static_cast<std::size_t>(arc)].to;
    }
    // The path is good: its nodes' distances are known as of now.
    distance = length;
    for (std::int32_t step = node; m_stamp[static_cast<std::size_t>(step)] != m_time;
         step = m_arcs[static_cast<std::size_t>(m_parent[static_cast<std::size_t>(step)])].to) {
        m_stamp[static_cast<std::size_t>(step)] = m_time;
        m_distance[static_cast<std::size_t>(step)] = length--;
    }
    return true;
}

void MaxFlow::Adopt(std::int32_t node)
{
    const auto n = static_cast<std::size_t>(node);
    const std::int8_t tree = m_tree[n];
    // The arc a parent in the tree would reach the node by: from the parent
    // in the source's tree, to it in the sink's.
    const auto open = [&](std::int32_t arc) {
        return m_arcs[static_cast<std::size_t>(tree == kSourceTree ? Sister(arc) : arc)].residual > 0;
    };
    std::int32_t best = kNone;
    std::int32_t shortest = std::numeric_limits<std::int32_t>::max();
    for (std::int32_t arc = m_first[n]; arc >= 0; arc = m_arcs[static_cast<std::size_t>(arc)].next) {
        const std::int32_t other = m_arcs[static_cast<std::size_t>(arc)].to;
        if (m_tree[static_cast<std::size_t>(other)] != tree || !open(arc))
            continue;
        std::int32_t distance = 0;
        if (Rooted(other, distance) && distance < shortest) {
            best = arc;
            shortest = distance;
        }
    }
    if (best != kNone) {
        m_parent[n] = best;
        m_stamp[n] = m_time;
        m_distance[n] = shortest + 1;
        return;
    }
    // No way back to the terminal: the node leaves the tree, its children
    // become orphans, and the neighbours that could take it in grow again.
    m_tree[n] = kFree;
    m_parent[n] = kNone;
    for (std::int32_t arc = m_first[n]; arc >= 0; arc = m_arcs[static_cast<std::size_t>(arc)].next) {
        const std::int32_t other = m_arcs[static_cast<std::size_t>(arc)].to;
        const auto o = static_cast<std::size_t>(other);
        if (m_tree[o] != tree)
            continue;
        if (open(arc))
            Activate(other);
        const std::int32_t parent = m_parent[o];
        if (parent >= 0 && m_arcs[static_cast<std::size_t>(parent)].to == node) {
            m_parent[o] = kOrphan;
            m_orphans.push_back(other);
        }
    }
}

MaxFlow::Capacity MaxFlow::Solve()
{
    const auto count = static_cast<std::size_t>(m_nodes);
    // A node's parent, stamp and distance are set as it joins a tree, and a
    // solve ends with the active queue empty: of what an earlier solve of a
    // reset graph left, only the trees are cleared. The time goes on from
    // the last solve's, so that no stamp left from it is taken for a new one.
    if (m_tree.size() != count) {
        m_parent.resize(count);
        m_stamp.resize(count);
        m_distance.resize(count);
        m_active.assign(count, 0);
    }
    m_tree.assign(count, kFree);
    m_queue.clear();
    m_head = 0;
    ++m_time;
    for (std::size_t n = 0; n < count; ++n) {
        if (m_terminal[n] == 0)
            continue;
        m_tree[n] = m_terminal[n] > 0 ? kSourceTree : kSinkTree;
        m_parent[n] = kTerminal;
        m_stamp[n] = m_time;
        m_distance[n] = 1;
        Activate(static_cast<std::int32_t>(n));
    }
    for (std::int32_t node = NextActive(); node >= 0;) {
        const std::int32_t middle = Grow(node);
        if (middle < 0) {
            node = NextActive();
            continue;
        }
        ++m_time;
        Augment(middle);
        for (std::size_t i = 0; i < m_orphans.size(); ++i)
            Adopt(m_orphans[i]);
        m_orphans.clear();
        // The node may touch the other tree again: it grows on while it is
        // in a tree.
        if (m_tree[static_cast<std::size_t>(node)] == kFree)
            node = NextActive();
    }
    return m_flow;
}

}  // namespace Qev::opencv::stereo_gc
