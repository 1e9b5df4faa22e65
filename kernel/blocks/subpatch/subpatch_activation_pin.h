#pragma once
// The subpatch activation pin block: inside an inner patch its trigger output
// fires once each time the containing subpatch or for-loop block is activated
// (once per activation, not once per loop iteration). Outside a subpatch it
// never fires.
//
// Pins:
//   output "output" (kernel, trigger)
#include "kernel/blocks/subpatch/subpatch_kernel_block.h"

namespace Qev {

class CSubpatchActivationPinBlockImpl : public CSubpatchKernelBlock<IKernelBlock>, public IBlockActivationPredicate {
public:
    CSubpatchActivationPinBlockImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

    // The containing block is being activated: fire in the next run.
    void Activate() { m_pending = true; }

    bool Evaluate() override { return m_pending; }

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override { m_output = nullptr; }

private:
    IDatatype* m_output = nullptr;
    bool m_pending = false;
};

}  // namespace Qev
