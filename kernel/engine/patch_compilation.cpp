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
    if (m_remembered)
        if (const auto known = m_remembered->connected.find(pin); known != m_remembered->connected.end())
            return {known->second.begin(), known->second.end()};
    std::vector<Pin> pins = m_graph.ConnectedPins(pin);
    std::sort(pins.begin(), pins.end(), std::less<Pin>());
    pins.erase(std::unique(pins.begin(), pins.end()), pins.end());
    if (m_remembered)
        m_remembered->connected.emplace(pin, std::pmr::vector<Pin>(pins.begin(), pins.end(), &m_remembered->arena));
    return pins;
}

std::vector<IBlock*> CPatchCompilation::Compile(std::int32_t runLevel)
{
    struct Remembering {
        CPatchCompilation& compilation;
        explicit Remembering(CPatchCompilation& c) : compilation(c) { compilation.m_remembered.emplace(); }
        ~Remembering() { compilation.m_remembered.reset(); }
    } remembering(*this);
    SelectBlocks(runLevel);
    IgnoreExcludedLinks();
    ClassifyLinks();
    CountPendingLinks();
    FindStartBlocks();
    return SortBlocks();
}

void CPatchCompilation::ReleaseOrderingSets()
{
    m_included = {};
    m_required = {};
    m_optional = {};
    m_parameterLinks = {};
    m_pending = {};
    m_free = {};
    m_parameterOnly = {};
    m_optionalOnly = {};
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
    m_exclusions.clear();
    m_included.clear();
    std::set<IBlock*> excluded;
    for (IBlock* block : m_graph.Blocks()) {
        if (HasRequiredInputsLinked(block) && !m_graph.IsPlaceholder(block) && m_graph.RunLevel(block) >= runLevel) {
            m_included.insert(block);
        } else {
            m_excluded.push_back(block);
            excluded.insert(block);
            Exclusion exclusion{block, Exclusion::kUnfedInput, nullptr, nullptr, false};
            if (m_graph.IsPlaceholder(block)) {
                exclusion.why = Exclusion::kPlaceholder;
            } else if (m_graph.RunLevel(block) < runLevel) {
                exclusion.why = Exclusion::kRunLevel;
                exclusion.intended = true;
            } else {
                for (Pin input : m_graph.Inputs(block))
                    if (IsRequired(m_graph.Describe(input)) && m_graph.ConnectedPins(input).empty()) {
                        exclusion.input = input;
                        break;
                    }
            }
            m_exclusions.push_back(exclusion);
        }
    }
    // Those left out on purpose first: a block fed by one of them only is
    // left out on purpose too.
    for (const bool intended : {true, false})
        for (IBlock* block : excluded) {
            const auto found = std::find_if(m_exclusions.begin(), m_exclusions.end(),
                                            [block](const Exclusion& e) { return e.block == block; });
            if (found == m_exclusions.end() || found->intended != intended)
                continue;
            std::set<IBlock*> visited;
            ExcludeDependants(block, visited, intended);
        }
}

// A block fed through a required input by an excluded block cannot run either.
// Depth first, in the order of the outputs and their connected pins, on a
// stack of its own: a chain of any length is walked without recursion.
void CPatchCompilation::ExcludeDependants(IBlock* block, std::set<IBlock*>& visited, bool intended)
{
    struct Dependant {
        IBlock* block;
        Pin input;
    };
    struct Frame {
        IBlock* block;
        std::vector<Dependant> dependants;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    const auto enter = [&](IBlock* entered, IBlock* by, Pin input) {
        if (m_included.erase(entered) != 0) {
            m_excluded.push_back(entered);
            m_exclusions.push_back({entered, Exclusion::kFedByExcluded, input, by, intended});
        }
        if (!visited.insert(entered).second)
            return;
        Frame frame{entered, {}, 0};
        for (Pin output : m_graph.Outputs(entered)) {
            for (Pin target : SortedConnectedPins(output)) {
                const CompilationGraph::PinInfo info = m_graph.Describe(target);
                if (info.owner && IsRequired(info))
                    frame.dependants.push_back({info.owner, target});
            }
        }
        stack.push_back(std::move(frame));
    };
    enter(block, nullptr, nullptr);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.dependants.size()) {
            stack.pop_back();
            continue;
        }
        const Dependant next = top.dependants[top.next++];
        enter(next.block, top.block, next.input);
    }
}

