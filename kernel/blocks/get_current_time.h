#pragma once
// Outputs the clock's time, or the time at which the engine's current step
// started (the same for every block of that step).
//
// Pins:
//   parameter "selector" (kernel, int)  0 Current time, 1 Step time; default 0
//   output    "time"     (kernel, time)
#include "kernel/blocks/kernel_block.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CGetCurrentTimeImpl final : public CKernelBlock {
public:
    CGetCurrentTimeImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel) : CKernelBlock(context, kernel) {}

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override { m_selector.reset(); }
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override { m_output.reset(); }

private:
    counted<IInt> m_selector;
    counted<ITime> m_output;
};

}  // namespace Qev
