#pragma once
// Time series: channels of double samples taken at one sampling rate. Blocks
// that accept any series cast a datatype to ITimeSeries; a series of fixed
// shape also offers IStaticTimeSeries, one whose shape changes at run time
// IDynamicTimeSeries. These faces are secondary bases of the datatype (their
// Destroy is the object's); their init infos are init infos of their own. The
// order of the operations is fixed, since modules call them by position.
#include <cstdint>

#include "common/base/export.h"
#include "qev/IDatatype.h"

namespace Qev {

class QEV_EXPORT ITimeSeries {
public:
    virtual void Destroy() = 0;
    // Samples per second.
    virtual double GetSamplingRate() const = 0;
    // Samples per channel.
    virtual std::int32_t GetNumSamples() const = 0;
    virtual std::int32_t GetNumChannels() const = 0;
    // The contiguous, writable samples of a channel; a logic exception for a
    // channel outside 0 to channels - 1.
    virtual double* GetChannelData(std::int32_t channel) = 0;
    virtual const double* GetChannelData(std::int32_t channel) const = 0;
    // The range the values are meant to lie in.
    virtual void GetRange(double* minimum, double* maximum) const = 0;

protected:
    ~ITimeSeries() = default;
};

class QEV_EXPORT IStaticTimeSeries : public ITimeSeries {
public:
    // Exchanges the samples of this series' channel with those of the other
    // series' channel; both series must have the same sampling rate and
    // number of samples, and both indexes must be valid (logic exception).
    virtual void SwapChannel(IStaticTimeSeries* other, std::int32_t otherChannel, std::int32_t channel) = 0;

protected:
    ~IStaticTimeSeries() = default;
};

class QEV_EXPORT IDynamicTimeSeries : public ITimeSeries {
public:
    // Changes the shape, keeping the samples both shapes share (new places are
    // 0); samples or channels not above 0 are refused and nothing changes.
    virtual void SetSize(std::int32_t samples, std::int32_t channels) = 0;

    double* GetChannel(std::int32_t channel) { return GetChannelData(channel); }

protected:
    ~IDynamicTimeSeries() = default;
};

// The shape of a series. Setters store their argument unchecked: the series
// checks the values when it is initialised.
class QEV_EXPORT ITimeSeriesInitInfo : public IDatatypeInitInfo {
public:
    virtual double GetSamplingRate() const = 0;
    virtual void SetSamplingRate(double rate) = 0;
    virtual std::int32_t GetSamplesPerChannel() const = 0;
    virtual void SetSamplesPerChannel(std::int32_t samples) = 0;
    virtual std::int32_t GetChannels() const = 0;
    virtual void SetChannels(std::int32_t channels) = 0;
    virtual void GetRange(double* minimum, double* maximum) const = 0;
    virtual void SetRange(double minimum, double maximum) = 0;

    std::int32_t GetNumSamples() const { return GetSamplesPerChannel(); }
    void SetNumSamples(std::int32_t samples) { SetSamplesPerChannel(samples); }
    std::int32_t GetNumChannels() const { return GetChannels(); }
    void SetNumChannels(std::int32_t channels) { SetChannels(channels); }

protected:
    ~ITimeSeriesInitInfo() = default;
};

class QEV_EXPORT IStaticTimeSeriesInitInfo : public ITimeSeriesInitInfo {
protected:
    ~IStaticTimeSeriesInitInfo() = default;
};

// Datatype-interface ids under which the kernel catalog registers them.
namespace datatype_interface_ids {
inline constexpr const char* kTimeSeries = "time_series";
inline constexpr const char* kStaticTimeSeries = "static_time_series";
inline constexpr const char* kDynamicTimeSeries = "dynamic_time_series";
}  // namespace datatype_interface_ids

}  // namespace Qev
