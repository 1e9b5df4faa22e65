// The PCM audio buffers: init infos and their blocks, sample memory, Init,
// Swap and copies, the conversions through the codec, channel access and the
// checks in front of the arithmetic and the mixes.
#include "catalogs/pcm_audio_buffer/datatypes/pcm_audio_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/primitives/alloc.h"
#include "kernel/objects/object_impl.h"

namespace Qev {

namespace PCMAudioBuffer {

namespace {

constexpr const char* kUnsupportedFormat = "Unsupported PCM format";
constexpr const char* kZeroSized = "Zero-sized PCM buffer";
constexpr const char* kIncompatible = "Cannot swap with incompatible PCM Audio Buffer";
constexpr const char* kAllocationFailed = "CMemoryBufferImpl<T>::AllocateBuffer( bufferSize = %d, bool clear ) failed";
constexpr const char* kUnknownSourceFormat =
    "CPCMConversionImpl<T>::ConvertFromPCMBuffer -- unknown source sample format.\n";
constexpr const char* kDynamicUnknownSourceFormat =
    "CPCMAudioDynamicBufferImpl::ConvertFrom -- unknown source sample format.\n";
constexpr const char* kSameSize = "CPCMAudioBufferImpl::ConvertFrom -- pcm buffer must have the same size.\n";
constexpr const char* kRate = "CPCMAudioBufferImpl::ConvertFrom -- sample rate conversion not supported yet.\n";
constexpr const char* kDynamicRate =
    "CPCMAudioDynamicBufferImpl::ConvertFrom -- sample rate conversion not supported yet.\n";
constexpr const char* kNotInitialised = "The PCM buffer has not been initialized.\n";
constexpr const char* kBadRange = "Invalid frame range of a PCM buffer.\n";
constexpr const char* kNullPointer = "Null pointer to PCM samples.\n";
constexpr const char* kSizeFixed = "The size of a PCM buffer follows its init info.\n";
constexpr const char* kSizeNotFrames = "The size of a PCM buffer must be a whole number of frames.\n";
constexpr const char* kOperand =
    "PCM buffer operands must have the same sample format, number of channels and number of samples.\n";
constexpr const char* kMixSource =
    "A PCM mix source must have the sample format and number of samples of the destination, and the gains one row "
    "per source channel and one column per destination channel.\n";

void PutCommon(std::uint8_t* p, const CPCMAudioDynamicBufferSerializableData& data)
{
    std::memcpy(p + 0, &data.sampleRate, 4);
    std::memcpy(p + 4, &data.channels, 2);
    std::memcpy(p + 8, &data.sampleFormat, 4);
    p[12] = data.clearBuffer ? 1 : 0;
}
void GetCommon(const std::uint8_t* p, CPCMAudioDynamicBufferSerializableData& data)
{
    std::memcpy(&data.sampleRate, p + 0, 4);
    std::memcpy(&data.channels, p + 4, 2);
    std::memcpy(&data.sampleFormat, p + 8, 4);
    data.clearBuffer = p[12] != 0;
}
const std::uint8_t* BlockOfSize(const SERIALIZATION_BUFFER* buffer, std::uint32_t size)
{
    return buffer && buffer->size == size ? SerializationBufferData(buffer) : nullptr;
}

}  // namespace

SERIALIZATION_BUFFER* ToBlock(const CPCMAudioDynamicBufferSerializableData& data)
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(CPCMAudioDynamicBufferSerializableData::kSize);
    if (buffer)
        PutCommon(SerializationBufferData(buffer), data);
    return buffer;
}
SERIALIZATION_BUFFER* ToBlock(const CPCMAudioBufferSerializableData& data)
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(CPCMAudioBufferSerializableData::kSize);
    if (buffer) {
        PutCommon(SerializationBufferData(buffer), data);
        std::memcpy(SerializationBufferData(buffer) + 16, &data.numberOfSamples, 4);
    }
    return buffer;
}
bool FromBlock(const SERIALIZATION_BUFFER* buffer, CPCMAudioDynamicBufferSerializableData& data)
{
    const std::uint8_t* p = BlockOfSize(buffer, CPCMAudioDynamicBufferSerializableData::kSize);
    if (p)
        GetCommon(p, data);
    return p != nullptr;
}
bool FromBlock(const SERIALIZATION_BUFFER* buffer, CPCMAudioBufferSerializableData& data)
{
    const std::uint8_t* p = BlockOfSize(buffer, CPCMAudioBufferSerializableData::kSize);
    if (p) {
        GetCommon(p, data);
        std::memcpy(&data.numberOfSamples, p + 16, 4);
    }
    return p != nullptr;
}

