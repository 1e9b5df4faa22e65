#pragma once
// The maximum flow, and with it a minimum cut, of a graph whose nodes each
// have a capacity from the source and one to the sink (terminal links) and
// whose edges join pairs of nodes with a capacity each way. Solved by
// Dinic's method: breadth-first levels from the source, then blocking flows
// along augmenting paths that climb the levels, until the sink is out of
// reach. Capacities are integers.
#include <cstdint>
#include <vector>

namespace Qev::opencv::stereo_gc {

class MaxFlow {
public:
    using Capacity = std::int64_t;

    explicit MaxFlow(std::int32_t nodes);

    std::int32_t NodeCount() const { return m_nodes; }
    // Adds to the node's capacities from the source and to the sink.
    void AddTerminal(std::int32_t node, Capacity fromSource, Capacity toSink);
    // An edge from a to b of capacity `forward` and from b to a of `backward`.
    void AddEdge(std::int32_t a, std::int32_t b, Capacity forward, Capacity backward);

    // Runs once; the flow's value.
    Capacity Solve();
    // After Solve: whether the node stays on the source's side of the cut.
    bool OnSourceSide(std::int32_t node) const { return m_level[static_cast<std::size_t>(node)] >= 0; }

private:
    struct Arc {
        std::int32_t to;
        std::int32_t next;  // the node's next arc, or -1
        Capacity residual;
    };
    void Link(std::int32_t a, std::int32_t b, Capacity forward, Capacity backward);
    bool Levels();
    Capacity Push(std::int32_t node, Capacity limit);

    std::int32_t m_nodes;
    std::int32_t m_source;
    std::int32_t m_sink;
    std::vector<std::int32_t> m_first;  // each node's first arc, or -1; arc i ^ 1 is arc i's reverse
    std::vector<Arc> m_arcs;
    std::vector<std::int32_t> m_level;
    std::vector<std::int32_t> m_current;  // the arc each node's search goes on from
    std::vector<std::int32_t> m_queue;
};

}  // namespace Qev::opencv::stereo_gc
