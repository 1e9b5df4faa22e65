#include "kernel/blocks/delay_block.h"

#include "qev/IEngineServices.h"

namespace Qev {

namespace {

constexpr const char* kDelayID = "delay";
constexpr const char* kResetID = "reset";
constexpr const char* kInputID = "input";
constexpr const char* kOutputID = "output";

}  // namespace

CDelayImpl::CDelayImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel) : CKernelBlock(context, kernel)
{
    ActivateOnInputs({kInputID});
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

void CDelayImpl::InitSignature()
{
    RegisterParameter(pin_info(kDelayID)
                          .name("Delay")
                          .description("The amount of time after wich the input datatype is propagated to the "
                                       "output.")
                          .type_catalog_id(kKernelCatalogID)
                          .type_class_id("time"));
    m_delay.reset(GetParameterDatatype<ITime>(kDelayID));
    m_delay->SetValue(kDelayDefault);
    RegisterParameter(pin_info(kResetID)
                          .name("Reset")
                          .description("Reset the status of the block by discarding the datatypes being stored. New "
                                       "datatypes will be processed normally (i.e.., will be delayed)")
                          .type_catalog_id(kKernelCatalogID)
                          .type_class_id("trigger")
                          .design_time(false)
                          .run_time(true));
    m_input = RegisterInput(pin_info(kInputID)
                                .name("Input")
                                .description("Input datatype which will be delayed before being sent out. The block "
                                             "doesn't stop the execution of the patch during the time of delay. ")
                                .type_catalog_id(kKernelCatalogID)
                                .type_class_id("generic_datatype")
                                .required(true)
                                .read_write(true));
    RegisterOutput(pin_info(kOutputID)
                       .name("Output")
                       .description("Output datatype (delayed)")
                       .type_catalog_id(kKernelCatalogID)
                       .type_class_id("generic_datatype")
                       .inherited_id(kInputID));
}

void CDelayImpl::CheckSignature()
{
    m_delay.reset(GetParameterDatatype<ITime>(kDelayID));
    GetParameterSignature(kResetID);
    m_input = GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
}

void CDelayImpl::OnChangedParameter(const std::string& id)
{
    if (id == kResetID)
        m_resetRequested = true;
}

bool CDelayImpl::OnInit()
{
    return ReportingErrors([this] {
        IDatatype* input = interface_cast<IDatatype>(m_input->GetDatatype());
        m_output = interface_cast<IDatatype>(GetOutputSignature(kOutputID)->GetDatatype());
        m_output->Init(input->GetInitInfo());
        m_pending.clear();
        m_resetRequested = false;
    });
}

bool CDelayImpl::OnExecute()
{
    ReportingErrors([this] {
        const TIME now = Now();
        const TIME step = GetEngineServices()->GetCurrentTime();
        // A reset discards what waited before this activation.
        if (m_resetRequested.exchange(false))
            m_pending.clear();
        if (HasNewValue(m_input)) {
            IDatatype* input = m_input->GetDatatype();
            counted<IDatatype> arrived(CreateDatatypeLike(GetKernelServices(), input));
            SwapDatatype(arrived.get(), input);
            // A delay beyond the end of time keeps the value waiting for ever.
            m_pending.emplace(SaturatingAdd(now, m_delay->GetValue()), std::move(arrived));
        }
        if (!m_pending.empty() && m_pending.begin()->first <= now) {
            SwapDatatype(m_output, m_pending.begin()->second.get());
            m_pending.erase(m_pending.begin());
            m_output->SetCreationTime(now);
        }
        if (!m_pending.empty())
            GetSchedulingInfo()->GetOnRequestActivationInfo()->GetActivationRequest()->RequestActivation(
                SaturatingAdd(m_pending.begin()->first, -step));
    });
    return true;
}

void CDelayImpl::OnDone()
{
    m_output = nullptr;
    m_pending.clear();
}

}  // namespace Qev
