#pragma once
// Shared machinery of the series datatypes (audio buffer, temporal data,
// dynamic temporal data): their init info and the channels of samples.
//
// Init info binary form: a 32-byte payload, sampling rate (double), samples
// per channel and channels (32-bit integers), lowest and highest value
// (doubles), little-endian. Text form: the key/value text of init infos,
// "max_value=1;min_value=-1;num_channels=2;num_samples=512;sampling_rate=48000"
// (an init info of fixed range leaves the range out). A read that fails
// leaves the init info as it was.
//
// Value binary form: channels and samples (32-bit integers), then the samples
// of every channel, channel after channel (doubles); the text form is "0x"
// and its hexadecimal digits.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "kernel/datatypes/datatype_impl.h"
#include "catalogs/base_datatypes/media/own_init_info.h"
#include "kernel/objects/init_info_impl.h"
#include "qev/ITimeSeries.h"

namespace Qev {

namespace series {

struct Shape {
    double rate = 0.0;
    std::int32_t samples = 0;
    std::int32_t channels = 0;
    double minimum = 0.0;
    double maximum = 0.0;
};

SERIALIZATION_BUFFER* ShapeToBlock(const Shape& shape);
bool ShapeFromBlock(const SERIALIZATION_BUFFER* buffer, Shape& shape);
char* ShapeToText(const Shape& shape, bool withRange);
bool ShapeFromText(const char* text, bool withRange, Shape& shape);

// The texts a series raises; each class has its own.
struct Texts {
    const char* alreadyInitialised;
    const char* badSamples;
    const char* badChannels;
    const char* badRate;
    const char* badChannel;
};

// Exchanges the samples of self's channel with those of the other series'
// channel: a null other, another sampling rate or number of samples is
// refused with `incompatible`, bad indexes with each series' own text.
void SwapChannelSamples(ITimeSeries& self, std::int32_t channel, IStaticTimeSeries* other,
                        std::int32_t otherChannel, const char* incompatible);

// Every channel's samples start on a cache line: whole vector registers of
// them never straddle two lines.
template <class T>
struct LineAlignedAllocator {
    using value_type = T;
    static constexpr std::align_val_t kAlignment{64};

    LineAlignedAllocator() = default;
    template <class U>
    LineAlignedAllocator(const LineAlignedAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), kAlignment)); }
    void deallocate(T* pointer, std::size_t) noexcept { ::operator delete(pointer, kAlignment); }
    template <class U>
    bool operator==(const LineAlignedAllocator<U>&) const noexcept
    {
        return true;
    }
};

using ChannelSamples = std::vector<double, LineAlignedAllocator<double>>;

// Channels of equal length, one contiguous array each.
class Channels {
public:
    void Allocate(std::int32_t channels, std::int32_t samples);
    // The new shape, keeping what both shapes share; new places are 0.
    void Resize(std::int32_t samples, std::int32_t channels);
    void Release();
    std::int32_t Count() const { return static_cast<std::int32_t>(m_data.size()); }
    std::int32_t Samples() const { return m_samples; }
    double* Data(std::int32_t channel) { return m_data[static_cast<std::size_t>(channel)].data(); }
    const double* Data(std::int32_t channel) const { return m_data[static_cast<std::size_t>(channel)].data(); }
    // The address of every channel, in order.
    double* const* Pointers() { return m_pointers.data(); }
    const double* const* Pointers() const { return m_pointers.data(); }
    bool SameShape(const Channels& other) const { return Count() == other.Count() && m_samples == other.m_samples; }
    void SwapChannel(std::int32_t channel, Channels& other, std::int32_t otherChannel);
    void Swap(Channels& other) noexcept;
    void CopyValues(const Channels& other);

    SERIALIZATION_BUFFER* Serialize() const;
    // The block's samples when its shape is this one's.
    bool UnserializeSameShape(const SERIALIZATION_BUFFER* buffer);
    // The block's shape and samples (lengths checked before anything is
    // allocated); nothing changes when the block is not sound.
    bool UnserializeAnyShape(const SERIALIZATION_BUFFER* buffer);

    Channels() = default;
    Channels(const Channels& other);
    Channels& operator=(const Channels&) = delete;

private:
    void KeepPointers();

    std::vector<ChannelSamples> m_data;
    std::vector<double*> m_pointers;
    std::int32_t m_samples = 0;
};

}  // namespace series

// The init info of a series class. With a fixed range (the audio buffer) the
// range is always -1.0 to 1.0 and is no part of the stored forms.
template <class I, bool FixedRange = false>
class CTimeSeriesInitInfoImpl : public CDatatypeInitInfoImpl<I> {
public:
    explicit CTimeSeriesInitInfoImpl(const OBJECT_CREATIONCTX* context) : CDatatypeInitInfoImpl<I>(context)
    {
        if (FixedRange)
            m_shape.minimum = -1.0, m_shape.maximum = 1.0;
    }

    double GetSamplingRate() const override { return m_shape.rate; }
    void SetSamplingRate(double rate) override { m_shape.rate = rate; }
    std::int32_t GetSamplesPerChannel() const override { return m_shape.samples; }
    void SetSamplesPerChannel(std::int32_t samples) override { m_shape.samples = samples; }
    std::int32_t GetChannels() const override { return m_shape.channels; }
    void SetChannels(std::int32_t channels) override { m_shape.channels = channels; }
    void GetRange(double* minimum, double* maximum) const override
    {
        if (minimum)
            *minimum = m_shape.minimum;
        if (maximum)
            *maximum = m_shape.maximum;
    }
    void SetRange(double minimum, double maximum) override
    {
        if (!FixedRange)
            m_shape.minimum = minimum, m_shape.maximum = maximum;
    }

