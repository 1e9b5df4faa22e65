#pragma once
// The PCM audio buffers of catalog "base": "pcm_audio_buffer" (length from its
// init info) and "pcm_audio_dynamic_buffer" (length set at run time), with
// their init infos.
//
// Init info binary form, little-endian: sample rate (int32, offset 0),
// channels (uint16, 4), two bytes of padding, sample-format code (int32, 8),
// clear flag (one byte 0 or 1, 12), three bytes of padding, and for the static
// kind the number of samples (int32, 16): 20 bytes, 16 for the dynamic kind.
// Padding is written as zero and ignored on reading; a block of another
// length is refused. The text form is "0x" and the block's hexadecimal digits.
// IsEqual leaves the clear flag out.
//
// Value binary form: the raw sample bytes. The static buffer reads back only
// a block of its own byte size; the dynamic buffer takes any whole number of
// frames of its channels and format as its new number of samples.
//
// Copies through IMemoryBuffer take min(length, size) bytes. Conversions
// between buffers of one format and channel count keep the samples as they
// are. Operands of the arithmetic and sources of the mixes are checked
// against this buffer (format, channels, number of samples) before any sample
// is touched; the operations work on the stored samples (pcm_arithmetic.h).
// The dynamic buffer has the scalar operations but not IArithOp.
#include <cstdint>
#include <memory>

#include "catalogs/pcm_audio_buffer/datatypes/pcm_arithmetic.h"
#include "catalogs/pcm_audio_buffer/datatypes/pcm_codec.h"
#include "kernel/datatypes/datatype_impl.h"
#include "kernel/objects/init_info_impl.h"
#include "kernel/patch/counted.h"
#include "qev/IPCMAudioBuffer.h"

namespace Qev {

struct CPCMAudioDynamicBufferSerializableData {
    static constexpr std::uint32_t kSize = 16;
    std::int32_t sampleRate = 44100;
    std::uint16_t channels = 2;
    std::int32_t sampleFormat = PCM_FORMAT_16S;
    bool clearBuffer = false;
};

struct CPCMAudioBufferSerializableData : CPCMAudioDynamicBufferSerializableData {
    static constexpr std::uint32_t kSize = 20;
    std::int32_t numberOfSamples = 44100;
};

namespace PCMAudioBuffer {
// The block of a record (kSize bytes, padding zero), and back (exact length).
SERIALIZATION_BUFFER* ToBlock(const CPCMAudioBufferSerializableData& data);
SERIALIZATION_BUFFER* ToBlock(const CPCMAudioDynamicBufferSerializableData& data);
bool FromBlock(const SERIALIZATION_BUFFER* buffer, CPCMAudioBufferSerializableData& data);
bool FromBlock(const SERIALIZATION_BUFFER* buffer, CPCMAudioDynamicBufferSerializableData& data);
// Storage and valid bits; "Unsupported PCM format" outside 0 to 10.
std::int32_t CheckedBitsPerSample(std::int32_t format);
std::int32_t CheckedValidBitsPerSample(std::int32_t format);
}  // namespace PCMAudioBuffer

namespace PCMAudioBuffer {
inline bool SameFields(const CPCMAudioDynamicBufferSerializableData& a, const CPCMAudioDynamicBufferSerializableData& b)
{
    return a.sampleRate == b.sampleRate && a.channels == b.channels && a.sampleFormat == b.sampleFormat &&
           a.clearBuffer == b.clearBuffer;
}
inline bool SameFields(const CPCMAudioBufferSerializableData& a, const CPCMAudioBufferSerializableData& b)
{
    return SameFields(static_cast<const CPCMAudioDynamicBufferSerializableData&>(a),
                      static_cast<const CPCMAudioDynamicBufferSerializableData&>(b)) &&
           a.numberOfSamples == b.numberOfSamples;
}
}  // namespace PCMAudioBuffer

template <class I, class Data>
class CBasePCMAudioBufferInitInfoImpl : public CDatatypeInitInfoImpl<I> {
public:
    explicit CBasePCMAudioBufferInitInfoImpl(const OBJECT_CREATIONCTX* context) : CDatatypeInitInfoImpl<I>(context) {}