std::int32_t CheckedBitsPerSample(std::int32_t format)
{
    const std::int32_t bits = ::Qev::GetBitsPerSample(format);
    if (bits == 0)
        throw CLogicExceptionImpl("%s", kUnsupportedFormat);
    return bits;
}
std::int32_t CheckedValidBitsPerSample(std::int32_t format)
{
    const std::int32_t bits = ::Qev::GetValidBitsPerSample(format);
    if (bits == 0)
        throw CLogicExceptionImpl("%s", kUnsupportedFormat);
    return bits;
}

void SampleMemory::Allocate(std::uint64_t size, bool clear)
{
    std::uint8_t* data = nullptr;
    if (size != 0) {
        if (size <= std::numeric_limits<std::uint32_t>::max())
            data = static_cast<std::uint8_t*>(prim::malloc_bytes(static_cast<std::size_t>(size)));
        if (!data)
            throw CLogicExceptionImpl(kAllocationFailed, static_cast<int>(std::min<std::uint64_t>(
                                                             size, std::numeric_limits<std::int32_t>::max())));
        // The allocator zeroes what it gives; the clear flag asks no more.
        static_cast<void>(clear);
    }
    Free();
    m_data = data;
    m_size = static_cast<std::uint32_t>(size);
}

void SampleMemory::Free()
{
    if (m_data)
        prim::free_vector(m_data);
    m_data = nullptr;
    m_size = 0;
}

void SampleMemory::Swap(SampleMemory& other) noexcept
{
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
}

}  // namespace PCMAudioBuffer

using namespace PCMAudioBuffer;

// ---- Shared part -------------------------------------------------------------------------

template <class I, class N>
CPCMBufferImplBase<I, N>::CPCMBufferImplBase(const OBJECT_CREATIONCTX* context, const char* classID)
    : CDatatypeImpl<I>(context),
      m_initInfo(detail::ViewCreated<N>(
          detail::CheckServices(this->GetKernelServices())->CreateDatatypeInitInfo("base", classID)))
{
}

template <class I, class N>
const LLPF& CPCMBufferImplBase<I, N>::Codec() const
{
    if (!m_codec)
        throw CLogicExceptionImpl(kNotInitialised);
    return *m_codec;
}

template <class I, class N>
void CPCMBufferImplBase<I, N>::ReleaseSamples()
{
    m_memory.Free();
    m_codec.reset();
    m_frames = 0;
}

template <class I, class N>
void CPCMBufferImplBase<I, N>::InitCodec(IDatatypeInitInfo* initInfo)
{
    this->Done();
    m_initInfo->CopyFrom(initInfo);
    m_channels = m_initInfo->GetChannels();
    m_bits = m_initInfo->GetBitsPerSample();
    m_bytes = (m_bits + 7) / 8;
}

template <class I, class N>
void CPCMBufferImplBase<I, N>::ExportFrames(std::int32_t format, void* destination, std::int32_t start,
                                            std::int32_t end, std::int32_t channels)
{
    const LLPF& codec = Codec();
    if (end > start && (start < 0 || end > m_frames))
        throw CLogicExceptionImpl(kBadRange);
    // An empty range converts nothing (and may lie anywhere).
    const std::int32_t frames = end > start ? end - start : 0;
    const std::uint8_t* from = m_memory.Data() ? m_memory.Data() + (frames ? start * FrameBytes() : 0) : nullptr;
    codec.Export(format, from, m_channels, frames, destination, channels);
}