bool CPatchCompilation::EveryEndExcluded() const
{
    // Only a block excluded not on purpose makes the ends' exclusion a fault:
    // with none, the graph needs no walk.
    if (std::all_of(m_exclusions.begin(), m_exclusions.end(),
                    [](const Exclusion& exclusion) { return exclusion.intended; }))
        return false;
    std::set<IBlock*> excluded(m_excluded.begin(), m_excluded.end());
    bool anEnd = false;
    for (IBlock* block : m_graph.Blocks()) {
        bool feeds = false;
        for (Pin output : m_graph.Outputs(block)) {
            for (Pin target : SortedConnectedPins(output))
                if (m_graph.Describe(target).owner) {
                    feeds = true;
                    break;
                }
            if (feeds)
                break;
        }
        if (feeds)
            continue;
        anEnd = true;
        if (!excluded.count(block))
            return false;
    }
    return anEnd;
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

// Places the block and, depth first, every block that the links from its
// outputs and its sync-out pin release completely, right after the block whose
// output released the last of its links. The walk keeps its own stack: one
// frame per placed block being released from, so that a chain of any length
// is ordered without recursion.
void CPatchCompilation::VisitBlock(IBlock* block, std::vector<IBlock*>& parameterWaiting,
                                   std::vector<IBlock*>& optionalWaiting, std::vector<IBlock*>& order,
                                   std::set<IBlock*>& placed)
{
    struct Frame {
        std::vector<Pin> sources;  // the outputs, then the sync-out pin
        std::size_t nextSource = 0;
        Pin source = nullptr;
        std::vector<Pin> targets;  // those of the source being released
        std::size_t nextTarget = 0;
    };
    std::vector<Frame> stack;
    const auto place = [&](IBlock* placedBlock) {
        if (!placed.insert(placedBlock).second)
            return;
        order.push_back(placedBlock);
        Frame frame;
        frame.sources = m_graph.Outputs(placedBlock);
        if (Pin syncOut = m_graph.SyncOut(placedBlock))
            frame.sources.push_back(syncOut);
        stack.push_back(std::move(frame));
    };
    place(block);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.nextTarget < top.targets.size()) {
            const Pin target = top.targets[top.nextTarget++];
            if (IBlock* released = ReleaseLink(top.source, target, parameterWaiting, optionalWaiting, placed))
                place(released);
        } else if (top.nextSource < top.sources.size()) {
            top.source = top.sources[top.nextSource++];
            top.targets = SortedConnectedPins(top.source);
            top.nextTarget = 0;
        } else {
            stack.pop_back();
        }
    }
}

IBlock* CPatchCompilation::ReleaseLink(Pin source, Pin target, std::vector<IBlock*>& parameterWaiting,
                                       std::vector<IBlock*>& optionalWaiting, const std::set<IBlock*>& placed)
{
    const Link link(source, target);
    IBlock* owner = m_graph.Describe(target).owner;
    if (!owner || m_ignored.count(link) || placed.count(owner))
        return nullptr;
    const auto pending = m_pending.find(owner);
    if (pending == m_pending.end())
        return nullptr;  // not a block of this run
    PendingCounts& counts = pending->second;
    if (m_required.count(link))
        --counts.required;
    else if (m_optional.count(link))
        --counts.optional;
    else
        --counts.parameter;
    if (counts.AllReleased())
        return owner;
    if (counts.required == 0)
        (counts.optional != 0 ? optionalWaiting : parameterWaiting).push_back(owner);
    return nullptr;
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

// A block of the stop set ends only its own branch; every block is walked
// through once, so cycles through parameters or optional inputs end. The
// blocks still to walk through wait on a list, not on the call stack.
bool CPatchCompilation::IsReachable(IBlock* from, IBlock* to, const std::set<IBlock*>& stop) const
{
    std::set<IBlock*> visited{from};
    std::vector<IBlock*> pending{from};
    while (!pending.empty()) {
        IBlock* block = pending.back();
        pending.pop_back();
        for (Pin output : m_graph.Outputs(block)) {
            for (Pin target : SortedConnectedPins(output)) {
                IBlock* owner = m_graph.Describe(target).owner;
                if (!owner || m_ignored.count({output, target}))
                    continue;
                if (owner == to)
                    return true;
                if (!stop.count(owner) && visited.insert(owner).second)
                    pending.push_back(owner);
            }
        }
    }
    return false;
}

}  // namespace Qev
