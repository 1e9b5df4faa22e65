#include "catalogs/base_datatypes/media/audio_clock.h"

#include "kernel/datatypes/init_info_text.h"
#include "catalogs/base_datatypes/media/own_init_info.h"
#include "kernel/datatypes/binary_form.h"

namespace Qev {

namespace {

constexpr std::uint32_t kPayloadSize = 12;

}  // namespace

SERIALIZATION_BUFFER* CAudioClockInitInfoImpl::Serialize()
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(kPayloadSize);
    if (!buffer)
        return nullptr;
    datatypes::PayloadWriter writer(buffer);
    writer.Put(m_rate);
    writer.Put(m_samples);
    return buffer;
}

bool CAudioClockInitInfoImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (datatypes::PayloadSize(buffer) != kPayloadSize)
        return false;
    datatypes::PayloadReader reader(buffer);
    reader.Get(m_rate);
    reader.Get(m_samples);
    return true;
}

char* CAudioClockInitInfoImpl::SerializeAsText()
{
    init_info_text::Writer text;
    text.Put("num_samples", m_samples);
    text.Put("sampling_rate", m_rate);
    return text.Release();
}

bool CAudioClockInitInfoImpl::UnserializeFromText(const char* text)
{
    const init_info_text::Reader read(text);
    double rate = 0.0;
    std::int32_t samples = 0;
    if (!read.Get("num_samples", samples) || !read.Get("sampling_rate", rate))
        return false;
    m_rate = rate;
    m_samples = samples;
    return true;
}

CAudioClockImpl::CAudioClockImpl(const OBJECT_CREATIONCTX* context)
    : CDatatypeImpl(context), m_initInfo(base::NewOwnInitInfo<CAudioClockInitInfoImpl>(GetKernelServices(), "audio_clock"))
{
}

void CAudioClockImpl::Init(IDatatypeInitInfo* initInfo)
{
    const auto* clock = CheckCastResult(dynamic_cast<IAudioClockInitInfo*>(initInfo));
    m_initInfo->SetSamplingRate(clock->GetSamplingRate());
    m_initInfo->SetNumSamples(clock->GetNumSamples());
}

void CAudioClockImpl::Swap(IDatatype* other)
{
    CheckDatatypesCompatible(this, other);
    CAudioClockImpl& that = datatypes::CastToSameClass<CAudioClockImpl>(other);
    const double rate = m_initInfo->GetSamplingRate();
    const std::int32_t samples = m_initInfo->GetNumSamples();
    m_initInfo->SetSamplingRate(that.m_initInfo->GetSamplingRate());
    m_initInfo->SetNumSamples(that.m_initInfo->GetNumSamples());
    that.m_initInfo->SetSamplingRate(rate);
    that.m_initInfo->SetNumSamples(samples);
}

}  // namespace Qev
