#include "catalogs/pcm_audio_buffer/blocks/convert_pcm.h"

#include "qev/ICatalog.h"
#include "qev/IClassInfo.h"
#include "qev/IObjectClass.h"

namespace Qev {

namespace {

// The whole buffer in memory of the format (nothing outside 0 to 10).
void ConvertTo(IPCMConversion& source, std::int32_t format, void* destination, std::int32_t channels)
{
    switch (format) {
    case PCM_FORMAT_8U: return source.ConvertTo8u(destination, channels);
    case PCM_FORMAT_8S: return source.ConvertTo8s(destination, channels);
    case PCM_FORMAT_16U: return source.ConvertTo16u(destination, channels);
    case PCM_FORMAT_16S: return source.ConvertTo16s(destination, channels);
    case PCM_FORMAT_24U: return source.ConvertTo24u(destination, channels);
    case PCM_FORMAT_24S: return source.ConvertTo24s(destination, channels);
    case PCM_FORMAT_24PU: return source.ConvertTo24pu(destination, channels);
    case PCM_FORMAT_24PS: return source.ConvertTo24ps(destination, channels);
    case PCM_FORMAT_32U: return source.ConvertTo32u(destination, channels);
    case PCM_FORMAT_32S: return source.ConvertTo32s(destination, channels);
    case PCM_FORMAT_32F: return source.ConvertTo32f(destination, channels);
    default: return;
    }
}

}  // namespace

ConvertPCM::ConvertPCM(const OBJECT_CREATIONCTX* context) : CPCMOutputConverter(context, kInput) {}

void ConvertPCM::InitSignature()
{
    RegisterInput(pin_info(kInput).name("PCM Buffer").pcm_audio_buffer_type());
    RegisterSampleFormat();
    RegisterPCMOutput();
}

void ConvertPCM::CheckSignature()
{
    GetInputSignature(kInput);
    m_format = CheckedSampleFormat();
    GetOutputSignature(kOutput);
}

bool ConvertPCM::OnInit()
{
    m_input = GetInputDatatype<IPCMAudioBuffer>(kInput);
    auto* inputInfo = CheckCastResult(dynamic_cast<IPCMAudioBufferInitInfo*>(m_input->GetInitInfo()));
    const IObjectClass* inputClass = m_input->GetClass();
    auto info = NewInitInfo<IPCMAudioBufferInitInfo>(inputClass->GetCatalog()->GetID(), inputClass->GetID());
    info->CopyFrom(inputInfo);
    InitOutput(std::move(info));
    return true;
}

bool ConvertPCM::OnExecute()
{
    const std::int32_t format = m_outputInfo->GetSampleFormat();
    if (format < PCM_FORMAT_8U || format > PCM_FORMAT_32F)
        return true;
    ConvertTo(*m_input, format, m_output->GetBuffer(), m_outputInfo->GetChannels());
    TakeTimes(m_output, m_input);
    return true;
}

void ConvertPCM::OnDone()
{
    m_input = nullptr;
    ReleaseOutput();
}

}  // namespace Qev
