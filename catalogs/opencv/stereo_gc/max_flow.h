#pragma once
// The maximum flow, and with it a minimum cut, of a graph whose nodes each
// have a capacity from the source and one to the sink (terminal links) and
// whose edges join pairs of nodes with a capacity each way. Capacities are
// integers: an edge's up to 2^31 - 1 each way, a terminal link's up to
// 2^62.
//
// Solved by growing two search trees, one from the source and one from the
// sink, until they touch; the path where they touch is augmented, the nodes
// cut off from their tree by the saturated arcs look for a new parent in it
// (or leave it), and the growth goes on from where it was. The trees are kept
// from one path to the next, which on the short paths of picture grids does
// far less work than searching the graph afresh for each path. A node's two
// terminal links are kept as one residual: what both could carry flows
// straight from the source to the sink when they are added.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace Qev::opencv::stereo_gc {

class MaxFlow {
public:
    using Capacity = std::int64_t;

    explicit MaxFlow(std::int32_t nodes);

    // Back to no links and no flow, keeping the room taken so far: for a
    // series of graphs of one size.
    void Reset();

    std::int32_t NodeCount() const { return m_nodes; }
    // Adds to the node's capacities from the source and to the sink.
    void AddTerminal(std::int32_t node, Capacity fromSource, Capacity toSink);
    // An edge from a to b of capacity `forward` and from b to a of `backward`;
    // std::out_of_range beyond an edge's capacity.
    void AddEdge(std::int32_t a, std::int32_t b, Capacity forward, Capacity backward);

    // Runs once; the flow's value.
    Capacity Solve();
    // After Solve: whether the node stays on the source's side of the cut
    // (it can still be reached from the source through arcs left unsaturated).
    bool OnSourceSide(std::int32_t node) const { return m_tree[static_cast<std::size_t>(node)] == kSourceTree; }

private:
    static constexpr std::int8_t kFree = 0;
    static constexpr std::int8_t kSourceTree = 1;
    static constexpr std::int8_t kSinkTree = 2;
    // A node's parent: an arc leading from the node to its parent, or these.
    static constexpr std::int32_t kTerminal = -1;  // a root: its parent is the source or the sink
    static constexpr std::int32_t kOrphan = -2;    // cut off from its tree, looking for a parent
    static constexpr std::int32_t kNone = -3;      // in no tree

    // An arc's residual never exceeds the capacities of its edge's two ways:
    // 32 bits keep the arcs small.
    using ArcCapacity = std::int32_t;
    struct Arc {
        std::int32_t to;
        std::int32_t next;  // the node's next arc, or -1
        ArcCapacity residual;
    };
    static std::int32_t Sister(std::int32_t arc) { return arc ^ 1; }  // arc i ^ 1 is arc i's reverse

    void Link(std::int32_t a, std::int32_t b, ArcCapacity forward, ArcCapacity backward);
    void Activate(std::int32_t node);
    // The next active node, or -1.
    std::int32_t NextActive();
    // The arc from a node of the source's tree to one of the sink's where
    // growing from `node` made the trees touch, or -1.
    std::int32_t Grow(std::int32_t node);
    void Augment(std::int32_t middle);
    void Adopt(std::int32_t node);
    // Whether the node's path up its tree still ends at a terminal; its
    // length in `distance`.
    bool Rooted(std::int32_t node, std::int32_t& distance);

    std::int32_t m_nodes;
    Capacity m_flow = 0;
    std::vector<std::int32_t> m_first;  // each node's first arc, or -1
    std::vector<Arc> m_arcs;  // the first m_arcCount in use
    std::size_t m_arcCount = 0;
    std::vector<Capacity> m_terminal;  // > 0: left from the source; < 0: left to the sink
    std::vector<std::int8_t> m_tree;
    std::vector<std::int32_t> m_parent;
    std::vector<std::int64_t> m_stamp;     // when the node's distance was last known good
    std::vector<std::int32_t> m_distance;  // to its tree's terminal, as of its stamp
    std::vector<std::uint8_t> m_active;    // in the active queue
    std::vector<std::int32_t> m_queue;
    std::size_t m_head = 0;
    std::vector<std::int32_t> m_orphans;
    std::int64_t m_time = 0;
};

// Called for every node and edge of a large graph: defined here to be inlined.

inline void MaxFlow::Link(std::int32_t a, std::int32_t b, ArcCapacity forward, ArcCapacity backward)
{
    const std::size_t index = m_arcCount;
    if (index + 2 > m_arcs.size())
        m_arcs.resize(std::max<std::size_t>(2 * m_arcs.size(), 16));
    m_arcs[index] = {b, m_first[static_cast<std::size_t>(a)], forward};
    m_first[static_cast<std::size_t>(a)] = static_cast<std::int32_t>(index);
    m_arcs[index + 1] = {a, m_first[static_cast<std::size_t>(b)], backward};
    m_first[static_cast<std::size_t>(b)] = static_cast<std::int32_t>(index + 1);
    m_arcCount = index + 2;
}

inline void MaxFlow::AddTerminal(std::int32_t node, Capacity fromSource, Capacity toSink)
{
    // What is left of the node's earlier links joins the new ones; what both
    // sides could carry is flow already.
    Capacity& left = m_terminal[static_cast<std::size_t>(node)];
    if (left > 0)
        fromSource += left;
    else
        toSink -= left;
    m_flow += std::min(fromSource, toSink);
    left = fromSource - toSink;
}

inline void MaxFlow::AddEdge(std::int32_t a, std::int32_t b, Capacity forward, Capacity backward)
{
    // A negative capacity is beyond the greatest as an unsigned number.
    constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<ArcCapacity>::max());
    if (static_cast<std::uint64_t>(forward) > kMost || static_cast<std::uint64_t>(backward) > kMost)
        throw std::out_of_range("an edge's capacity lies outside 0 .. 2^31 - 1");
    if (forward > 0 || backward > 0)
        Link(a, b, static_cast<ArcCapacity>(forward), static_cast<ArcCapacity>(backward));
}

}  // namespace Qev::opencv::stereo_gc
