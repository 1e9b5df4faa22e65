#include "catalogs/base_audio/processing/buffer_size_multiplier.h"

#include <limits>

#include "common/primitives/copy.h"
#include "kernel/objects/datatype_helpers.h"
#include "sdk/ipp_exception.h"
#include "sdk/typed_access.h"

namespace Qev {

namespace {
constexpr const char* kInput = "input_audio_stream";
constexpr const char* kOutput = "output_audio_stream";
constexpr const char* kTimes = "param_times";
}  // namespace

CBufferSizeMultiplier::CBufferSizeMultiplier(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CBufferSizeMultiplier::InitSignature()
{
    RegisterInput(pin_info(kInput)
                      .name("Input audio stream")
                      .description("Input Audio Stream that must be rebuffered.")
                      .audio_buffer_type()
                      .required(true));
    RegisterOutput(
        pin_info(kOutput).name("Output audio stream").description("Output Audio Stream rebuffered.").audio_buffer_type());
    pin_info times(kTimes);
    times.name("Multiplicity").description("The number of times the output buffer is longer than the input buffer");
    times.int_domain(true).lower_bound(1, true);
    m_times = RegisterIntParameter(times, kDefaultTimes);
}

void CBufferSizeMultiplier::CheckSignature()
{
    m_times = GetParameterDatatype<IInt>(kTimes);
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
}

bool CBufferSizeMultiplier::OnInit()
{
    m_input = GetInputDatatype<IAudioBuffer>(kInput);
    m_output = GetOutputDatatype<IAudioBuffer>(kOutput);
    counted<IAudioBufferInitInfo> info = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
    info->CopyFrom(m_input->GetInitInfo());
    m_format = {info->GetChannels(), info->GetSamplesPerChannel()};
    const std::int64_t samples = std::int64_t{m_times->GetValue()} * m_format.samples;
    if (samples > std::numeric_limits<std::int32_t>::max())
        throw CLogicExceptionImpl("The output buffer would have %lld samples, more than an audio buffer holds\n",
                                  static_cast<long long>(samples));
    m_outputSamples = static_cast<std::int32_t>(samples);
    info->SetSamplesPerChannel(m_outputSamples);
    m_output->Done();
    m_output->Init(info.get());
    m_accumulator.reset(NewDatatypeOfClass(GetKernelServices(), m_output->GetClass(), m_output->GetInitInfo()));
    m_inputSeries = interface_cast<ITimeSeries>(m_input);
    m_accumulatorSeries = interface_cast<ITimeSeries>(m_accumulator.get());
    m_write = 0;
    return true;
}

bool CBufferSizeMultiplier::OnExecute()
{
    const ITimeSeries& input = *m_inputSeries;
    if (!base_audio::KeepsFormat(*this, input, m_format))
        return true;
    ITimeSeries& accumulator = *m_accumulatorSeries;
    for (std::int32_t c = 0; c < m_format.channels; ++c)
        CheckIppStatus(prim::vcopy<prim::f64>(input.GetChannelData(c), accumulator.GetChannelData(c) + m_write,
                                              m_format.samples));
    m_write += m_format.samples;
    if (m_write >= m_outputSamples) {
        SwapDatatype(m_accumulator.get(), m_output);
        m_output->SetCreationTime(Now());
        m_write = 0;
    }
    return true;
}

}  // namespace Qev
