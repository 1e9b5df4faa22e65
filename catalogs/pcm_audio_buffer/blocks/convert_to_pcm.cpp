#include "catalogs/pcm_audio_buffer/blocks/convert_to_pcm.h"

#include <cmath>
#include <limits>

#include "qev/IAudioBufferInitInfo.h"

namespace Qev {

ConvertToPCM::ConvertToPCM(const OBJECT_CREATIONCTX* context) : CPCMOutputConverter(context, kInput) {}

void ConvertToPCM::InitSignature()
{
    RegisterSampleFormat();
    RegisterInput(pin_info(kInput).name("Audio Buffer").audio_buffer_type());
    RegisterPCMOutput();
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
    auto info = NewInitInfo<IPCMAudioBufferInitInfo>("base", "pcm_audio_buffer");
    info->SetSampleRate(static_cast<std::int32_t>(rate));
    info->SetNumberOfSamples(inputInfo->GetSamplesPerChannel());
    info->SetChannels(static_cast<std::uint16_t>(inputInfo->GetChannels()));
    InitOutput(std::move(info));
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
    ReleaseOutput();
}

}  // namespace Qev
