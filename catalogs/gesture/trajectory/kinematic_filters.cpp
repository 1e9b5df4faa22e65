#include "catalogs/gesture/trajectory/kinematic_filters.h"

#include <cmath>

#include "common/primitives/copy.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/typed_access.h"

namespace Qev::gesture {

bool FeatureNeedsOrder(std::int32_t feature, int order)
{
    if (feature == kCurvatureIndex || feature == kSmoothnessIndex)
        return order == 1 || order == 2;
    return feature == order;
}

double AxisCurvatureIndex(double v, double a, double threshold)
{
    if (!(std::fabs(v) > threshold))
        return 0.0;
    const double root = std::sqrt(1.0 + std::fabs(v));
    return std::fabs(a) / (root * root * root);
}

double TimeStep(std::int32_t mode, std::int32_t nominalFrequency, TIME now, TIME previous)
{
    switch (mode) {
    case kUserDefinedTime:
        return 1.0 / static_cast<double>(nominalFrequency);
    case kAutomaticTime:
        return static_cast<double>(now - previous) / 1e7;
    default:
        return 1.0;
    }
}

int KinematicFilters::Build(IKernelServices* services, std::int32_t channels, std::int32_t samples, double rate,
                            std::int32_t window)
{
    Release();
    const counted<ITemporalDataInitInfo> info =
        CreateDatatypeInitInfoAs<ITemporalDataInitInfo>(services, "base", "temporal_data");
    if (!info)
        throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype init info.\n");
    info->SetChannels(channels);
    info->SetSamplesPerChannel(samples);
    info->SetSamplingRate(rate);
    for (int d = 0; d < kOrders; ++d) {
        counted<IDatatype> series = CreateDatatypeAs<IDatatype>(services, "base", "temporal_data");
        if (!series)
            throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype.\n");
        series->Init(info.get());
        m_series[d] = CheckCastResult(dynamic_cast<IStaticTimeSeries*>(series.get()));
        m_datatypes[d] = series;
    }
    m_samples = samples;
    m_channels = channels;
    for (int d = 0; d < kOrders; ++d)
        if (!m_filters[d].Setup(m_series[d], window, window / 2 + 1, true, d))
            return d;
    return -1;
}

void KinematicFilters::Release()
{
    for (int d = 0; d < kOrders; ++d) {
        m_filters[d].Clear();
        m_series[d] = nullptr;
        m_datatypes[d].reset();
    }
    m_samples = 0;
    m_channels = 0;
}

void KinematicFilters::Load(std::int32_t feature, std::int32_t channel, const double* samples)
{
    for (int d = 0; d < kOrders; ++d)
        if (FeatureNeedsOrder(feature, d) && m_series[d])
            prim::vcopy(samples, m_series[d]->GetChannelData(channel), m_samples);
}

void KinematicFilters::Apply(std::int32_t feature)
{
    for (int d = 0; d < kOrders; ++d)
        if (FeatureNeedsOrder(feature, d))
            m_filters[d].Apply();
}

double KinematicFilters::Last(int order, std::int32_t channel) const
{
    const IStaticTimeSeries* series = m_series[order];
    return series ? series->GetChannelData(channel)[m_samples - 1] : 0.0;
}

}  // namespace Qev::gesture
