#pragma once
// The compilation view of a patch object: its blocks, their pins in signature
// order and the pins that links join across patch pins.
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

private:
    CPatchImpl& m_patch;
};

}  // namespace Qev
