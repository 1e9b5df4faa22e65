#include "kernel/blocks/subpatch/subpatch_activation_pin.h"

namespace Qev {

namespace {

constexpr const char* kOutputID = "output";

}  // namespace

CSubpatchActivationPinBlockImpl::CSubpatchActivationPinBlockImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
    : CSubpatchKernelBlock(context, kernel)
{
    ActivateOnPredicate(this);
}

void CSubpatchActivationPinBlockImpl::InitSignature()
{
    RegisterOutput(pin_info(kOutputID)
                       .name("Output")
                       .description("This output is triggered each time the subpatch is activated")
                       .type_catalog_id(kKernelCatalogID)
                       .type_class_id("trigger"));
}

void CSubpatchActivationPinBlockImpl::CheckSignature() { GetOutputSignature(kOutputID); }

bool CSubpatchActivationPinBlockImpl::OnInit()
{
    m_output = interface_cast<IDatatype>(GetOutputSignature(kOutputID)->GetDatatype());
    m_pending = false;
    return true;
}

bool CSubpatchActivationPinBlockImpl::OnExecute()
{
    if (m_pending) {
        Stamp(m_output);
        m_pending = false;
    }
    return true;
}

}  // namespace Qev
