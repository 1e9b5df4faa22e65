#pragma once
// The audio buffer ("base", "audio_buffer"): channels x samples of doubles,
// nominal range -1.0 to 1.0, with its init info (sampling rate, samples per
// channel, channels; range fixed).
//
// Faces: IStaticTimeSeries (bad channel: "The specified channel is not
// valid.\n"), IArithOp with another buffer of the same format,
// IScalarArithOpInt/Double (SetDouble(0.0) is silence) and
// IScalarThresholdOpInt/Double, all per sample. Copy and Swap need equal
// channels, samples and sampling rate. Stored forms: those of time_series.h.
#include "catalogs/base_datatypes/media/time_series.h"
#include "qev/IAudioBuffer.h"
#include "qev/IOperators.h"

namespace Qev {

class CAudioBufferInitInfoImpl : public CTimeSeriesInitInfoImpl<IAudioBufferInitInfo, true> {
public:
    using CTimeSeriesInitInfoImpl::CTimeSeriesInitInfoImpl;
};

class CAudioBufferImpl : public CTimeSeriesImpl<IAudioBuffer, IStaticTimeSeries, CAudioBufferInitInfoImpl>,
                         public IArithOp,
                         public IScalarArithOpInt,
                         public IScalarArithOpDouble,
                         public IScalarThresholdOpInt,
                         public IScalarThresholdOpDouble {
public:
    explicit CAudioBufferImpl(const OBJECT_CREATIONCTX* context);

    void Destroy() override { CTimeSeriesImpl::Destroy(); }

    void Swap(IDatatype* other) override;
    void CopyFrom(ISerialize* other) override;

    // ---- IStaticTimeSeries
    void SwapChannel(IStaticTimeSeries* other, std::int32_t otherChannel, std::int32_t channel) override;

    // ---- IAudioBuffer
    using IAudioBuffer::ExportToPCM;
    using IAudioBuffer::GetInterleavedInt16;
    using IAudioBuffer::SetFromInterleavedInt16;
    void GetChannelData(std::int32_t channel, double* destination) const override;
    void SetChannelData(std::int32_t channel, const double* source) override;
    void GetChannelDataFloat(std::int32_t channel, float* destination) const override;
    void SetChannelDataFloat(std::int32_t channel, const float* source) override;
    void GetInterleaved8u(std::uint8_t* destination, std::int32_t channels) const override;
    void GetInterleaved16s(std::int16_t* destination, std::int32_t channels) const override;
    void GetInterleavedInt16(std::int16_t* destination, std::int32_t first, std::int32_t end, std::int32_t frames,
                             std::int32_t channels) const override;
    void SetFromInterleavedInt16(const std::int16_t* source, std::int32_t first, std::int32_t end,
                                 std::int32_t channels) override;
    void GetInterleavedFloat(float* destination) const override;
    void SetFromInterleavedFloat(const float* source, std::int32_t channels) override;
    void ExportToPCM(std::int32_t format, void* destination, std::int32_t channels, std::int32_t first,
                     std::int32_t end) const override;
    void ImportFromPCM(std::int32_t format, const void* source, std::int32_t channels) override;
    void ResampleFrom(IAudioBuffer* source) override;
    void Mix(IAudioBuffer* input, const double* matrix, std::int32_t rows, std::int32_t columns) override;
    void MixSmoothed(IAudioBuffer* input, const double* target, double* current, std::int32_t rows,
                     std::int32_t columns, double upStep, double downStep) override;

    // The time-series face's channel arrays beside the copying overloads.
    using Face::GetChannelData;

    // ---- IArithOp
    void Add(IDatatype* other) override;
    void Subtract(IDatatype* other) override;
    void SubtractAbsolute(IDatatype* other) override;
    void Multiply(IDatatype* other) override;
    void Divide(IDatatype* other) override;
    bool Max(IDatatype* other) override;
    bool Min(IDatatype* other) override;

    // ---- IScalarArithOpInt, IScalarArithOpDouble
    void AddInt(std::int32_t value) override { AddDouble(value); }
    void SubtractInt(std::int32_t value) override { SubtractDouble(value); }
    void SubtractInverseInt(std::int32_t value) override { SubtractInverseDouble(value); }
    void MultiplyInt(std::int32_t value) override { MultiplyDouble(value); }
    void DivideInt(std::int32_t value) override { DivideDouble(value); }
    void DivideInverseInt(std::int32_t value) override { DivideInverseDouble(value); }
    void MaxInt(std::int32_t value) override { MaxDouble(value); }
    void MinInt(std::int32_t value) override { MinDouble(value); }
    void SetInt(std::int32_t value) override { SetDouble(value); }
    void AddDouble(double value) override;
    void SubtractDouble(double value) override;
    void SubtractInverseDouble(double value) override;
    void MultiplyDouble(double value) override;
    void DivideDouble(double value) override;
    void DivideInverseDouble(double value) override;
    // Every sample at least (at most) the value.
    void MaxDouble(double value) override;
    void MinDouble(double value) override;
    void SetDouble(double value) override;

    // ---- IScalarThresholdOpInt, IScalarThresholdOpDouble: samples above
    // (below) the threshold become the value.
    void ThresholdAboveInt(std::int32_t threshold, std::int32_t value) override
    {
        ThresholdAboveDouble(threshold, value);
    }
    void ThresholdBelowInt(std::int32_t threshold, std::int32_t value) override
    {
        ThresholdBelowDouble(threshold, value);
    }
    void ThresholdOutsideInt(std::int32_t low, std::int32_t lowValue, std::int32_t high,
                             std::int32_t highValue) override
    {
        ThresholdOutsideDouble(low, lowValue, high, highValue);
    }
    void ThresholdAboveDouble(double threshold, double value) override;
    void ThresholdBelowDouble(double threshold, double value) override;
    void ThresholdOutsideDouble(double low, double lowValue, double high, double highValue) override;

private:
    CAudioBufferImpl& SameFormatBuffer(IDatatype* other);
    // Runs f(channel samples, other channel samples) over every channel.
    template <class F>
    void WithOther(IDatatype* other, F&& f);
    template <class F>
    void EachChannel(F&& f);
    // The address of every channel from the sample `first` on.
    std::vector<const double*> ChannelsFrom(std::int32_t first) const;
    void CheckRange(std::int32_t first, std::int32_t end) const;
};

}  // namespace Qev