template <class I, class N>
void CPCMBufferImplBase<I, N>::ImportFrames(std::int32_t format, const void* source, std::int32_t start,
                                            std::int32_t end, std::int32_t channels)
{
    const LLPF& codec = Codec();
    if (end > start && (start < 0 || end > m_frames))
        throw CLogicExceptionImpl(kBadRange);
    const std::int32_t frames = end > start ? end - start : 0;
    std::uint8_t* to = m_memory.Data() ? m_memory.Data() + (frames ? start * FrameBytes() : 0) : nullptr;
    codec.Import(format, source, channels, frames, to, m_channels);
}

template <class I, class N>
void CPCMBufferImplBase<I, N>::ConvertFromPCMBuffer(const void* source, std::int32_t sourceFormat,
                                                    std::int32_t sourceChannels)
{
    if (sourceFormat < PCM_FORMAT_8U || sourceFormat > PCM_FORMAT_32F)
        throw CLogicExceptionImpl(kUnknownSourceFormat);
    ImportFrames(sourceFormat, source, 0, m_frames, sourceChannels);
}

template <class I, class N>
void CPCMBufferImplBase<I, N>::ConvertTo(IDatatype* destination)
{
    CheckDatatypesCompatible(this, destination);
    CheckCastResult(dynamic_cast<IConversion*>(destination))->ConvertFrom(this);
}

template <class I, class N>
void CPCMBufferImplBase<I, N>::Fill(std::uint8_t byte)
{
    if (m_memory.Size())
        std::memset(m_memory.Data(), byte, m_memory.Size());
}

template <class I, class N>
void CPCMBufferImplBase<I, N>::CopyFromBuffer(const void* source, std::uint32_t length)
{
    const std::uint32_t count = std::min(length, m_memory.Size());
    if (count == 0)
        return;
    if (!source)
        throw CLogicExceptionImpl(kNullPointer);
    std::memmove(m_memory.Data(), source, count);
}

template <class I, class N>
void CPCMBufferImplBase<I, N>::CopyToBuffer(void* destination, std::uint32_t length)
{
    const std::uint32_t count = std::min(length, m_memory.Size());
    if (count == 0)
        return;
    if (!destination)
        throw CLogicExceptionImpl(kNullPointer);
    std::memmove(destination, m_memory.Data(), count);
}

template <class I, class N>
template <class C>
C& CPCMBufferImplBase<I, N>::CompatibleBuffer(IDatatype* other)
{
    CheckDatatypesCompatible(this, other);
    C& that = datatypes::CastToSameClass<C>(other);
    if (!m_initInfo->IsEqual(that.m_initInfo.get()))
        throw CLogicExceptionImpl("%s", kIncompatible);
    return that;
}

template <class I, class N>
void CPCMBufferImplBase<I, N>::SwapWith(CPCMBufferImplBase& other) noexcept
{
    std::swap(m_initInfo, other.m_initInfo);
    m_memory.Swap(other.m_memory);
    std::swap(m_codec, other.m_codec);
    std::swap(m_frames, other.m_frames);
    std::swap(m_channels, other.m_channels);
    std::swap(m_bits, other.m_bits);
    std::swap(m_bytes, other.m_bytes);
}

template <class I, class N>
SERIALIZATION_BUFFER* CPCMBufferImplBase<I, N>::Serialize()
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(m_memory.Size());
    if (buffer && m_memory.Size())
        std::memcpy(SerializationBufferData(buffer), m_memory.Data(), m_memory.Size());
    return buffer;
}

template class CPCMBufferImplBase<IPCMAudioBuffer, CPCMAudioBufferInitInfoImpl>;
template class CPCMBufferImplBase<IPCMAudioDynamicBuffer, CPCMAudioDynamicBufferInitInfoImpl>;

// ---- pcm_audio_buffer ------------------------------------------------------------------------

CPCMAudioBufferImpl::CPCMAudioBufferImpl(const OBJECT_CREATIONCTX* context)
    : CPCMBufferImplBase(context, "pcm_audio_buffer")
{
}

CPCMAudioBufferImpl::~CPCMAudioBufferImpl() = default;

