#pragma once
// The for loop: a subpatch that runs its inner patch for i from "begin" while
// i < "end" (a positive step) or i > "end" (a negative one), by "step". Inputs
// are taken once before the loop and outputs handed out once after it; input
// pin blocks with a feedback output pin block carry values from one iteration
// to the next. The three bounds are parameter pin blocks that the loop keeps in
// its inner patch ("kernel::index_begin", "kernel::index_end",
// "kernel::index_step"); for-loop index blocks inside output i.
//
// The iteration count is computed in 64 bits, so bounds near the int limits
// neither overflow nor loop forever.
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/blocks/subpatch/subpatch_block_base.h"

namespace Qev {

class CForLoopIndexBlockImpl;

// The number of iterations of (begin, end, step), or -1 when the settings would
// never end (step 0, or a step that leads away from the end).
std::int64_t ForLoopIterationCount(std::int32_t begin, std::int32_t end, std::int32_t step);

class CForLoopBlockImpl : public CSubpatchBlockBaseImpl {
public:
    CForLoopBlockImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);
    ~CForLoopBlockImpl() override;

    bool Execute() override;

protected:
    void OnPatchAssigned(IPatch* patch) override;
    bool OnInit() override;
    void OnDone() override;
    IClock* InnerClock() override;
    IEngineServices* InnerParentServices(IEngineServices* outer) override;

private:
    class CIterationClock;
    class CIterationServices;

    counted<IInt> m_begin;
    counted<IInt> m_end;
    counted<IInt> m_step;
    bool m_warned = false;
    std::vector<CForLoopIndexBlockImpl*> m_indexBlocks;
    counted<CIterationClock> m_iterationClock;
    std::unique_ptr<CIterationServices> m_iterationServices;  // outlives the inner engine
};

// Inside a for loop: outputs the index of the current iteration.
//
// Pins:
//   output "output" (kernel, int)
class CForLoopIndexBlockImpl : public CSubpatchKernelBlock<IKernelBlock>, public IBlockActivationPredicate {
public:
    CForLoopIndexBlockImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

    void SetIndex(std::int32_t index)
    {
        m_index = index;
        m_pending = true;
    }
    bool Evaluate() override { return m_pending; }

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override { m_output.reset(); }

private:
    counted<IInt> m_output;
    std::int32_t m_index = 0;
    bool m_pending = false;
};

}  // namespace Qev
