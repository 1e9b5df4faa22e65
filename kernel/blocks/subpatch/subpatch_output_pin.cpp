#include "kernel/blocks/subpatch/subpatch_output_pin.h"

#include "kernel/objects/datatype_helpers.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input";

bool SameInitInfo(IDatatypeInitInfo* a, IDatatypeInitInfo* b) { return (!a && !b) || (a && b && a->IsEqual(b)); }

}  // namespace

CSubpatchOutputPinBlockImpl::CSubpatchOutputPinBlockImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
    : CSubpatchDataFlowPinBlockImpl(context, kernel)
{
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    scheduling->SetEventBasedActivation(true);
    scheduling->GetEventBasedActivationInfo()->SetInputActivation(kInputID, true);
}

void CSubpatchOutputPinBlockImpl::OnDatatypeClassChanged()
{
    RegisterInput(pin_info(kInputID)
                      .name("Input")
                      .type_catalog_id(PinCatalogID())
                      .type_class_id(PinClassID())
                      .read_write(IsInplace()));
    FireSignatureChanged();
}

void CSubpatchOutputPinBlockImpl::DoneSignature()
{
    CSubpatchDataFlowPinBlockImpl::DoneSignature();
    m_outerPin.reset();
}

bool CSubpatchOutputPinBlockImpl::OnInit()
{
    if (!m_outerPin) {
        NotifyWarning("CSubpatchOutputPinBlockImpl::Init -- NULL output pin\nThis usually happens when putting a "
                      "subpatch output pin in a top level patch, which is useless!\n");
        return true;
    }
    IBlockPinSignature* outer = m_outerPin->GetPinSignature();
    if (!outer) {
        NotifyError("CSubpatchOutputPinBlockImpl::Init -- NULL output pin signature\n");
        return false;
    }
    m_inputDatatype.reset(GetInputSignature(kInputID)->GetDatatype());
    if (!m_inputDatatype) {
        NotifyError("CSubpatchOutputPinBlockImpl::Init -- NULL input datatype\n");
        return false;
    }
    IKernelServices* services = GetKernelServices();
    m_capturedValue.reset(
        NewDatatypeOfClass(services, m_inputDatatype->GetClass(), m_inputDatatype->GetInitInfo()));
    m_captured = false;
    if (!outer->GetDatatype()) {
        // A generic subpatch output takes the class of the value inside.
        auto& signature = *interface_cast<IBlockSignatureOperations>(
            interface_cast<IBlockOperations>(m_outerPin->GetBlock())->GetSignature());
        signature.SetOutputDatatype(outer->GetID(), CatalogIDOf(services, m_inputDatatype->GetClass()).c_str(),
                                    m_inputDatatype->GetClass()->GetID());
    }
    m_outerDatatype.reset(outer->GetDatatype());
    if (!m_outerDatatype) {
        NotifyError("CSubpatchOutputPinBlockImpl::Init -- NULL output datatype\n");
        return false;
    }
    m_outerDatatype->Init(m_inputDatatype->GetInitInfo());
    return true;
}

bool CSubpatchOutputPinBlockImpl::OnExecute()
{
    if (!m_inputDatatype || !m_capturedValue)
        return true;
    if (IsInplace())
        SwapDatatype(m_capturedValue.get(), m_inputDatatype.get());
    else
        CopyDatatype(m_capturedValue.get(), m_inputDatatype.get());
    m_captured = true;
    return true;
}

void CSubpatchOutputPinBlockImpl::PublishOutputValue()
{
    if (!m_captured || !m_outerDatatype)
        return;
    SwapDatatype(m_outerDatatype.get(), m_capturedValue.get());
    m_captured = false;
    Stamp(m_outerDatatype.get());
}

bool CSubpatchOutputPinBlockImpl::IsCompatibleWith(IDatatype* datatype) const
{
    return m_capturedValue && datatype && m_capturedValue->GetClass() == datatype->GetClass() &&
           SameInitInfo(m_capturedValue->GetInitInfo(), datatype->GetInitInfo());
}

void CSubpatchOutputPinBlockImpl::OnDone()
{
    m_outerDatatype.reset();
    m_inputDatatype.reset();
    m_capturedValue.reset();
    m_captured = false;
}

}  // namespace Qev