void CPCMAudioBufferImpl::Init(IDatatypeInitInfo* initInfo)
{
    InitCodec(initInfo);
    const std::int64_t frames = m_initInfo->GetNumberOfSamples();
    const std::int64_t size = frames > 0 ? static_cast<std::int64_t>(StorageFrameBytes()) * frames : 0;
    if (size <= 0)
        throw CLogicExceptionImpl("%s", kZeroSized);
    std::unique_ptr<LLPF> codec = CreateCodec(m_initInfo->GetSampleFormat());
    m_memory.Allocate(static_cast<std::uint64_t>(size), m_initInfo->GetClearBuffer());
    m_codec = std::move(codec);
    m_frames = static_cast<std::int32_t>(frames);
}

void CPCMAudioBufferImpl::Swap(IDatatype* other)
{
    SwapWith(CompatibleBuffer<CPCMAudioBufferImpl>(other));
}

void CPCMAudioBufferImpl::CopyFrom(ISerialize* other)
{
    CPCMAudioBufferImpl& that = CompatibleBuffer<CPCMAudioBufferImpl>(CheckCastResult(dynamic_cast<IDatatype*>(other)));
    if (&that != this)
        CopyFromBuffer(that.m_memory.Data(), that.m_memory.Size());
}

bool CPCMAudioBufferImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (!buffer || buffer->size != m_memory.Size())
        return false;
    if (buffer->size)
        std::memcpy(m_memory.Data(), SerializationBufferData(buffer), buffer->size);
    return true;
}

void CPCMAudioBufferImpl::ConvertFrom(IDatatype* source)
{
    CheckDatatypesCompatible(this, source);
    CPCMAudioBufferImpl& that = datatypes::CastToSameClass<CPCMAudioBufferImpl>(source);
    if (that.m_initInfo->GetNumberOfSamples() != m_initInfo->GetNumberOfSamples())
        throw CLogicExceptionImpl(kSameSize);
    if (that.m_initInfo->GetSampleRate() != m_initInfo->GetSampleRate())
        throw CLogicExceptionImpl(kRate);
    ConvertFromPCMBuffer(that.m_memory.Data(), that.Format(), that.m_channels);
}

void CPCMAudioBufferImpl::SetSize(std::uint32_t size)
{
    if (size != m_memory.Size())
        throw CLogicExceptionImpl(kSizeFixed);
    Fill(0);
}

void CPCMAudioBufferImpl::GetChannel(std::int32_t channel, void* destination, std::int32_t startFrame,
                                     std::int32_t endFrame)
{
    if (endFrame <= startFrame)
        return;
    if (startFrame < 0 || endFrame > m_frames)
        throw CLogicExceptionImpl(kBadRange);
    if (!destination)
        throw CLogicExceptionImpl(kNullPointer);
    auto* to = static_cast<std::uint8_t*>(destination);
    const std::int64_t frames = endFrame - startFrame;
    if (channel < 0 || channel >= m_channels) {
        std::memset(to, 0, static_cast<std::size_t>(frames * m_bytes));
        return;
    }
    const std::uint8_t* from = m_memory.Data() + startFrame * FrameBytes() + channel * std::int64_t{m_bytes};
    for (std::int64_t f = 0; f < frames; ++f)
        std::memcpy(to + f * m_bytes, from + f * static_cast<std::int64_t>(FrameBytes()), static_cast<std::size_t>(m_bytes));
}

void CPCMAudioBufferImpl::SetChannel(std::int32_t channel, const void* source, std::int32_t startFrame,
                                     std::int32_t endFrame)
{
    if (endFrame <= startFrame || channel < 0 || channel >= m_channels)
        return;
    if (startFrame < 0 || endFrame > m_frames)
        throw CLogicExceptionImpl(kBadRange);
    const auto* from = static_cast<const std::uint8_t*>(source);
    std::uint8_t* to = m_memory.Data() + startFrame * FrameBytes() + channel * std::int64_t{m_bytes};
    for (std::int64_t f = 0; f < endFrame - startFrame; ++f) {
        std::uint8_t* sample = to + f * static_cast<std::int64_t>(FrameBytes());
        if (from)
            std::memcpy(sample, from + f * m_bytes, static_cast<std::size_t>(m_bytes));
        else
            std::memset(sample, 0, static_cast<std::size_t>(m_bytes));
    }
}

