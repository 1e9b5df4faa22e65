#include "kernel/blocks/snapshot.h"

#include <tuple>

#include "kernel/objects/datatype_helpers.h"
#include "kernel/patch/patch_model_support.h"

namespace Qev {

namespace {

constexpr const char* kLoadID = "load";
constexpr const char* kResetID = "reset";
constexpr const char* kContinuousID = "continuous_output";
constexpr const char* kInputID = "input";
constexpr const char* kOutputID = "output";

}  // namespace

CSnapshotImpl::CSnapshotImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel) : CKernelBlock(context, kernel)
{
    ActivateOnInputs({kInputID});
}

void CSnapshotImpl::InitSignature()
{
    for (const auto& [id, name, description] :
         {std::tuple{kLoadID, "Load", "Load new value of datatype in the internal memory."},
          std::tuple{kResetID, "Reset", "Reset value of datatype in the internal memory"}})
        RegisterParameter(pin_info(id)
                              .name(name)
                              .description(description)
                              .type_catalog_id(kKernelCatalogID)
                              .type_class_id("trigger")
                              .run_time(true)
                              .design_time(false));
    interface_cast<IBool>(RegisterParameter(pin_info(kContinuousID)
                                                .name("Continuous Output")
                                                .description("Generate a new copy of snapshot datatype on every "
                                                             "block activation")
                                                .type_catalog_id(kKernelCatalogID)
                                                .type_class_id("bool"))
                              ->GetDatatype())
        ->SetValue(kSnapshotContinuousDefault);
    RegisterInput(pin_info(kInputID)
                      .name("Input")
                      .description("Input stored in the internal memory.")
                      .type_catalog_id(kKernelCatalogID)
                      .type_class_id("generic_datatype")
                      .required(true)
                      .read_write(true));
    RegisterOutput(pin_info(kOutputID)
                       .name("Output")
                       .description("Datatype stored in the internal memory and propagated to the output.")
                       .type_catalog_id(kKernelCatalogID)
                       .type_class_id("generic_datatype")
                       .inherited_id(kInputID));
    Bind();
}

void CSnapshotImpl::Bind()
{
    m_continuous.reset(GetParameterDatatype<IBool>(kContinuousID));
    m_load = GetParameterSignature(kLoadID);
    m_reset = GetParameterSignature(kResetID);
}

void CSnapshotImpl::CheckSignature()
{
    Bind();
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
}

void CSnapshotImpl::OnChangedParameter(IParameterPinSignature* parameter)
{
    if (parameter == m_load)
        m_loadPending = true;
    else if (parameter == m_reset)
        m_resetPending = true;
}

bool CSnapshotImpl::OnInit()
{
    return ReportingErrors([this] {
        m_input = interface_cast<IDatatype>(GetInputSignature(kInputID)->GetDatatype());
        m_output = interface_cast<IDatatype>(GetOutputSignature(kOutputID)->GetDatatype());
        m_output->Init(m_input->GetInitInfo());
        m_memory.reset(NewDatatypeOfClass(GetKernelServices(), m_input->GetClass(), m_input->GetInitInfo()));
        CopyDatatype(m_memory.get(), m_input);
        m_loadPending = false;
        m_resetPending = false;
    });
}

bool CSnapshotImpl::OnExecute()
{
    return ReportingErrors([this] {
        const bool load = m_loadPending.exchange(false);
        const bool reset = m_resetPending.exchange(false);
        if (load)
            CopyDatatype(m_memory.get(), m_input);
        else if (reset)
            m_memory.reset(NewDatatypeOfClass(GetKernelServices(), m_memory->GetClass(), m_memory->GetInitInfo()));
        if (m_continuous->GetValue() || load || reset)
            CopyDatatype(m_output, m_memory.get(), PassTime());
    });
}

}  // namespace Qev
