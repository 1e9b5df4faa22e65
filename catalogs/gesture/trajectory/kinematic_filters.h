#pragma once
// What the kinematic feature blocks share: four series ("base",
// "temporal_data") of the same shape, one per derivative order 0 to 3, each
// filtered in place by its own polynomial filter (window N, delay N / 2 + 1,
// sliding), the features and the filters each needs, and the time step of
// the three time modes.
//
// A block loads the samples of each activation into the series the feature
// needs (Load), applies their filters (Apply) and reads the last sample of
// each (Last): the value for the sample N / 2 + 1 samples before the newest,
// whose fitting window ends one sample before it.
#include <array>
#include <cstdint>

#include "catalogs/gesture/library/polynomial_filter.h"
#include "kernel/patch/counted.h"
#include "qev/IClock.h"
#include "qev/IKernelServices.h"
#include "qev/ITemporalData.h"

namespace Qev::gesture {

// Feature index values of the kinematic blocks.
enum KinematicFeature : std::int32_t {
    kSmoothedValue = 0,
    kVelocity = 1,
    kAcceleration = 2,
    kJerk = 3,
    kCurvatureIndex = 4,
    kSmoothnessIndex = 5,
};

// Whether the feature needs the filter of that derivative order: features 0
// to 3 their own order, the curvature and smoothness indices orders 1 and 2.
bool FeatureNeedsOrder(std::int32_t feature, int order);

// The curvature index of one axis: |a| / (1 + |v|)^(3/2) when |v| is above
// the threshold, else 0 (the first power of |v| inside the root).
double AxisCurvatureIndex(double v, double a, double threshold);

// Time modes: ignore (a step of 1), user defined (1 / nominal frequency),
// automatic (the time between two creation times, in seconds).
enum TimeMode : std::int32_t { kIgnoreTime = 0, kUserDefinedTime = 1, kAutomaticTime = 2 };
double TimeStep(std::int32_t mode, std::int32_t nominalFrequency, TIME now, TIME previous);

class KinematicFilters {
public:
    static constexpr int kOrders = 4;

    // Makes the four series (channels x samples at the rate) and sets up
    // their filters. The derivative order whose filter refused its Setup, or
    // -1 when all are ready; a kernel exception when a series cannot be made
    // (the temporal data refuses a rate that is not positive).
    int Build(IKernelServices* services, std::int32_t channels, std::int32_t samples, double rate,
              std::int32_t window);
    void Release();

    std::int32_t Samples() const { return m_samples; }
    // Copies `Samples()` values into the channel of every series the feature
    // needs.
    void Load(std::int32_t feature, std::int32_t channel, const double* samples);
    // Filters, in place, every series the feature needs.
    void Apply(std::int32_t feature);
    // The last sample of the series of that order.
    double Last(int order, std::int32_t channel) const;

private:
    std::array<counted<IDatatype>, kOrders> m_datatypes;
    std::array<IStaticTimeSeries*, kOrders> m_series{};
    std::array<CPolynomialFilter, kOrders> m_filters;
    std::int32_t m_samples = 0;
    std::int32_t m_channels = 0;
};

}  // namespace Qev::gesture