void CPCMAudioBufferImpl::CheckOperand(IDatatype* other)
{
    CheckDatatypesCompatible(this, other);
    const CPCMAudioBufferImpl& that = datatypes::CastToSameClass<CPCMAudioBufferImpl>(other);
    if (!m_codec || that.Format() != Format() || that.m_channels != m_channels || that.m_frames != m_frames)
        throw CLogicExceptionImpl(kOperand);
}

void CPCMAudioBufferImpl::CheckMixSource(const IPCMAudioBuffer* source, const IDoubleMatrix* gains,
                                         const IDoubleMatrix* current)
{
    const auto* that = CheckCastResult(dynamic_cast<const CPCMAudioBufferImpl*>(source));
    const auto* matrix = dynamic_cast<const IMatrix<double>*>(gains);
    const auto* reached = dynamic_cast<const IMatrix<double>*>(current);
    const bool shaped = matrix && matrix->GetRows() == that->m_channels && matrix->GetCols() == m_channels &&
                        (!current || (reached && reached->GetRows() == matrix->GetRows() &&
                                      reached->GetCols() == matrix->GetCols()));
    if (!m_codec || that->Format() != Format() || that->m_frames != m_frames || !shaped)
        throw CLogicExceptionImpl(kMixSource);
}

namespace {
const double* GainsOf(const IDoubleMatrix* gains)
{
    return dynamic_cast<const IMatrix<double>&>(*gains).GetData();
}
}  // namespace

void CPCMAudioBufferImpl::MixRamped(const IPCMAudioBuffer* source, const IDoubleMatrix* targetGains,
                                    IDoubleMatrix* currentGains, double maxIncrease, double maxDecrease)
{
    if (!currentGains)
        throw CLogicExceptionImpl(kMixSource);
    CheckMixSource(source, targetGains, currentGains);
    const auto& that = dynamic_cast<const CPCMAudioBufferImpl&>(*source);
    PCMAudioBuffer::MixRamped(Format(), that.m_memory.Data(), that.m_channels, m_memory.Data(), m_channels, m_frames,
                              GainsOf(targetGains), dynamic_cast<IMatrix<double>&>(*currentGains).GetData(),
                              maxIncrease, maxDecrease);
}

void CPCMAudioBufferImpl::Mix(const IPCMAudioBuffer* source, const IDoubleMatrix* gains)
{
    CheckMixSource(source, gains, nullptr);
    const auto& that = dynamic_cast<const CPCMAudioBufferImpl&>(*source);
    PCMAudioBuffer::Mix(Format(), that.m_memory.Data(), that.m_channels, m_memory.Data(), m_channels, m_frames,
                        GainsOf(gains));
}

bool CPCMAudioBufferImpl::BufferOp(PCMAudioBuffer::BufferOp op, IDatatype* other)
{
    CheckOperand(other);
    const auto& that = dynamic_cast<const CPCMAudioBufferImpl&>(*other);
    return ApplyBufferOp(Format(), op, that.m_memory.Data(), m_memory.Data(), SampleCount());
}

void CPCMAudioBufferImpl::Add(IDatatype* other) { BufferOp(PCMAudioBuffer::BufferOp::Add, other); }
void CPCMAudioBufferImpl::Subtract(IDatatype* other) { BufferOp(PCMAudioBuffer::BufferOp::Subtract, other); }
void CPCMAudioBufferImpl::SubtractAbsolute(IDatatype* other)
{
    BufferOp(PCMAudioBuffer::BufferOp::SubtractAbsolute, other);
}
void CPCMAudioBufferImpl::Multiply(IDatatype* other) { BufferOp(PCMAudioBuffer::BufferOp::Multiply, other); }
void CPCMAudioBufferImpl::Divide(IDatatype* other) { BufferOp(PCMAudioBuffer::BufferOp::Divide, other); }
bool CPCMAudioBufferImpl::Max(IDatatype* other) { return BufferOp(PCMAudioBuffer::BufferOp::Max, other); }
bool CPCMAudioBufferImpl::Min(IDatatype* other) { return BufferOp(PCMAudioBuffer::BufferOp::Min, other); }

