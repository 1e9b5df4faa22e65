#pragma once
// Compilation of a patch into the order in which its blocks execute.
//
// Compilation decides which blocks of the patch take part in a run, marks the
// links that the run ignores (those of the blocks left out), classifies the
// other links by what they feed, and orders the blocks so that every block
// comes after the blocks that feed its inputs required for initialization and
// its sync-in pin. Cycles through other links (optional inputs, parameters)
// are opened at the block that receives such a link; a cycle made only of
// required and sync links cannot be ordered, and the order then holds fewer
// blocks than were included.
//
// Every set here is ordered by object identity (the address of the block or
// pin), so an order depends only on which objects the patch holds, never on
// labels or creation order.
#include <cstdint>
#include <map>
#include <memory_resource>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/files/page_arena.h"
#include "qev/IBlock.h"

namespace Qev {

// The view of a patch that compilation needs. The engine implements it over
// the patch object; a pin is known by its identity only.
class CompilationGraph {
public:
    using Pin = const void*;
    enum class PinKind { Input, Output, Parameter, SyncIn, SyncOut, Other };
    struct PinInfo {
        IBlock* owner = nullptr;  // null for a pin that is not a block pin
        PinKind kind = PinKind::Other;
        bool requiredForInitialization = false;
        bool requiredForExecution = false;
    };

    // The patch's blocks in the order of its block collection.
    virtual std::vector<IBlock*> Blocks() = 0;
    // A block's pins in the order of its signature's collections; parameters
    // are followed by the standard kernel parameters. A missing sync pin is null.
    virtual std::vector<Pin> Inputs(IBlock* block) = 0;
    virtual std::vector<Pin> Outputs(IBlock* block) = 0;
    virtual std::vector<Pin> Parameters(IBlock* block) = 0;
    virtual Pin SyncIn(IBlock* block) = 0;
    virtual Pin SyncOut(IBlock* block) = 0;
    // The block pins reached from the pin through links and patch pins, the pin
    // itself left out: the sources of a target pin, the targets of a source pin.
    virtual std::vector<Pin> ConnectedPins(Pin pin) = 0;
    virtual PinInfo Describe(Pin pin) = 0;
    virtual std::int32_t RunLevel(IBlock* block) = 0;
    // The block that stands in for a class the patch storage could not create.
    virtual bool IsPlaceholder(IBlock* block) = 0;
    // The pin's id in its block's signature, for the messages that name it
    // (empty: not known).
    virtual std::string PinID(Pin pin) { return {}; }

protected:
    ~CompilationGraph() = default;
};

class CPatchCompilation {
public:
    using Pin = CompilationGraph::Pin;
    using Link = std::pair<Pin, Pin>;  // (source, target)
    struct PendingCounts {
        std::int32_t required = 0;
        std::int32_t optional = 0;
        std::int32_t parameter = 0;
        bool AllReleased() const { return required == 0 && optional == 0 && parameter == 0; }
    };

    explicit CPatchCompilation(CompilationGraph& graph) : m_graph(graph) {}

    // The steps in the order in which the engine runs them; the size of the
    // order that SortBlocks returns is then compared with the included set.
    void SelectBlocks(std::int32_t runLevel);
    void IgnoreExcludedLinks();
    void ClassifyLinks();
    void CountPendingLinks();
    void FindStartBlocks();
    std::vector<IBlock*> SortBlocks();
    // All of the above.
    std::vector<IBlock*> Compile(std::int32_t runLevel);

    // Whether `to` can be reached from `from` along links that the run does
    // not ignore, without walking through a block of the stop set.
    bool IsReachable(IBlock* from, IBlock* to, const std::set<IBlock*>& stop) const;

