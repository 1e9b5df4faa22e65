#include "catalogs/system/display/audio_display_gdi.h"

#include <algorithm>

#include "catalogs/system/system_messages.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IException.h"

namespace Qev {

using namespace system;

namespace {

constexpr const char* kInput = "input_audio";
constexpr const char* kLabel = "Label";
constexpr const char* kMerge = "Merge channels";

}  // namespace

CAudioDisplayGDI::CAudioDisplayGDI(const OBJECT_CREATIONCTX* context) : CBaseWindow(context)
{
    ActivateOn({kInput});
}

CAudioDisplayGDI::~CAudioDisplayGDI()
{
    m_label = m_merge = nullptr;
}

void CAudioDisplayGDI::InitSignature()
{
    pin_info input(kInput);
    input.name(IDS_AUDIO_DISPLAY_INPUT).description(IDS_AUDIO_DISPLAY_INPUT_DESCRIPTION).required(true);
    input.required_interfaces(false).add("kernel", "static_time_series");
    RegisterKernelInput(input, "generic_datatype");
    m_label = RegisterBoolParameter(pin_info(kLabel).name(IDS_DISPLAY_LABEL).description(IDS_DISPLAY_LABEL_DESCRIPTION),
                                    kDefaultLabel);
    m_merge = RegisterBoolParameter(
        pin_info(kMerge).name(IDS_MERGE_CHANNELS).description(IDS_MERGE_CHANNELS).run_time(false), kDefaultMerge);
    CBaseWindow::InitSignature();
}

void CAudioDisplayGDI::CheckSignature()
{
    IInputPinSignature* input = GetInputSignature(kInput);
    if (!input->GetRequiredInterfaces() || input->GetRequiredInterfaces()->GetCount() < 1)
        throw CLogicExceptionImpl("%s", "");
    m_label = GetParameterDatatype<IBool>(kLabel);
    m_merge = GetParameterDatatype<IBool>(kMerge);
    CBaseWindow::CheckSignature();
}

void CAudioDisplayGDI::OnChangedParameter(const std::string& id)
{
    try {
        if (OnParameterChanged(id))
            return;
        if (IsRunning() && id == kLabel && m_label)
            SetShowLabels(m_label->GetValue());
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CAudioDisplayGDI::InvalidateDrawingResources(std::int32_t window)
{
    if (!CBaseWindow::InvalidateDrawingResources(window))
        return false;
    CreateBuffer(ClientWidth(), ClientHeight(), 0);
    return true;
}

void CAudioDisplayGDI::OnSize(int width, int height)
{
    SetClientSize(width, height);
    CreateBuffer(width, height, 0);
    KRAudioWindow::OnSize(width, height);
    SetDocumentSize(width, height);
    FireDocumentSizeChanged();
}

bool CAudioDisplayGDI::OnInit()
{
    m_input = GetInputSignature(kInput)->GetDatatype();
    m_series = interface_cast<ITimeSeries>(m_input);
    const std::int32_t samples = m_series->GetNumSamples();
    const double rate = m_series->GetSamplingRate();
    const auto duration = static_cast<int>(rate > 0 ? samples * 1000.0 / rate : 0.0);
    const std::int32_t width = samples <= kMaximumColumns ? samples : kMaximumColumns;
    const std::int32_t height = width * 3 / 4;
    SetClientSize(width, height);
    CreateBuffer(width, height, 0);
    SetDocumentSize(width, height);
    Configure(samples, duration, m_series->GetNumChannels(), m_merge->GetValue());
    double minimum = 0, maximum = 0;
    m_series->GetRange(&minimum, &maximum);
    SetRange(minimum, maximum);
    SetShowLabels(m_label->GetValue());
    return CBaseWindow::OnInit();
}

bool CAudioDisplayGDI::OnExecute()
{
    SetTimeLabel(static_cast<double>(m_input->GetPresentationTime()) / 10000.0);
    const std::int32_t channels = std::min(m_series->GetNumChannels(), m_channelCount);
    for (std::int32_t channel = 0; channel < channels; ++channel)
        SetChannelData(m_series->GetChannelData(channel), channel);
    FireOwnerDrawnAreaChanged();
    return true;
}

void CAudioDisplayGDI::OnDone()
{
    CBaseWindow::OnDone();
    m_series = nullptr;
    m_input = nullptr;
}

}  // namespace Qev
