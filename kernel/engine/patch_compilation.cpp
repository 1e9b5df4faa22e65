// Block selection, link classification and the ordering of a patch's blocks.
#include "kernel/engine/patch_compilation.h"

#include <algorithm>
#include <functional>

namespace Qev {

using PinKind = CompilationGraph::PinKind;

namespace {

bool IsRequired(const CompilationGraph::PinInfo& info)
{
    return info.kind == PinKind::Input && (info.requiredForInitialization || info.requiredForExecution);
}

}  // namespace

std::vector<CPatchCompilation::Pin> CPatchCompilation::SortedConnectedPins(Pin pin) const
{
    std::vector<Pin> pins = m_graph.ConnectedPins(pin);
    std::sort(pins.begin(), pins.end(), std::less<Pin>());
    pins.erase(std::unique(pins.begin(), pins.end()), pins.end());
    return pins;
}

std::vector<IBlock*> CPatchCompilation::Compile(std::int32_t runLevel)
{
    SelectBlocks(runLevel);
    IgnoreExcludedLinks();
    ClassifyLinks();
    CountPendingLinks();
    FindStartBlocks();
    return SortBlocks();
}

// ---- Selection ---------------------------------------------------------------

bool CPatchCompilation::HasRequiredInputsLinked(IBlock* block)
{
    for (Pin input : m_graph.Inputs(block))
        if (IsRequired(m_graph.Describe(input)) && m_graph.ConnectedPins(input).empty())
            return false;
    return true;
}

void CPatchCompilation::SelectBlocks(std::int32_t runLevel)
{
    m_excluded.clear();
    m_included.clear();
    std::set<IBlock*> excluded;
    for (IBlock* block : m_graph.Blocks()) {
        if (HasRequiredInputsLinked(block) && !m_graph.IsPlaceholder(block) && m_graph.RunLevel(block) >= runLevel) {
            m_included.insert(block);
        } else {
            m_excluded.push_back(block);
            excluded.insert(block);
        }
    }
    for (IBlock* block : excluded) {
        std::set<IBlock*> visited;
        ExcludeDependants(block, visited);
    }
}

// A block fed through a required input by an excluded block cannot run either.
void CPatchCompilation::ExcludeDependants(IBlock* block, std::set<IBlock*>& visited)
{
    if (m_included.erase(block) != 0)
        m_excluded.push_back(block);
    if (!visited.insert(block).second)
        return;
    for (Pin output : m_graph.Outputs(block)) {
        for (Pin target : SortedConnectedPins(output)) {
            const CompilationGraph::PinInfo info = m_graph.Describe(target);
            if (info.owner && IsRequired(info))
                ExcludeDependants(info.owner, visited);
        }
    }
}

// ---- Links -------------------------------------------------------------------

void CPatchCompilation::IgnoreExcludedLinks()
{
    m_ignored.clear();
    for (IBlock* block : m_excluded) {
        std::vector<Pin> targets = m_graph.Inputs(block);
        for (Pin parameter : m_graph.Parameters(block))
            targets.push_back(parameter);
        if (Pin syncIn = m_graph.SyncIn(block))
            targets.push_back(syncIn);
        for (Pin target : targets)
            for (Pin source : SortedConnectedPins(target))
                m_ignored.emplace(source, target);

        std::vector<Pin> sources = m_graph.Outputs(block);
        if (Pin syncOut = m_graph.SyncOut(block))
            sources.push_back(syncOut);
        for (Pin source : sources)
            for (Pin target : SortedConnectedPins(source))
                m_ignored.emplace(source, target);
    }
}

std::vector<std::pair<CPatchCompilation::Pin, std::set<CPatchCompilation::Link>*>>
CPatchCompilation::TargetPins(IBlock* block)
{
    std::vector<std::pair<Pin, std::set<Link>*>> pins;
    for (Pin input : m_graph.Inputs(block))
        pins.emplace_back(input, m_graph.Describe(input).requiredForInitialization ? &m_required : &m_optional);
    for (Pin parameter : m_graph.Parameters(block))
        pins.emplace_back(parameter, &m_parameterLinks);
    if (Pin syncIn = m_graph.SyncIn(block))
        pins.emplace_back(syncIn, &m_required);
    return pins;
}

void CPatchCompilation::ClassifyLinks()
{
    m_required.clear();
    m_optional.clear();
    m_parameterLinks.clear();
    for (IBlock* block : m_included)
        for (const auto& [target, destination] : TargetPins(block))
            for (Pin source : SortedConnectedPins(target))
                if (m_graph.Describe(source).owner && !m_ignored.count({source, target}))
                    destination->emplace(source, target);
}

void CPatchCompilation::CountPendingLinks()
{
    m_pending.clear();
    for (IBlock* block : m_included) {
        PendingCounts counts;
        for (const auto& [target, destination] : TargetPins(block)) {
            for (Pin source : SortedConnectedPins(target)) {
                const Link link(source, target);
                if (!m_graph.Describe(source).owner || m_ignored.count(link))
                    continue;
                if (m_required.count(link))
                    ++counts.required;
                else if (m_optional.count(link))
                    ++counts.optional;
                else if (m_parameterLinks.count(link))
                    ++counts.parameter;
            }
        }
        m_pending[block] = counts;
    }
}

void CPatchCompilation::FindStartBlocks()
{
    m_free.clear();
    m_parameterOnly.clear();
    m_optionalOnly.clear();
    for (IBlock* block : m_included) {
        const PendingCounts& counts = m_pending[block];
        if (counts.required != 0)
            continue;
        if (counts.optional != 0)
            m_optionalOnly.insert(block);
        else if (counts.parameter != 0)
            m_parameterOnly.insert(block);
        else
            m_free.insert(block);
    }
}

// ---- Ordering ----------------------------------------------------------------

void CPatchCompilation::VisitBlock(IBlock* block, std::vector<IBlock*>& parameterWaiting,
                                   std::vector<IBlock*>& optionalWaiting, std::vector<IBlock*>& order,
                                   std::set<IBlock*>& placed)
{
    if (!placed.insert(block).second)
        return;
    order.push_back(block);
    for (Pin output : m_graph.Outputs(block))
        ReleaseLinksFrom(output, parameterWaiting, optionalWaiting, order, placed);
    if (Pin syncOut = m_graph.SyncOut(block))
        ReleaseLinksFrom(syncOut, parameterWaiting, optionalWaiting, order, placed);
}

void CPatchCompilation::ReleaseLinksFrom(Pin source, std::vector<IBlock*>& parameterWaiting,
                                         std::vector<IBlock*>& optionalWaiting, std::vector<IBlock*>& order,
                                         std::set<IBlock*>& placed)
{
    for (Pin target : SortedConnectedPins(source)) {
        const Link link(source, target);
        IBlock* owner = m_graph.Describe(target).owner;
        if (!owner || m_ignored.count(link) || placed.count(owner))
            continue;
        const auto pending = m_pending.find(owner);
        if (pending == m_pending.end())
            continue;  // not a block of this run
        PendingCounts& counts = pending->second;
        if (m_required.count(link))
            --counts.required;
        else if (m_optional.count(link))
            --counts.optional;
        else
            --counts.parameter;
        if (counts.AllReleased())
            VisitBlock(owner, parameterWaiting, optionalWaiting, order, placed);
        else if (counts.required == 0)
            (counts.optional != 0 ? optionalWaiting : parameterWaiting).push_back(owner);
    }
}

std::vector<IBlock*> CPatchCompilation::SortBlocks()
{
    std::vector<IBlock*> order;
    std::set<IBlock*> placed;
    std::vector<IBlock*> parameterWaiting;
    std::vector<IBlock*> optionalWaiting;
    for (const std::set<IBlock*>* start : {&m_free, &m_parameterOnly, &m_optionalOnly})
        for (IBlock* block : *start)
            VisitBlock(block, parameterWaiting, optionalWaiting, order, placed);
    // From here on every block released that still waits goes to the optional
    // list, which grows while it is walked.
    for (IBlock* block : parameterWaiting)
        VisitBlock(block, optionalWaiting, optionalWaiting, order, placed);
    for (std::size_t i = 0; i < optionalWaiting.size(); ++i)
        VisitBlock(optionalWaiting[i], optionalWaiting, optionalWaiting, order, placed);
    return order;
}

// ---- Reachability ------------------------------------------------------------

bool CPatchCompilation::IsReachable(IBlock* from, IBlock* to, const std::set<IBlock*>& stop) const
{
    std::set<IBlock*> visited;
    return Reach(from, to, stop, visited);
}

// A block of the stop set ends only its own branch; every block is walked
// through once, so cycles through parameters or optional inputs end.
bool CPatchCompilation::Reach(IBlock* from, IBlock* to, const std::set<IBlock*>& stop,
                              std::set<IBlock*>& visited) const
{
    if (!visited.insert(from).second)
        return false;
    for (Pin output : m_graph.Outputs(from)) {
        for (Pin target : SortedConnectedPins(output)) {
            IBlock* owner = m_graph.Describe(target).owner;
            if (!owner || m_ignored.count({output, target}))
                continue;
            if (owner == to)
                return true;
            if (!stop.count(owner) && Reach(owner, to, stop, visited))
                return true;
        }
    }
    return false;
}

}  // namespace Qev