    SERIALIZATION_BUFFER* Serialize() override { return series::ShapeToBlock(m_shape); }
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override
    {
        return Read([&](series::Shape& shape) { return series::ShapeFromBlock(buffer, shape); });
    }
    char* SerializeAsText() override { return series::ShapeToText(m_shape, !FixedRange); }
    bool UnserializeFromText(const char* text) override
    {
        return Read([&](series::Shape& shape) { return series::ShapeFromText(text, !FixedRange, shape); });
    }
    // Equal rate, samples, channels and range.
    bool IsEqual(ISerialize* other) override
    {
        const auto* that = dynamic_cast<I*>(other);
        if (!that)
            return false;
        double minimum = 0.0, maximum = 0.0;
        that->GetRange(&minimum, &maximum);
        return that->GetSamplingRate() == m_shape.rate && that->GetSamplesPerChannel() == m_shape.samples &&
               that->GetChannels() == m_shape.channels && minimum == m_shape.minimum && maximum == m_shape.maximum;
    }

    const series::Shape& Shape() const { return m_shape; }
    // The fields of another series init info, as they are.
    void AssignFields(const ITimeSeriesInitInfo& other)
    {
        m_shape.rate = other.GetSamplingRate();
        m_shape.samples = other.GetSamplesPerChannel();
        m_shape.channels = other.GetChannels();
        if (!FixedRange)
            other.GetRange(&m_shape.minimum, &m_shape.maximum);
    }

private:
    template <class F>
    bool Read(F&& read)
    {
        series::Shape shape = m_shape;
        if (!read(shape))
            return false;
        if (FixedRange)
            shape.minimum = -1.0, shape.maximum = 1.0;
        m_shape = shape;
        return true;
    }

    series::Shape m_shape;
};

namespace series {
// The face's channel arrays, overridden apart from the datatype's interface,
// which may have overloads of the same name (the audio buffer's copies). D is
// the series class, with its checked ChannelArray.
template <class F, class D>
class ChannelArrays : public F {
public:
    double* GetChannelData(std::int32_t channel) override { return static_cast<D&>(*this).ChannelArray(channel); }
    const double* GetChannelData(std::int32_t channel) const override
    {
        return static_cast<const D&>(*this).ChannelArray(channel);
    }
};
}  // namespace series

// A series datatype: interface I (an IDatatype), face F (ITimeSeries or one
// derived from it), init info N (a CTimeSeriesInitInfoImpl). The class gives
// its texts; Init checks the init info's shape against them.
template <class I, class F, class N>
class CTimeSeriesImpl : public CDatatypeImpl<I>, public series::ChannelArrays<F, CTimeSeriesImpl<I, F, N>> {
    friend class series::ChannelArrays<F, CTimeSeriesImpl>;

public:
    CTimeSeriesImpl(const OBJECT_CREATIONCTX* context, const char* classID, const series::Texts& texts)
        : CDatatypeImpl<I>(context),
          m_texts(texts),
          m_initInfo(base::NewOwnInitInfo<N>(this->GetKernelServices(), classID))
    {
    }

    void Destroy() override { CDatatypeImpl<I>::Destroy(); }

    void Init(IDatatypeInitInfo* initInfo) override
    {
        if (m_initialised)
            throw CLogicExceptionImpl("%s", m_texts.alreadyInitialised);
        const auto* series = CheckCastResult(dynamic_cast<ITimeSeriesInitInfo*>(initInfo));
        if (series->GetSamplesPerChannel() < 1)
            throw CLogicExceptionImpl("%s", m_texts.badSamples);
        if (series->GetChannels() < 1)
            throw CLogicExceptionImpl("%s", m_texts.badChannels);
        if (!(series->GetSamplingRate() > 0.0))
            throw CLogicExceptionImpl("%s", m_texts.badRate);
        m_channels.Allocate(series->GetChannels(), series->GetSamplesPerChannel());
        m_initInfo->AssignFields(*series);
        m_initialised = true;
    }
    void Done() override
    {
        m_channels.Release();
        m_initialised = false;
    }
    IDatatypeInitInfo* GetInitInfo() override { return m_initInfo.get(); }

    // ---- ITimeSeries
    double GetSamplingRate() const override { return m_initInfo->GetSamplingRate(); }
    std::int32_t GetNumSamples() const override { return m_channels.Samples(); }
    std::int32_t GetNumChannels() const override { return m_channels.Count(); }
    void GetRange(double* minimum, double* maximum) const override { m_initInfo->GetRange(minimum, maximum); }

    SERIALIZATION_BUFFER* Serialize() override { return m_initialised ? m_channels.Serialize() : nullptr; }
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override
    {
        return m_initialised && m_channels.UnserializeSameShape(buffer);
    }

protected:
    using Face = series::ChannelArrays<F, CTimeSeriesImpl>;

    double* ChannelArray(std::int32_t channel)
    {
        CheckChannel(channel);
        return m_channels.Data(channel);
    }
    const double* ChannelArray(std::int32_t channel) const
    {
        CheckChannel(channel);
        return m_channels.Data(channel);
    }
    void CheckChannel(std::int32_t channel) const
    {
        if (channel < 0 || channel >= m_channels.Count())
            throw CLogicExceptionImpl("%s", m_texts.badChannel);
    }
    // The other datatype as this class, of the same catalog and class.
    template <class C>
    C& SameClass(IDatatype* other)
    {
        CheckDatatypesCompatible(this, other);
        return datatypes::CastToSameClass<C>(other);
    }
    bool SameFormat(const CTimeSeriesImpl& other) const
    {
        return m_channels.SameShape(other.m_channels) && GetSamplingRate() == other.GetSamplingRate();
    }

    const series::Texts& m_texts;
    counted<N> m_initInfo;
    series::Channels m_channels;
    bool m_initialised = false;
};

}  // namespace Qev
