#pragma once
// The init info of the audio buffer ("base", "audio_buffer"), as far as the
// catalog SDK and its users need it: sampling rate, samples per channel and
// channel count. The audio catalog declares the buffer itself; the order of
// these operations is fixed, since modules call them by position.
#include <cstdint>

#include "qev/IDatatype.h"

namespace Qev {

class QEV_EXPORT IAudioBufferInitInfo : public IDatatypeInitInfo {
public:
    virtual double GetSamplingRate() const = 0;
    virtual void SetSamplingRate(double rate) = 0;
    virtual std::int32_t GetSamplesPerChannel() const = 0;
    virtual void SetSamplesPerChannel(std::int32_t samples) = 0;
    virtual std::int32_t GetChannels() const = 0;
    virtual void SetChannels(std::int32_t channels) = 0;

protected:
    ~IAudioBufferInitInfo() = default;
};

}  // namespace Qev
