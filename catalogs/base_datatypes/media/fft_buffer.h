#pragma once
// The FFT buffer ("base", "audio_fftbuffer"): per channel 2^order doubles of
// a packed real spectrum, zeroed at Init. No time series.
//
// Init info: sampling rate, FFT order, FFT size (must be 2^order), hop size,
// window code, channels. Binary form: a 28-byte payload, rate (double), then
// order, size, hop size, window and channels (32-bit integers), little-endian;
// text form "fft_order=9;fft_size=512;hop_size=256;num_channels=1;
// sampling_rate=44100;window=4". The buffer's value form: that of the series
// channels (time_series.h); copies need equal channels and size.
#include "catalogs/base_datatypes/media/time_series.h"
#include "kernel/patch/counted.h"
#include "qev/IFftBuffer.h"

namespace Qev {

class CFftBufferInitInfoImpl : public CDatatypeInitInfoImpl<IFftBufferInitInfo> {
public:
    explicit CFftBufferInitInfoImpl(const OBJECT_CREATIONCTX* context) : CDatatypeInitInfoImpl(context) {}

    double GetSamplingRate() const override { return m_fields.rate; }
    void SetSamplingRate(double rate) override { m_fields.rate = rate; }
    std::int32_t GetOrder() const override { return m_fields.order; }
    void SetOrder(std::int32_t order) override { m_fields.order = order; }
    std::int32_t GetFftSize() const override { return m_fields.size; }
    void SetFftSize(std::int32_t size) override { m_fields.size = size; }
    std::int32_t GetHopSize() const override { return m_fields.hop; }
    void SetHopSize(std::int32_t size) override { m_fields.hop = size; }
    std::int32_t GetWindow() const override { return m_fields.window; }
    void SetWindow(std::int32_t window) override { m_fields.window = window; }
    std::int32_t GetNumChannels() const override { return m_fields.channels; }
    void SetNumChannels(std::int32_t channels) override { m_fields.channels = channels; }

    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;

    void AssignFields(const IFftBufferInitInfo& other);

private:
    struct Fields {
        double rate = 0.0;
        std::int32_t order = 0;
        std::int32_t size = 0;
        std::int32_t hop = 0;
        std::int32_t window = 0;
        std::int32_t channels = 0;
    } m_fields;
};

class CFftBufferImpl : public CDatatypeImpl<IFftBuffer> {
public:
    explicit CFftBufferImpl(const OBJECT_CREATIONCTX* context);

    void Init(IDatatypeInitInfo* initInfo) override;
    void Done() override;
    IDatatypeInitInfo* GetInitInfo() override { return m_initInfo.get(); }
    void Swap(IDatatype* other) override;
    void CopyFrom(ISerialize* other) override;
    SERIALIZATION_BUFFER* Serialize() override { return m_initialised ? m_channels.Serialize() : nullptr; }
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override
    {
        return m_initialised && m_channels.UnserializeSameShape(buffer);
    }

    double GetSamplingRate() const override { return m_initInfo->GetSamplingRate(); }
    std::int32_t GetOrder() const override { return m_initInfo->GetOrder(); }
    std::int32_t GetFftSize() const override { return m_initInfo->GetFftSize(); }
    std::int32_t GetNumChannels() const override { return m_channels.Count(); }
    std::int32_t GetWindow() const override { return m_initInfo->GetWindow(); }
    std::int32_t GetHopSize() const override { return m_initInfo->GetHopSize(); }
    double* GetChannelData(std::int32_t channel) override;
    const double* GetChannelData(std::int32_t channel) const override;

private:
    CFftBufferImpl& SameShape(IDatatype* other);
    void CheckChannel(std::int32_t channel) const;

    counted<CFftBufferInitInfoImpl> m_initInfo;
    series::Channels m_channels;
    bool m_initialised = false;
};

}  // namespace Qev
