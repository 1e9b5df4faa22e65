#pragma once
// The kernel block base on the interfaces of the subpatch classes, with the few
// helpers that every block of this folder uses: clock time, time stamps, views
// told about values the block sets itself, and activation by a predicate.
#include <string>

#include "kernel/blocks/kernel_block.h"
#include "kernel/patch/patch_impl.h"

namespace Qev {

// The patch that holds the block, or null.
CPatchImpl* PatchOf(IBlock* block);
// The class id of an object ("" without one).
std::string ClassIDOf(const IObject* object);

template <class I>
class CSubpatchKernelBlock : public CKernelBlockImplBase<I> {
public:
    CSubpatchKernelBlock(const OBJECT_CREATIONCTX* context, IKernel* kernel) : CKernelBlockImplBase<I>(context, kernel)
    {
    }

protected:
    void FireParameterValueChanged(IParameterPinSignature* parameter)
    {
        if (auto* events = dynamic_cast<IPatchModelEvents*>(this->GetEventDispatcher()))
            events->FireParameterValueChanged(this, parameter, parameter->GetDatatype());
    }

    // The engine executes the block while the predicate answers true.
    void ActivateOnPredicate(IBlockActivationPredicate* predicate)
    {
        IBlockSchedulingInfo* scheduling = this->GetSchedulingInfo();
        scheduling->SetOnPredicateActivation(true);
        scheduling->GetOnPredicateActivationInfo()->SetPredicate(predicate);
    }
};

}  // namespace Qev
