#pragma once
// The FFT buffer ("base", "audio_fftbuffer"): per channel the spectrum of
// 2^order real points in the packed layout R0, R1, I1, R2, I2, ..., R(N/2).
// It is no time series. The order of the operations is fixed, since modules
// call them by position.
#include <cstdint>

#include "qev/IDatatype.h"

namespace Qev {

// Analysis window codes.
enum EFftWindow : std::int32_t {
    FFT_WINDOW_NONE = 0,
    FFT_WINDOW_BARTLETT = 1,
    FFT_WINDOW_BLACKMAN_STD = 2,
    FFT_WINDOW_HAMMING = 3,
    FFT_WINDOW_HANN = 4,
    FFT_WINDOW_KAISER = 5,
};

// Setters store their argument unchecked: the buffer checks the values when
// it is initialised (the FFT size must be 2 to the order).
class QEV_EXPORT IFftBufferInitInfo : public IDatatypeInitInfo {
public:
    virtual double GetSamplingRate() const = 0;
    virtual void SetSamplingRate(double rate) = 0;
    virtual std::int32_t GetOrder() const = 0;
    virtual void SetOrder(std::int32_t order) = 0;
    virtual std::int32_t GetFftSize() const = 0;
    virtual void SetFftSize(std::int32_t size) = 0;
    virtual std::int32_t GetHopSize() const = 0;
    virtual void SetHopSize(std::int32_t size) = 0;
    virtual std::int32_t GetWindow() const = 0;
    virtual void SetWindow(std::int32_t window) = 0;
    virtual std::int32_t GetNumChannels() const = 0;
    virtual void SetNumChannels(std::int32_t channels) = 0;

protected:
    ~IFftBufferInitInfo() = default;
};

class QEV_EXPORT IFftBuffer : public IDatatype {
public:
    virtual double GetSamplingRate() const = 0;
    virtual std::int32_t GetOrder() const = 0;
    virtual std::int32_t GetFftSize() const = 0;
    virtual std::int32_t GetNumChannels() const = 0;
    virtual std::int32_t GetWindow() const = 0;
    virtual std::int32_t GetHopSize() const = 0;
    // The FFT-size doubles of a channel; "The specified channel is not
    // valid.\n" outside 0 to channels - 1.
    virtual double* GetChannelData(std::int32_t channel) = 0;
    virtual const double* GetChannelData(std::int32_t channel) const = 0;

protected:
    ~IFftBuffer() = default;
};

}  // namespace Qev
