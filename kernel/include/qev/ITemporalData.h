#pragma once
// Temporal data: a series of double samples in channels with a value range.
// ("base", "temporal_data") has a fixed shape and offers IStaticTimeSeries;
// ("base", "dynamic_temporal_data") changes its shape at run time and offers
// IDynamicTimeSeries. Their init infos hold sampling rate, samples, channels
// and range (a new one holds 0 in all).
#include "qev/IDatatype.h"
#include "qev/ITimeSeries.h"

namespace Qev {

class QEV_EXPORT ITemporalData : public IDatatype {
protected:
    ~ITemporalData() = default;
};

class QEV_EXPORT ITemporalDataInitInfo : public IStaticTimeSeriesInitInfo {
protected:
    ~ITemporalDataInitInfo() = default;
};

class QEV_EXPORT IDynamicTemporalData : public IDatatype {
protected:
    ~IDynamicTemporalData() = default;
};

class QEV_EXPORT IDynamicTemporalDataInitInfo : public ITimeSeriesInitInfo {
protected:
    ~IDynamicTemporalDataInitInfo() = default;
};

}  // namespace Qev
