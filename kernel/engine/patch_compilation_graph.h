#pragma once
// The compilation view of a patch object: its blocks, their pins in signature
// order and the pins that links join across patch pins.
#include <memory_resource>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/files/page_arena.h"
#include "kernel/engine/patch_compilation.h"

namespace Qev {

class CPatchImpl;

class CPatchCompilationGraph final : public CompilationGraph {
public:
    explicit CPatchCompilationGraph(CPatchImpl& patch) : m_patch(patch) {}

    std::vector<IBlock*> Blocks() override;
    std::vector<Pin> Inputs(IBlock* block) override;
    std::vector<Pin> Outputs(IBlock* block) override;
    std::vector<Pin> Parameters(IBlock* block) override;
    Pin SyncIn(IBlock* block) override;
    Pin SyncOut(IBlock* block) override;
    std::vector<Pin> ConnectedPins(Pin pin) override;
    PinInfo Describe(Pin pin) override;
    std::int32_t RunLevel(IBlock* block) override;
    bool IsPlaceholder(IBlock* block) override;
    std::string PinID(Pin pin) override;

    // A compilation asks about each pin several times while the patch stays as
    // it is: between these two calls the answers are kept. Outside them every
    // question is asked of the patch as it is then.
    void BeginCompilation() { m_kept.emplace(); }
    void EndCompilation() { m_kept.reset(); }

private:
    using KeptPins = std::pmr::vector<Pin>;
    struct BlockPins {
        KeptPins inputs, outputs, parameters;
        Pin syncIn = nullptr, syncOut = nullptr;
    };
    // In an arena of their own (see tqc::PageArena).
    struct Kept {
        // Declared, so that the optional below knows Kept can be made before
        // the enclosing class is complete (clang asks then).
        Kept() {}
        tqc::PageArena arena;
        std::pmr::unordered_map<IBlock*, BlockPins> blocks{&arena};
        std::pmr::unordered_map<Pin, KeptPins> connected{&arena};
        std::pmr::unordered_map<Pin, PinInfo> described{&arena};
    };
    BlockPins AllPinsOf(IBlock* block);
    const BlockPins& KeptPinsOf(IBlock* block);
    bool IsSource(Pin pin);
    std::vector<Pin> AskConnectedPins(Pin pin);
    PinInfo AskDescribe(Pin pin);

    CPatchImpl& m_patch;
    std::optional<Kept> m_kept;
};

}  // namespace Qev