    void SetSampleRate(std::int32_t rate) override { m_data.sampleRate = rate; }
    std::int32_t GetSampleRate() const override { return m_data.sampleRate; }
    void SetChannels(std::uint16_t channels) override { m_data.channels = channels; }
    std::uint16_t GetChannels() const override { return m_data.channels; }
    void SetSampleFormat(std::int32_t format) override { m_data.sampleFormat = format; }
    std::int32_t GetSampleFormat() const override { return m_data.sampleFormat; }
    std::int32_t GetBitsPerSample() const override
    {
        return PCMAudioBuffer::CheckedBitsPerSample(m_data.sampleFormat);
    }
    std::int32_t GetValidBitsPerSample() const override
    {
        return PCMAudioBuffer::CheckedValidBitsPerSample(m_data.sampleFormat);
    }
    void SetClearBuffer(bool clear) override { m_data.clearBuffer = clear; }
    bool GetClearBuffer() const override { return m_data.clearBuffer; }

    SERIALIZATION_BUFFER* Serialize() override { return PCMAudioBuffer::ToBlock(m_data); }
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override { return PCMAudioBuffer::FromBlock(buffer, m_data); }
    void CopyFrom(ISerialize* other) override
    {
        m_data = CheckCastResult(dynamic_cast<CBasePCMAudioBufferInitInfoImpl*>(other))->m_data;
    }
    bool IsEqual(ISerialize* other) override
    {
        const auto* that = dynamic_cast<CBasePCMAudioBufferInitInfoImpl*>(other);
        if (!that)
            return false;
        Data mine = m_data, theirs = that->m_data;
        mine.clearBuffer = theirs.clearBuffer = false;
        return PCMAudioBuffer::SameFields(mine, theirs);
    }

    const Data& GetData() const { return m_data; }

protected:
    Data m_data;
};


class CPCMAudioBufferInitInfoImpl
    : public CBasePCMAudioBufferInitInfoImpl<IPCMAudioBufferInitInfo, CPCMAudioBufferSerializableData> {
public:
    using CBasePCMAudioBufferInitInfoImpl::CBasePCMAudioBufferInitInfoImpl;
    void SetNumberOfSamples(std::int32_t samples) override { m_data.numberOfSamples = samples; }
    std::int32_t GetNumberOfSamples() const override { return m_data.numberOfSamples; }
};

class CPCMAudioDynamicBufferInitInfoImpl
    : public CBasePCMAudioBufferInitInfoImpl<IPCMAudioDynamicBufferInitInfo, CPCMAudioDynamicBufferSerializableData> {
public:
    using CBasePCMAudioBufferInitInfoImpl::CBasePCMAudioBufferInitInfoImpl;
};

namespace PCMAudioBuffer {

// Sample memory from the aligned allocator; null for size 0.
class SampleMemory {
public:
    SampleMemory() = default;
    SampleMemory(const SampleMemory&) = delete;
    SampleMemory& operator=(const SampleMemory&) = delete;
    ~SampleMemory() { Free(); }

    // Replaces the memory with `size` bytes (zeroed when `clear`).
    void Allocate(std::uint64_t size, bool clear);
    void Free();
    void Swap(SampleMemory& other) noexcept;
    std::uint8_t* Data() { return m_data; }
    const std::uint8_t* Data() const { return m_data; }
    std::uint32_t Size() const { return m_size; }

private:
    std::uint8_t* m_data = nullptr;
    std::uint32_t m_size = 0;
};

}  // namespace PCMAudioBuffer

// What both buffers share: the sample memory, the codec, the conversions, the
// memory face and the refusals of the arithmetic.
template <class I, class N>
class CPCMBufferImplBase : public CDatatypeImpl<I> {
public:
    CPCMBufferImplBase(const OBJECT_CREATIONCTX* context, const char* classID);

