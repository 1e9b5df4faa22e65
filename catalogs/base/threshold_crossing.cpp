#include "catalogs/base/threshold_crossing.h"

#include "catalogs/base/base_messages.h"

namespace Qev {

using namespace base;

bool CThresholdCrossing::Crosses(std::int32_t mode, double before, double after, double threshold)
{
    const bool upward = before < threshold && after >= threshold;
    const bool downward = before >= threshold && after < threshold;
    switch (mode) {
    case kBoth:
        return upward || downward;
    case kUpward:
        return upward;
    case kDownward:
        return downward;
    default:
        return false;
    }
}

CThresholdCrossing::CThresholdCrossing(const OBJECT_CREATIONCTX* context) : CBaseBlock(context)
{
    ActivateOn({"Input"});
}

void CThresholdCrossing::InitSignature()
{
    RegisterKernelInput(pin_info("Input").name(IDS_THRESHOLD_INPUT).description(IDS_THRESHOLD_INPUT_DESCRIPTION),
                        "double");
    RegisterKernelOutput(
        pin_info("Output").name(IDS_THRESHOLD_OUTPUT).description(IDS_THRESHOLD_OUTPUT_DESCRIPTION), "trigger");
    pin_info mode("Mode");
    mode.name(IDS_THRESHOLD_MODE)
        .description(IDS_THRESHOLD_MODE_DESCRIPTION)
        .combo({"Both", "Upward", "Downward"}, true, true);
    m_modeParameter = RegisterIntParameter(mode, kDefaultMode);
    m_thresholdParameter = RegisterDoubleParameter(
        pin_info("Threshold").name(IDS_THRESHOLD_VALUE).description(IDS_THRESHOLD_VALUE_DESCRIPTION).layout_flag(true),
        kDefaultThreshold);
    TakeParameters();
}

void CThresholdCrossing::TakeParameters()
{
    m_modeParameter = GetParameterDatatype<IInt>("Mode");
    m_thresholdParameter = GetParameterDatatype<IDouble>("Threshold");
    m_mode = m_modeParameter->GetValue();
    m_threshold = m_thresholdParameter->GetValue();
    ShowMode();
}

void CThresholdCrossing::ShowMode()
{
    SetBlockBitmap(m_mode == kUpward ? kUpwardBitmap : m_mode == kDownward ? kDownwardBitmap : kBothBitmap);
    NotifyBitmapChanged();
}

void CThresholdCrossing::CheckSignature()
{
    Checked([&] {
        GetInputSignature("Input");
        GetOutputSignature("Output");
        TakeParameters();
    });
}

void CThresholdCrossing::DoneSignature()
{
    m_modeParameter = nullptr;
    m_thresholdParameter = nullptr;
}

void CThresholdCrossing::OnChangedParameter(const std::string& id)
{
    if (id == "Mode") {
        if (!m_modeParameter)
            throw CLogicExceptionImpl();
        m_mode = m_modeParameter->GetValue();
        ShowMode();
    } else if (id == "Threshold") {
        if (!m_thresholdParameter)
            throw CLogicExceptionImpl();
        m_threshold = m_thresholdParameter->GetValue();
    }
}

bool CThresholdCrossing::OnInit()
{
    return Guarded(
        [&] {
            m_input = GetInputDatatype<IDouble>("Input");
            m_output = GetOutputSignature("Output")->GetDatatype();
            if (!m_output)
                throw CLogicExceptionImpl();
            m_output->Init(nullptr);
            m_mode = m_modeParameter->GetValue();
            m_threshold = m_thresholdParameter->GetValue();
            m_firstSample = true;
            m_previous = 0.0;
            return true;
        },
        false);
}

bool CThresholdCrossing::OnExecute()
{
    return Guarded(
        [&] {
            if (!m_input || !m_output)
                throw CLogicExceptionImpl();
            const double x = m_input->GetValue();
            if (m_firstSample)
                m_firstSample = false;
            else if (Crosses(m_mode, m_previous, x, m_threshold))
                Stamp(m_output);
            m_previous = x;
            return true;
        },
        true);
}

void CThresholdCrossing::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
