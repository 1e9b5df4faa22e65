#include "catalogs/gesture/trajectory/set_trajectory_properties.h"

#include "catalogs/gesture/gesture_messages.h"
#include "kernel/objects/pin_info.h"
#include "sdk/block_limits.h"

namespace Qev {

using namespace gesture;

void CSetTrajectoryPropertiesImpl::InitSignature()
{
    RegisterKernelInput(
        pin_info(kInputTrajectory).name(IDS_SET_INPUT_TRAJECTORY).description(IDS_SET_INPUT_TRAJECTORY_DESCRIPTION),
        "generic_datatype");
    RegisterKernelOutput(pin_info(kOutputTrajectory)
                             .name(IDS_SET_OUTPUT_TRAJECTORY)
                             .description(IDS_SET_OUTPUT_TRAJECTORY_DESCRIPTION)
                             .inherited_id(kInputTrajectory),
                         "generic_datatype");
    RegisterBoolParameter(pin_info(kModifyLabel).name(IDS_MODIFY_LABEL).description(IDS_MODIFY_LABEL_DESCRIPTION),
                          false);
    RegisterBoolParameter(pin_info(kModifySize).name(IDS_MODIFY_SIZE).description(IDS_MODIFY_SIZE_DESCRIPTION), false);
    RegisterStringParameter(pin_info(kLabel).name(IDS_SET_LABEL).description(IDS_SET_LABEL_DESCRIPTION).enabled(false),
                            kDefaultLabel);
    RegisterBoolParameter(
        pin_info(kIsSizeFixed).name(IDS_SET_IS_SIZE_FIXED).description(IDS_SET_IS_SIZE_FIXED_DESCRIPTION), false);
    pin_info maxSize(kMaxSize);
    maxSize.name(IDS_SET_MAX_SIZE).description(IDS_SET_MAX_SIZE_DESCRIPTION).enabled(false);
    maxSize.int_domain(true).lower_bound(kMinimumMaxSize, true);
    maxSize.bounds(BOUNDED_HISTORY, limits::kMaxWindowLength);
    RegisterIntParameter(maxSize, kDefaultMaxSize);
    TakeParameters();
}

void CSetTrajectoryPropertiesImpl::CheckSignature() { TakeParameters(); }

void CSetTrajectoryPropertiesImpl::TakeParameters()
{
    m_modifyLabel.reset(GetParameterDatatype<IBool>(kModifyLabel));
    m_modifySize.reset(GetParameterDatatype<IBool>(kModifySize));
    m_label.reset(GetParameterDatatype<IString>(kLabel));
    m_isSizeFixed.reset(GetParameterDatatype<IBool>(kIsSizeFixed));
    m_maxSize.reset(GetParameterDatatype<IInt>(kMaxSize));
}

void CSetTrajectoryPropertiesImpl::DoneSignature()
{
    m_modifyLabel.reset();
    m_modifySize.reset();
    m_label.reset();
    m_isSizeFixed.reset();
    m_maxSize.reset();
}

void CSetTrajectoryPropertiesImpl::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kModifyLabel) {
            EnableParameter(kLabel, m_modifyLabel->GetValue());
        } else if (id == kModifySize) {
            EnableParameter(kIsSizeFixed, m_modifySize->GetValue());
            EnableParameter(kMaxSize, m_modifySize->GetValue() && m_isSizeFixed->GetValue());
        } else if (id == kIsSizeFixed) {
            EnableParameter(kMaxSize, m_isSizeFixed->GetValue());
        }
    } catch (const CLogicExceptionImpl& e) {
        PostError(e.GetDescription());
    }
}

bool CSetTrajectoryPropertiesImpl::OnInit()
{
    try {
        m_attributes = nullptr;
        m_input.reset(GetInputDatatype<IDatatype>(kInputTrajectory));
        m_output.reset(GetOutputDatatype<IDatatype>(kOutputTrajectory));
        m_output->Init(m_input->GetInitInfo());
        if (!dynamic_cast<ITrajectoryAttributes*>(m_input.get())) {
            PostError("CSetTrajectoryPropertiesImpl::Init -- The provided input datatype is not a trajectory.\n");
            return false;
        }
        m_attributes = interface_cast<ITrajectoryAttributes>(m_output.get());
        return true;
    } catch (const IException& e) {
        PostDebug(e);
        return false;
    }
}

bool CSetTrajectoryPropertiesImpl::OnExecute()
{
    if (!m_input || !m_attributes)
        throw CCastExceptionImpl();
    m_output->CopyFrom(m_input.get());
    if (m_modifyLabel->GetValue())
        m_attributes->SetLabel(m_label->GetValue());
    if (m_modifySize->GetValue()) {
        // The maximum goes first where the size becomes fixed, the flag first
        // where it does not: either way no point is lost to the maximum the
        // copy brought from its input.
        if (m_isSizeFixed->GetValue()) {
            m_attributes->SetMaxNumPoints(m_maxSize->GetValue());
            m_attributes->SetSizeFixed(true);
        } else {
            m_attributes->SetSizeFixed(false);
            m_attributes->SetMaxNumPoints(m_maxSize->GetValue());
        }
    }
    m_output->SetCreationTime(ClockTime());
    return true;
}

void CSetTrajectoryPropertiesImpl::OnDone()
{
    m_attributes = nullptr;
    m_input.reset();
    m_output.reset();
}

}  // namespace Qev