    void Destroy() override { CDatatypeImpl<I>::Destroy(); }
    IDatatypeInitInfo* GetInitInfo() override { return m_initInfo.get(); }
    const N& OwnInitInfo() const { return *m_initInfo; }

    const void* GetBuffer() const override { return m_memory.Data(); }
    void* GetBuffer() override { return m_memory.Data(); }
    void SetSample(std::int32_t frame, std::int32_t channel, double value, std::int32_t channelCount) override
    {
        Codec().WriteSample(m_memory.Data(), frame, channel, value, channelCount);
    }
    double GetSample(std::int32_t frame, std::int32_t channel, std::int32_t channelCount) const override
    {
        return Codec().ReadSample(m_memory.Data(), frame, channel, channelCount);
    }

    std::int32_t Channels() const { return m_channels; }
    std::int32_t Format() const { return m_codec ? m_codec->GetFormat() : m_initInfo->GetSampleFormat(); }
    std::int32_t BytesPerSample() const { return m_bytes; }

    // ---- IPCMConversion
    void ConvertFromPCMBuffer(const void* source, std::int32_t sourceFormat, std::int32_t sourceChannels) override;
#define QEV_PCM_CONVERSION_OVERRIDES(F, code)                                                                     \
    void ConvertTo##F(void* destination, std::int32_t start, std::int32_t end, std::int32_t channels) override   \
    {                                                                                                             \
        ExportFrames(code, destination, start, end, channels);                                                    \
    }                                                                                                             \
    void ConvertTo##F(void* destination, std::int32_t channels) override                                         \
    {                                                                                                             \
        ExportFrames(code, destination, 0, m_frames, channels);                                                   \
    }                                                                                                             \
    void ConvertFrom##F(const void* source, std::int32_t start, std::int32_t end, std::int32_t channels) override \
    {                                                                                                             \
        ImportFrames(code, source, start, end, channels);                                                         \
    }                                                                                                             \
    void ConvertFrom##F(const void* source, std::int32_t channels) override                                      \
    {                                                                                                             \
        ImportFrames(code, source, 0, m_frames, channels);                                                        \
    }
    QEV_PCM_CONVERSION_OVERRIDES(8u, PCM_FORMAT_8U)
    QEV_PCM_CONVERSION_OVERRIDES(8s, PCM_FORMAT_8S)
    QEV_PCM_CONVERSION_OVERRIDES(16u, PCM_FORMAT_16U)
    QEV_PCM_CONVERSION_OVERRIDES(16s, PCM_FORMAT_16S)
    QEV_PCM_CONVERSION_OVERRIDES(24u, PCM_FORMAT_24U)
    QEV_PCM_CONVERSION_OVERRIDES(24s, PCM_FORMAT_24S)
    QEV_PCM_CONVERSION_OVERRIDES(24pu, PCM_FORMAT_24PU)
    QEV_PCM_CONVERSION_OVERRIDES(24ps, PCM_FORMAT_24PS)
    QEV_PCM_CONVERSION_OVERRIDES(32u, PCM_FORMAT_32U)
    QEV_PCM_CONVERSION_OVERRIDES(32s, PCM_FORMAT_32S)
    QEV_PCM_CONVERSION_OVERRIDES(32f, PCM_FORMAT_32F)
#undef QEV_PCM_CONVERSION_OVERRIDES

    // ---- IConversion
    void ConvertTo(IDatatype* destination) override;

    // ---- IMemoryBuffer
    void Fill(std::uint8_t byte) override;
    void CopyFromBuffer(const void* source, std::uint32_t length) override;
    void CopyToBuffer(void* destination, std::uint32_t length) override;
    std::uint32_t GetSize() const override { return m_memory.Size(); }

    // The raw sample bytes.
    SERIALIZATION_BUFFER* Serialize() override;