// ---- pcm_audio_dynamic_buffer ------------------------------------------------------------------

CPCMAudioDynamicBufferImpl::CPCMAudioDynamicBufferImpl(const OBJECT_CREATIONCTX* context)
    : CPCMBufferImplBase(context, "pcm_audio_dynamic_buffer")
{
}

CPCMAudioDynamicBufferImpl::~CPCMAudioDynamicBufferImpl() = default;

void CPCMAudioDynamicBufferImpl::Init(IDatatypeInitInfo* initInfo)
{
    InitCodec(initInfo);
    m_codec = CreateCodec(m_initInfo->GetSampleFormat());
}

void CPCMAudioDynamicBufferImpl::Done()
{
    m_memory.Free();
    m_frames = 0;
    m_codec.reset();
}

void CPCMAudioDynamicBufferImpl::SetNumberOfSamples(std::int32_t samples)
{
    static_cast<void>(Codec());
    if (samples < 0)
        throw CLogicExceptionImpl(kBadRange);
    m_memory.Allocate(StorageFrameBytes() * static_cast<std::uint64_t>(samples), false);
    m_frames = samples;
}

void CPCMAudioDynamicBufferImpl::Swap(IDatatype* other)
{
    CPCMAudioDynamicBufferImpl& that = CompatibleBuffer<CPCMAudioDynamicBufferImpl>(other);
    SwapWith(that);
    std::swap(m_leadIn, that.m_leadIn);
    std::swap(m_leadOut, that.m_leadOut);
}

void CPCMAudioDynamicBufferImpl::CopyFrom(ISerialize* other)
{
    CPCMAudioDynamicBufferImpl& that =
        CompatibleBuffer<CPCMAudioDynamicBufferImpl>(CheckCastResult(dynamic_cast<IDatatype*>(other)));
    if (&that == this)
        return;
    m_leadIn = that.m_leadIn;
    m_leadOut = that.m_leadOut;
    SetNumberOfSamples(that.m_frames);
    CopyFromBuffer(that.m_memory.Data(), that.m_memory.Size());
}

bool CPCMAudioDynamicBufferImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (!m_codec || !buffer || FrameBytes() == 0 || buffer->size % FrameBytes() != 0 ||
        buffer->size / FrameBytes() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    SetNumberOfSamples(static_cast<std::int32_t>(buffer->size / FrameBytes()));
    if (buffer->size)
        std::memcpy(m_memory.Data(), SerializationBufferData(buffer), buffer->size);
    return true;
}

void CPCMAudioDynamicBufferImpl::ConvertFrom(IDatatype* source)
{
    CheckDatatypesCompatible(this, source);
    CPCMAudioDynamicBufferImpl& that = datatypes::CastToSameClass<CPCMAudioDynamicBufferImpl>(source);
    if (that.m_initInfo->GetSampleRate() != m_initInfo->GetSampleRate())
        throw CLogicExceptionImpl(kDynamicRate);
    const std::int32_t format = that.Format();
    if (format < PCM_FORMAT_8U || format > PCM_FORMAT_32F)
        throw CLogicExceptionImpl(kDynamicUnknownSourceFormat);
    if (&that == this)
        return;
    SetNumberOfSamples(that.m_frames);
    ImportFrames(format, that.m_memory.Data(), 0, m_frames, that.m_channels);
}

void CPCMAudioDynamicBufferImpl::SetSize(std::uint32_t size)
{
    if (FrameBytes() == 0 || size % FrameBytes() != 0)
        throw CLogicExceptionImpl(kSizeNotFrames);
    SetNumberOfSamples(static_cast<std::int32_t>(size / FrameBytes()));
    Fill(0);
}

}  // namespace Qev
