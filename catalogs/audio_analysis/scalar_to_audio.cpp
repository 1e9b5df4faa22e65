#include "catalogs/audio_analysis/scalar_to_audio.h"

#include <cmath>

#include "catalogs/audio_analysis/audio_analysis_messages.h"
#include "kernel/objects/pin_info.h"
#include "qev/IAudioBufferInitInfo.h"

namespace Qev {

namespace {
constexpr const char* kRate = "Sampling_rate";
constexpr const char* kFrame = "Frame_size";
constexpr const char* kCarrier = "Carrier_freq";
constexpr const char* kModulation = "Modulation_type";
constexpr const char* kInput = "input_scalar";
constexpr const char* kOutput = "output_buffer";

using namespace audio_analysis;

pin_info IntWithin(const char* id, int name, int description, std::int32_t lowest, std::int32_t highest)
{
    pin_info info(id);
    info.name(name).description(description).design_time(true).run_time(false);
    info.int_domain(true).lower_bound(lowest, true).upper_bound(highest, true);
    return info;
}
}  // namespace

CSc2Au::CSc2Au(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CSc2Au::InitSignature()
{
    m_rate = RegisterIntParameter(
        IntWithin(kRate, IDS_SAMPLING_RATE, IDS_SAMPLING_RATE_DESCRIPTION, kLowestRate, kHighestRate), kDefaultRate);
    m_frame = RegisterIntParameter(
        IntWithin(kFrame, IDS_FRAME_SIZE, IDS_FRAME_SIZE_DESCRIPTION, kShortestFrame, kLongestFrame)
            .bounds(BOUNDED_MEMORY, kLongestFrame),
        kDefaultFrame);
    pin_info carrier(kCarrier);
    carrier.name(IDS_CARRIER_FREQUENCY).description(IDS_CARRIER_FREQUENCY_DESCRIPTION).design_time(true).run_time(true);
    carrier.double_domain(true).lower_bound(kLowestCarrier, true).upper_bound(kHighestCarrier, true);
    m_carrier = RegisterDoubleParameter(carrier, kDefaultCarrier);
    pin_info modulation(kModulation);
    modulation.name(IDS_MODULATION_TYPE).description(IDS_MODULATION_TYPE_DESCRIPTION).design_time(true).run_time(true);
    modulation.combo({"None", "AM modulation", "FM modulation", "AM+FM modulation"}, true, false);
    modulation.int_domain(false).lower_bound(kNone, true).upper_bound(kAMFM, true);
    m_modulation = RegisterIntParameter(modulation, kDefaultModulation);
    RegisterInput(kInput, IDS_INPUT_SCALAR, IDS_INPUT_SCALAR_DESCRIPTION, "kernel", "double", true, false, 0);
    RegisterOutput(kOutput, IDS_OUTPUT_BUFFER, IDS_OUTPUT_BUFFER_DESCRIPTION, "base", "audio_buffer");
}

// A stored signature that lacks a pin or parameter (a hand-written patch
// with its parameters only) throws here: the block base declares the
// signature afresh with the stored values and says so.
void CSc2Au::CheckSignature()
{
    m_rate = GetParameterDatatype<IInt>(kRate);
    m_frame = GetParameterDatatype<IInt>(kFrame);
    m_modulation = GetParameterDatatype<IInt>(kModulation);
    m_carrier = GetParameterDatatype<IDouble>(kCarrier);
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
}

void CSc2Au::DoneSignature()
{
    m_rate = nullptr;
    m_frame = nullptr;
    m_carrier = nullptr;
    m_modulation = nullptr;
}

bool CSc2Au::OnInit()
{
    OnDone();
    return PostingAsDebug(*this, [this] { return Prepare(); }, false);
}

bool CSc2Au::Prepare()
{
    m_input = GetInputDatatype<IDouble>(kInput);
    m_output = GetOutputDatatype<IAudioBuffer>(kOutput);
    m_outputSamples = GetOutputDatatype<IStaticTimeSeries>(kOutput);
    m_fs = m_rate->GetValue();
    m_samples = m_frame->GetValue();
    counted<IAudioBufferInitInfo> info = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
    info->SetSamplingRate(m_fs);
    info->SetSamplesPerChannel(m_samples);
    info->SetChannels(1);
    m_output->Done();
    m_output->Init(info.get());
    return true;
}

bool CSc2Au::OnExecute()
{
    return PostingAsDebug(
        *this,
        [this] {
            // A value that no ramp reaches: no frame, the ramp goes on from
            // the last value it had.
            if (!std::isfinite(m_input->GetValue())) {
                NotifyWarning("Input value %f skipped: only finite values make a frame.\n", m_input->GetValue());
                return true;
            }
            Render(m_outputSamples->GetChannelData(0));
            Stamp(m_output);
            return true;
        },
        true);
}

void CSc2Au::Render(double* out)
{
    const std::int32_t mode = m_modulation->GetValue();
    const double value = m_input->GetValue();
    const double carrier = m_carrier->GetValue();
    const std::int32_t n = m_samples;
    // A frame of one sample would divide by 0: it ends at the new values.
    const double last = n > 1 ? n - 1.0 : 1.0;
    const double step = kTurn / m_fs;
    for (std::int32_t i = 0; i < n; ++i) {
        const double t = n > 1 ? i / last : 1.0;
        const double a = m_previousValue + (value - m_previousValue) * t;
        const double f = m_previousCarrier + (carrier - m_previousCarrier) * t;
        switch (mode) {
        case kAM:
            m_phase = std::fmod(m_phase + f * step, kTurn);
            out[i] = a * std::cos(m_phase);
            break;
        case kFM:
        case kAMFM:
            m_phase = std::fmod(m_phase + (a * (f * 0.5) + f) * step, kTurn);
            // A value so large that the increment overflows would leave the
            // phase NaN for good: it starts again at 0.
            if (!std::isfinite(m_phase))
                m_phase = 0.0;
            out[i] = mode == kFM ? std::cos(m_phase) : a * std::cos(m_phase);
            break;
        default:
            out[i] = a;
            break;
        }
    }
    m_previousValue = value;
    m_previousCarrier = carrier;
}

void CSc2Au::OnDone()
{
    if (m_output)
        m_output->Done();
    m_input = nullptr;
    m_output = nullptr;
    m_outputSamples = nullptr;
}

}  // namespace Qev