    // ---- IScalarArithOpInt, IScalarArithOpDouble (on the stored samples)
    void AddInt(std::int32_t value) override { ScalarInt(PCMAudioBuffer::ScalarOp::Add, value); }
    void SubtractInt(std::int32_t value) override { ScalarInt(PCMAudioBuffer::ScalarOp::Subtract, value); }
    void SubtractInverseInt(std::int32_t value) override { ScalarInt(PCMAudioBuffer::ScalarOp::SubtractInverse, value); }
    void MultiplyInt(std::int32_t value) override { ScalarInt(PCMAudioBuffer::ScalarOp::Multiply, value); }
    void DivideInt(std::int32_t value) override { ScalarInt(PCMAudioBuffer::ScalarOp::Divide, value); }
    void DivideInverseInt(std::int32_t value) override { ScalarInt(PCMAudioBuffer::ScalarOp::DivideInverse, value); }
    void MaxInt(std::int32_t value) override { ScalarInt(PCMAudioBuffer::ScalarOp::Max, value); }
    void MinInt(std::int32_t value) override { ScalarInt(PCMAudioBuffer::ScalarOp::Min, value); }
    void SetInt(std::int32_t value) override { ScalarInt(PCMAudioBuffer::ScalarOp::Set, value); }
    void AddDouble(double value) override { ScalarDouble(PCMAudioBuffer::ScalarOp::Add, value); }
    void SubtractDouble(double value) override { ScalarDouble(PCMAudioBuffer::ScalarOp::Subtract, value); }
    void SubtractInverseDouble(double value) override { ScalarDouble(PCMAudioBuffer::ScalarOp::SubtractInverse, value); }
    void MultiplyDouble(double value) override { ScalarDouble(PCMAudioBuffer::ScalarOp::Multiply, value); }
    void DivideDouble(double value) override { ScalarDouble(PCMAudioBuffer::ScalarOp::Divide, value); }
    void DivideInverseDouble(double value) override { ScalarDouble(PCMAudioBuffer::ScalarOp::DivideInverse, value); }
    void MaxDouble(double value) override { ScalarDouble(PCMAudioBuffer::ScalarOp::Max, value); }
    void MinDouble(double value) override { ScalarDouble(PCMAudioBuffer::ScalarOp::Min, value); }
    void SetDouble(double value) override { ScalarDouble(PCMAudioBuffer::ScalarOp::Set, value); }

protected:
    void ScalarInt(PCMAudioBuffer::ScalarOp op, std::int32_t value)
    {
        PCMAudioBuffer::ApplyIntOp(Codec().GetFormat(), op, value, m_memory.Data(), SampleCount());
    }
    void ScalarDouble(PCMAudioBuffer::ScalarOp op, double value)
    {
        PCMAudioBuffer::ApplyDoubleOp(Codec().GetFormat(), op, value, m_memory.Data(), SampleCount());
    }
    std::int64_t SampleCount() const { return std::int64_t{m_frames} * m_channels; }
    const PCMAudioBuffer::LLPF& Codec() const;
    // Init's common steps: Done, the init info copied, the codec made.
    void InitCodec(IDatatypeInitInfo* initInfo);
    void ReleaseSamples();
    // The samples of this buffer to (from) interleaved memory of `format`.
    void ExportFrames(std::int32_t format, void* destination, std::int32_t start, std::int32_t end,
                      std::int32_t channels);
    void ImportFrames(std::int32_t format, const void* source, std::int32_t start, std::int32_t end,
                      std::int32_t channels);
    // The refusals shared by Swap and CopyFrom.
    template <class C>
    C& CompatibleBuffer(IDatatype* other);
    void SwapWith(CPCMBufferImplBase& other) noexcept;
    // Bytes of a frame as stored (channels x storage bits / 8).
    std::uint64_t StorageFrameBytes() const { return std::uint64_t{static_cast<std::uint32_t>(m_channels)} * (m_bits / 8); }
    std::uint64_t FrameBytes() const { return std::uint64_t{static_cast<std::uint32_t>(m_channels)} * m_bytes; }

