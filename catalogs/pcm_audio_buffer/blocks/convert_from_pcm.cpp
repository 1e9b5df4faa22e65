#include "catalogs/pcm_audio_buffer/blocks/convert_from_pcm.h"

#include "qev/IAudioBufferInitInfo.h"

namespace Qev {

ConvertFromPCM::ConvertFromPCM(const OBJECT_CREATIONCTX* context) : CPCMConverterBlock(context, kInput) {}

void ConvertFromPCM::InitSignature()
{
    RegisterInput(pin_info(kInput).name("PCM Buffer").pcm_audio_buffer_type());
    RegisterOutput(pin_info(kOutput).name("Audio Buffer").audio_buffer_type());
}

bool ConvertFromPCM::OnInit()
{
    m_input = GetInputDatatype<IPCMAudioBuffer>(kInput);
    m_inputInfo = CheckCastResult(dynamic_cast<IPCMAudioBufferInitInfo*>(m_input->GetInitInfo()));
    m_output = GetOutputDatatype<IAudioBuffer>(kOutput);
    auto info = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
    info->SetSamplingRate(static_cast<double>(static_cast<std::uint32_t>(m_inputInfo->GetSampleRate())));
    info->SetSamplesPerChannel(m_inputInfo->GetNumberOfSamples());
    info->SetChannels(m_inputInfo->GetChannels());
    // An output of an earlier run holds its old shape.
    m_output->Done();
    m_output->Init(info.get());
    return true;
}

bool ConvertFromPCM::OnExecute()
{
    const std::int32_t format = m_inputInfo->GetSampleFormat();
    if (format < PCM_FORMAT_8U || format > PCM_FORMAT_32F)
        return true;
    m_output->ImportFromPCM(format, m_input->GetBuffer(), m_inputInfo->GetChannels());
    TakeTimes(m_output, m_input);
    return true;
}

void ConvertFromPCM::OnDone()
{
    m_input = nullptr;
    m_inputInfo = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