    const std::set<IBlock*>& IncludedBlocks() const { return m_included; }
    // In the order in which they were excluded.
    const std::vector<IBlock*>& ExcludedBlocks() const { return m_excluded; }
    // Why each excluded block is, in the same order: a placeholder, a run
    // level below the run's, a required input that nothing feeds, or a
    // required input fed by a block excluded before it.
    struct Exclusion {
        enum Why { kPlaceholder, kRunLevel, kUnfedInput, kFedByExcluded };
        IBlock* block = nullptr;
        Why why = kUnfedInput;
        Pin input = nullptr;     // the input concerned (kUnfedInput, kFedByExcluded)
        IBlock* by = nullptr;    // the excluded block that feeds it (kFedByExcluded)
        // Left out on purpose: a block of a lower run level, or one fed by
        // such a block only.
        bool intended = false;
    };
    const std::vector<Exclusion>& Exclusions() const { return m_exclusions; }
    // Whether the blocks that end the patch (those whose outputs feed no
    // block) are all excluded, one of them at least not on purpose (see
    // Exclusion::intended): then nothing of the patch runs to its end. False
    // for a patch without blocks.
    bool EveryEndExcluded() const;
    void ClearExcludedBlocks() { m_excluded.clear(); }
    // Forgets what only the ordering reads: the included blocks, the links
    // by kind, the pending counts and the start sets. The excluded blocks and
    // the ignored links, which IsReachable reads, stay.
    void ReleaseOrderingSets();
    const std::set<Link>& IgnoredLinks() const { return m_ignored; }
    const std::set<Link>& RequiredLinks() const { return m_required; }
    const std::set<Link>& OptionalLinks() const { return m_optional; }
    const std::set<Link>& ParameterLinks() const { return m_parameterLinks; }
    const std::map<IBlock*, PendingCounts>& PendingLinks() const { return m_pending; }
    const std::set<IBlock*>& FreeBlocks() const { return m_free; }
    const std::set<IBlock*>& ParameterOnlyBlocks() const { return m_parameterOnly; }
    const std::set<IBlock*>& OptionalOnlyBlocks() const { return m_optionalOnly; }

private:
    // The pins of a block that links run into, in signature order, each with
    // the set its links belong to.
    std::vector<std::pair<Pin, std::set<Link>*>> TargetPins(IBlock* block);
    // The pins linked to the pin, sorted and each once. While Compile runs,
    // each pin's answer is asked of the graph once: the steps ask again and
    // again of one unchanged patch.
    std::vector<Pin> SortedConnectedPins(Pin pin) const;
    bool HasRequiredInputsLinked(IBlock* block);
    void ExcludeDependants(IBlock* block, std::set<IBlock*>& visited, bool intended);
    void VisitBlock(IBlock* block, std::vector<IBlock*>& parameterWaiting, std::vector<IBlock*>& optionalWaiting,
                    std::vector<IBlock*>& order, std::set<IBlock*>& placed);
    // Releases one link: the block it runs into when that was its last pending
    // link, else null (a block still waiting only for optional or parameter
    // links is parked on its waiting list).
    IBlock* ReleaseLink(Pin source, Pin target, std::vector<IBlock*>& parameterWaiting,
                        std::vector<IBlock*>& optionalWaiting, const std::set<IBlock*>& placed);

    CompilationGraph& m_graph;
    std::set<IBlock*> m_included;
    std::vector<IBlock*> m_excluded;
    std::vector<Exclusion> m_exclusions;
    std::set<Link> m_ignored;
    std::set<Link> m_required;
    std::set<Link> m_optional;
    std::set<Link> m_parameterLinks;
    std::map<IBlock*, PendingCounts> m_pending;
    std::set<IBlock*> m_free;
    std::set<IBlock*> m_parameterOnly;
    std::set<IBlock*> m_optionalOnly;
    // While Compile runs, in an arena of their own (see tqc::PageArena).
    struct Remembered {
        // Declared, so that the optional below knows Remembered can be made
        // before the enclosing class is complete (clang asks then).
        Remembered() {}
        tqc::PageArena arena;
        std::pmr::unordered_map<Pin, std::pmr::vector<Pin>> connected{&arena};
    };
    mutable std::optional<Remembered> m_remembered;
};

}  // namespace Qev