    counted<N> m_initInfo;
    PCMAudioBuffer::SampleMemory m_memory;
    std::unique_ptr<PCMAudioBuffer::LLPF> m_codec;
    std::int32_t m_frames = 0;
    std::int32_t m_channels = 0;
    std::int32_t m_bits = 0;
    std::int32_t m_bytes = 0;
};

class CPCMAudioBufferImpl : public CPCMBufferImplBase<IPCMAudioBuffer, CPCMAudioBufferInitInfoImpl> {
public:
    explicit CPCMAudioBufferImpl(const OBJECT_CREATIONCTX* context);
    ~CPCMAudioBufferImpl();

    // The frames of the buffer (the dynamic buffer's interface has the same).
    std::int32_t GetNumberOfSamples() const { return m_frames; }

    void Init(IDatatypeInitInfo* initInfo) override;
    void Done() override { ReleaseSamples(); }
    void Swap(IDatatype* other) override;
    void CopyFrom(ISerialize* other) override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;

    void MixRamped(const IPCMAudioBuffer* source, const IDoubleMatrix* targetGains, IDoubleMatrix* currentGains,
                   double maxIncrease, double maxDecrease) override;
    void Mix(const IPCMAudioBuffer* source, const IDoubleMatrix* gains) override;
    void GetChannel(std::int32_t channel, void* destination, std::int32_t startFrame, std::int32_t endFrame) override;
    void GetChannel(std::int32_t channel, void* destination) override { GetChannel(channel, destination, 0, m_frames); }
    void SetChannel(std::int32_t channel, const void* source, std::int32_t startFrame, std::int32_t endFrame) override;
    void SetChannel(std::int32_t channel, const void* source) override { SetChannel(channel, source, 0, m_frames); }

    void ConvertFrom(IDatatype* source) override;

    void SetSize(std::uint32_t size) override;

    void Add(IDatatype* other) override;
    void Subtract(IDatatype* other) override;
    void SubtractAbsolute(IDatatype* other) override;
    void Multiply(IDatatype* other) override;
    void Divide(IDatatype* other) override;
    bool Max(IDatatype* other) override;
    bool Min(IDatatype* other) override;

private:
    bool BufferOp(PCMAudioBuffer::BufferOp op, IDatatype* other);
    // The operand of IArithOp: a "pcm_audio_buffer" of this format, channels
    // and number of samples.
    void CheckOperand(IDatatype* other);
    // A mix source of this format and number of samples, whose channels are
    // the rows of the gains and this buffer's channels their columns.
    void CheckMixSource(const IPCMAudioBuffer* source, const IDoubleMatrix* gains, const IDoubleMatrix* current);
};

class CPCMAudioDynamicBufferImpl
    : public CPCMBufferImplBase<IPCMAudioDynamicBuffer, CPCMAudioDynamicBufferInitInfoImpl> {
public:
    explicit CPCMAudioDynamicBufferImpl(const OBJECT_CREATIONCTX* context);
    ~CPCMAudioDynamicBufferImpl();

    void Init(IDatatypeInitInfo* initInfo) override;
    void Done() override;
    void Swap(IDatatype* other) override;
    void CopyFrom(ISerialize* other) override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;

    void SetNumberOfSamples(std::int32_t samples) override;
    std::int32_t GetNumberOfSamples() const override { return m_frames; }
    void SetLeadInSamples(std::int32_t samples) override { m_leadIn = samples; }
    std::int32_t GetLeadInSamples() const override { return m_leadIn; }
    void SetLeadOutSamples(std::int32_t samples) override { m_leadOut = samples; }
    std::int32_t GetLeadOutSamples() const override { return m_leadOut; }

    void ConvertFrom(IDatatype* source) override;

    void SetSize(std::uint32_t size) override;

private:
    std::int32_t m_leadIn = 0;
    std::int32_t m_leadOut = 0;
};

}  // namespace Qev
