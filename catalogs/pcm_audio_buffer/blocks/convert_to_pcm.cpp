#include "catalogs/pcm_audio_buffer/blocks/convert_to_pcm.h"

#include <cmath>
#include <limits>

#include "qev/IAudioBufferInitInfo.h"

namespace Qev {

ConvertToPCM::ConvertToPCM(const OBJECT_CREATIONCTX* context) : CPCMConverterBlock(context, kInput) {}

void ConvertToPCM::InitSignature()
{
    RegisterSampleFormat();
    RegisterInput(pin_info(kInput).name("Audio Buffer").audio_buffer_type());
    RegisterOutput(pin_info(kOutput).name("PCM Buffer").pcm_audio_buffer_type());
}

void ConvertToPCM::CheckSignature() { m_format = CheckedSampleFormat(); }

bool ConvertToPCM::OnInit()
{
    m_input = GetInputDatatype<IAudioBuffer>(kInput);
    auto* inputInfo = CheckCastResult(dynamic_cast<IAudioBufferInitInfo*>(m_input->GetInitInfo()));
    const double rate = std::trunc(inputInfo->GetSamplingRate());
    // A PCM rate is a 32-bit integer.
    if (!(rate >= 0 && rate <= std::numeric_limits<std::int32_t>::max()))
        throw CLogicExceptionImpl("The sampling rate %g of the audio buffer does not fit a PCM buffer.\n",
                                  inputInfo->GetSamplingRate());
    m_outputInfo = NewInitInfo<IPCMAudioBufferInitInfo>("base", "pcm_audio_buffer");
    m_outputInfo->SetSampleRate(static_cast<std::int32_t>(rate));
    m_outputInfo->SetNumberOfSamples(inputInfo->GetSamplesPerChannel());
    m_outputInfo->SetChannels(static_cast<std::uint16_t>(inputInfo->GetChannels()));
    m_format = GetParameterDatatype<IInt>(kPCMSampleFormatParameterID);
    m_outputInfo->SetSampleFormat(m_format->GetValue());
    m_output = GetOutputDatatype<IPCMAudioBuffer>(kOutput);
    m_output->Init(m_outputInfo.get());
    return true;
}

bool ConvertToPCM::OnExecute()
{
    const std::int32_t format = m_format->GetValue();
    if (format < PCM_FORMAT_8U || format > PCM_FORMAT_32F)
        return true;
    m_input->ExportToPCM(format, m_output->GetBuffer(), m_outputInfo->GetChannels());
    TakeTimes(m_output, m_input);
    return true;
}

void ConvertToPCM::OnDone()
{
    m_input = nullptr;
    m_format = nullptr;
    m_output = nullptr;
    m_outputInfo.reset();
}

}  // namespace Qev
