#pragma once
// The audio clock ("base", "audio_clock"): no samples, only the format of one
// buffer of audio (sampling rate and samples per buffer, copied from its init
// info at Init) and the time stamps every datatype carries.
#include <cstdint>

#include "qev/IDatatype.h"

namespace Qev {

class QEV_EXPORT IAudioClockInitInfo : public IDatatypeInitInfo {
public:
    virtual double GetSamplingRate() const = 0;
    virtual void SetSamplingRate(double rate) = 0;
    virtual std::int32_t GetNumSamples() const = 0;
    virtual void SetNumSamples(std::int32_t samples) = 0;

protected:
    ~IAudioClockInitInfo() = default;
};

class QEV_EXPORT IAudioClock : public IDatatype {
public:
    virtual double GetSamplingRate() const = 0;
    virtual std::int32_t GetNumSamples() const = 0;

protected:
    ~IAudioClock() = default;
};

}  // namespace Qev
