#include "catalogs/base_audio/processing/audio_switch.h"

#include <algorithm>

#include "kernel/objects/pin_info.h"

namespace Qev {

namespace {
constexpr const char* kInput = "Input Sound Bbuffer";
constexpr const char* kSwitch = "Switch";
constexpr const char* kOutput = "Output Sound Buffer";
constexpr const char* kMinimum = "minimum switching value";
constexpr const char* kMaximum = "maximum switching value";

using namespace base_audio;
}  // namespace

CAudioSwitch::CAudioSwitch(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kSwitch, kInput});
}

void CAudioSwitch::Declare()
{
    RegisterInput(pin_info(kInput)
                      .name("Input Audio Buffer")
                      .description("Input audio buffer")
                      .audio_buffer_type()
                      .required(true));
    RegisterKernelInput(pin_info(kSwitch)
                            .name("Switch")
                            .description("The block analyzes this input and if its value is between minimum and "
                                         "maximum parameter the input is copied on the output pin.")
                            .required(true),
                        "double");
    RegisterOutput(pin_info(kOutput)
                       .name("Output Audio Buffer")
                       .description("This is the output Audio Buffer")
                       .audio_buffer_type()
                       .inplace_id(kInput));
    m_minimum = RegisterDoubleParameter(
        pin_info(kMinimum)
            .name("Minimum Value")
            .description("Minimum Value of the input switch to allow the copy of the input buffer on the output")
            .design_time(true)
            .run_time(true),
        kDefaultMinimum);
    m_maximum = RegisterDoubleParameter(
        pin_info(kMaximum)
            .name("Maximum Value")
            .description("Maximum Value of the input switch to allow the copy of the input buffer on the output")
            .design_time(true)
            .run_time(true),
        kDefaultMaximum);
}

void CAudioSwitch::InitSignature()
{
    DeclareRetryingOnce(*this, [this] { Declare(); });
}

void CAudioSwitch::CheckSignature()
{
    GetInputSignature(kInput);
    GetInputSignature(kSwitch);
    GetOutputSignature(kOutput);
    m_minimum = GetParameterDatatype<IDouble>(kMinimum);
    m_maximum = GetParameterDatatype<IDouble>(kMaximum);
}

bool CAudioSwitch::OnInit()
{
    OnDone();
    try {
        m_input = GetInputDatatype<IAudioBuffer>(kInput);
        m_switch = GetInputDatatype<IDouble>(kSwitch);
        m_output = GetOutputDatatype<IAudioBuffer>(kOutput);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CAudioSwitch::OnExecute()
{
    try {
        const double value = m_switch->GetValue();
        if (m_minimum->GetValue() > value || value > m_maximum->GetValue()) {
            ShowBitmap(*this, kPassingBitmap);
        } else {
            ShowBitmap(*this, kSilencingBitmap);
            ITimeSeries& output = *interface_cast<ITimeSeries>(m_output);
            for (std::int32_t ch = 0; ch < output.GetNumChannels(); ++ch)
                std::fill_n(output.GetChannelData(ch), output.GetNumSamples(), 0.0);
        }
        m_output->SetCreationTime(Now());
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CAudioSwitch::OnDone()
{
    m_input = nullptr;
    m_switch = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
