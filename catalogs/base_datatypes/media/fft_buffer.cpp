#include "catalogs/base_datatypes/media/fft_buffer.h"

#include "kernel/datatypes/init_info_text.h"
#include "catalogs/base_datatypes/media/own_init_info.h"
#include "kernel/datatypes/binary_form.h"

namespace Qev {

namespace {

constexpr std::uint32_t kPayloadSize = 28;
// 2^30 is the largest power of two a 32-bit size holds.
constexpr std::int32_t kLargestOrder = 30;

constexpr const char* kAlreadyInitialised = "Audio buffer has been already initialized.\n";
constexpr const char* kBadSamples = "Number of samples of an audio buffer must be greater than 0.\n";
constexpr const char* kBadChannels = "Number of channels of an audio buffer must be greater than 0.\n";
constexpr const char* kBadRate = "Sampling rate of an audio buffer must be greater than 0.\n";
constexpr const char* kBadSizeForOrder = "The FFT size of an FFT buffer must be 2 to the FFT order.\n";
constexpr const char* kBadChannel = "The specified channel is not valid.\n";
constexpr const char* kIncompatible = "FFT buffers must have the same number of channels and FFT size.\n";

}  // namespace

SERIALIZATION_BUFFER* CFftBufferInitInfoImpl::Serialize()
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(kPayloadSize);
    if (!buffer)
        return nullptr;
    datatypes::PayloadWriter writer(buffer);
    writer.Put(m_fields.rate);
    writer.Put(m_fields.order);
    writer.Put(m_fields.size);
    writer.Put(m_fields.hop);
    writer.Put(m_fields.window);
    writer.Put(m_fields.channels);
    return buffer;
}

bool CFftBufferInitInfoImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (datatypes::PayloadSize(buffer) != kPayloadSize)
        return false;
    datatypes::PayloadReader reader(buffer);
    reader.Get(m_fields.rate);
    reader.Get(m_fields.order);
    reader.Get(m_fields.size);
    reader.Get(m_fields.hop);
    reader.Get(m_fields.window);
    reader.Get(m_fields.channels);
    return true;
}

char* CFftBufferInitInfoImpl::SerializeAsText()
{
    init_info_text::Writer text;
    text.Put("fft_order", m_fields.order);
    text.Put("fft_size", m_fields.size);
    text.Put("hop_size", m_fields.hop);
    text.Put("num_channels", m_fields.channels);
    text.Put("sampling_rate", m_fields.rate);
    text.Put("window", m_fields.window);
    return text.Release();
}

bool CFftBufferInitInfoImpl::UnserializeFromText(const char* text)
{
    const init_info_text::Reader read(text);
    Fields fields;
    if (!read.Get("fft_order", fields.order) || !read.Get("fft_size", fields.size) ||
        !read.Get("hop_size", fields.hop) || !read.Get("num_channels", fields.channels) ||
        !read.Get("sampling_rate", fields.rate) || !read.Get("window", fields.window))
        return false;
    m_fields = fields;
    return true;
}

void CFftBufferInitInfoImpl::AssignFields(const IFftBufferInitInfo& other)
{
    m_fields = {other.GetSamplingRate(), other.GetOrder(),  other.GetFftSize(),
                other.GetHopSize(),      other.GetWindow(), other.GetNumChannels()};
}

// ---- The buffer ------------------------------------------------------------------

CFftBufferImpl::CFftBufferImpl(const OBJECT_CREATIONCTX* context)
    : CDatatypeImpl(context),
      m_initInfo(base::NewOwnInitInfo<CFftBufferInitInfoImpl>(GetKernelServices(), "audio_fftbuffer"))
{
}

void CFftBufferImpl::Init(IDatatypeInitInfo* initInfo)
{
    if (m_initialised)
        throw CLogicExceptionImpl(kAlreadyInitialised);
    const auto* fft = CheckCastResult(dynamic_cast<IFftBufferInitInfo*>(initInfo));
    const std::int32_t order = fft->GetOrder();
    const std::int32_t size = fft->GetFftSize();
    if (size < 1 || fft->GetHopSize() < 1 || order < 1)
        throw CLogicExceptionImpl(kBadSamples);
    if (order > kLargestOrder || size != (std::int32_t{1} << order))
        throw CLogicExceptionImpl(kBadSizeForOrder);
    if (fft->GetNumChannels() < 1)
        throw CLogicExceptionImpl(kBadChannels);
    if (!(fft->GetSamplingRate() > 0.0))
        throw CLogicExceptionImpl(kBadRate);
    m_channels.Allocate(fft->GetNumChannels(), size);
    m_initInfo->AssignFields(*fft);
    m_initialised = true;
}

void CFftBufferImpl::Done()
{
    m_channels.Release();
    m_initialised = false;
}

void CFftBufferImpl::CheckChannel(std::int32_t channel) const
{
    if (channel < 0 || channel >= m_channels.Count())
        throw CLogicExceptionImpl(kBadChannel);
}

double* CFftBufferImpl::GetChannelData(std::int32_t channel)
{
    CheckChannel(channel);
    return m_channels.Data(channel);
}

const double* CFftBufferImpl::GetChannelData(std::int32_t channel) const
{
    CheckChannel(channel);
    return m_channels.Data(channel);
}

CFftBufferImpl& CFftBufferImpl::SameShape(IDatatype* other)
{
    CheckDatatypesCompatible(this, other);
    CFftBufferImpl& that = datatypes::CastToSameClass<CFftBufferImpl>(other);
    if (!m_channels.SameShape(that.m_channels))
        throw CLogicExceptionImpl(kIncompatible);
    return that;
}

void CFftBufferImpl::Swap(IDatatype* other) { m_channels.Swap(SameShape(other).m_channels); }

void CFftBufferImpl::CopyFrom(ISerialize* other)
{
    CFftBufferImpl& that = SameShape(CheckCastResult(dynamic_cast<IDatatype*>(other)));
    if (&that != this)
        m_channels.CopyValues(that.m_channels);
}

}  // namespace Qev
