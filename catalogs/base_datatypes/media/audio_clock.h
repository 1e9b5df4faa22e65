#pragma once
// The audio clock ("base", "audio_clock"): the format of one audio buffer,
// sampling rate and samples per buffer, copied from its init info at Init;
// no samples. Its value is that format, so the binary form of the clock and
// of its init info are alike: a 12-byte payload, sampling rate (double) and
// samples (32-bit integer), little-endian. Init info text form:
// "num_samples=512;sampling_rate=48000".
#include "kernel/datatypes/datatype_impl.h"
#include "kernel/patch/counted.h"
#include "qev/IAudioClock.h"

namespace Qev {

class CAudioClockInitInfoImpl : public CDatatypeInitInfoImpl<IAudioClockInitInfo> {
public:
    explicit CAudioClockInitInfoImpl(const OBJECT_CREATIONCTX* context) : CDatatypeInitInfoImpl(context) {}

    double GetSamplingRate() const override { return m_rate; }
    void SetSamplingRate(double rate) override { m_rate = rate; }
    std::int32_t GetNumSamples() const override { return m_samples; }
    void SetNumSamples(std::int32_t samples) override { m_samples = samples; }

    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;

private:
    double m_rate = 0.0;
    std::int32_t m_samples = 0;
};

class CAudioClockImpl : public CDatatypeImpl<IAudioClock> {
public:
    explicit CAudioClockImpl(const OBJECT_CREATIONCTX* context);

    void Init(IDatatypeInitInfo* initInfo) override;
    IDatatypeInitInfo* GetInitInfo() override { return m_initInfo.get(); }
    void Swap(IDatatype* other) override;
    SERIALIZATION_BUFFER* Serialize() override { return m_initInfo->Serialize(); }
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override { return m_initInfo->Unserialize(buffer); }

    double GetSamplingRate() const override { return m_initInfo->GetSamplingRate(); }
    std::int32_t GetNumSamples() const override { return m_initInfo->GetNumSamples(); }

private:
    counted<CAudioClockInitInfoImpl> m_initInfo;
};

}  // namespace Qev
