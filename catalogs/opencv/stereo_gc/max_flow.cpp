#include "catalogs/opencv/stereo_gc/max_flow.h"

#include <algorithm>
#include <limits>

namespace Qev::opencv::stereo_gc {

MaxFlow::MaxFlow(std::int32_t nodes)
    : m_nodes(nodes), m_source(nodes), m_sink(nodes + 1), m_first(static_cast<std::size_t>(nodes) + 2, -1)
{
    m_arcs.reserve(static_cast<std::size_t>(nodes) * 6);
}

void MaxFlow::Link(std::int32_t a, std::int32_t b, Capacity forward, Capacity backward)
{
    const auto index = static_cast<std::int32_t>(m_arcs.size());
    m_arcs.push_back({b, m_first[static_cast<std::size_t>(a)], forward});
    m_first[static_cast<std::size_t>(a)] = index;
    m_arcs.push_back({a, m_first[static_cast<std::size_t>(b)], backward});
    m_first[static_cast<std::size_t>(b)] = index + 1;
}

void MaxFlow::AddTerminal(std::int32_t node, Capacity fromSource, Capacity toSink)
{
    if (fromSource > 0)
        Link(m_source, node, fromSource, 0);
    if (toSink > 0)
        Link(node, m_sink, toSink, 0);
}

void MaxFlow::AddEdge(std::int32_t a, std::int32_t b, Capacity forward, Capacity backward)
{
    if (forward > 0 || backward > 0)
        Link(a, b, forward, backward);
}

bool MaxFlow::Levels()
{
    m_level.assign(m_first.size(), -1);
    m_queue.clear();
    m_level[static_cast<std::size_t>(m_source)] = 0;
    m_queue.push_back(m_source);
    for (std::size_t head = 0; head < m_queue.size(); ++head) {
        const std::int32_t node = m_queue[head];
        for (std::int32_t index = m_first[static_cast<std::size_t>(node)]; index >= 0;
             index = m_arcs[static_cast<std::size_t>(index)].next) {
            const Arc& arc = m_arcs[static_cast<std::size_t>(index)];
            if (arc.residual > 0 && m_level[static_cast<std::size_t>(arc.to)] < 0) {
                m_level[static_cast<std::size_t>(arc.to)] = m_level[static_cast<std::size_t>(node)] + 1;
                m_queue.push_back(arc.to);
            }
        }
    }
    return m_level[static_cast<std::size_t>(m_sink)] >= 0;
}

MaxFlow::Capacity MaxFlow::Push(std::int32_t node, Capacity limit)
{
    if (node == m_sink)
        return limit;
    const auto n = static_cast<std::size_t>(node);
    for (std::int32_t& index = m_current[n]; index >= 0; index = m_arcs[static_cast<std::size_t>(index)].next) {
        Arc& arc = m_arcs[static_cast<std::size_t>(index)];
        if (arc.residual <= 0 || m_level[static_cast<std::size_t>(arc.to)] != m_level[n] + 1)
            continue;
        const Capacity pushed = Push(arc.to, std::min(limit, arc.residual));
        if (pushed > 0) {
            arc.residual -= pushed;
            m_arcs[static_cast<std::size_t>(index ^ 1)].residual += pushed;
            return pushed;
        }
    }
    return 0;
}

MaxFlow::Capacity MaxFlow::Solve()
{
    Capacity total = 0;
    while (Levels()) {
        m_current = m_first;
        while (const Capacity pushed = Push(m_source, std::numeric_limits<Capacity>::max()))
            total += pushed;
    }
    return total;
}

}  // namespace Qev::opencv::stereo_gc
