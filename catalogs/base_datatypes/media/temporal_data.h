#pragma once
// Temporal data ("base", "temporal_data"): a fixed-shape series of doubles
// with a value range, zeroed at Init. Face: IStaticTimeSeries (bad channel:
// "Invalid channel index"). Init info: sampling rate, samples, channels and
// range (a new one holds 0 in all). Copy and Swap need equal channels,
// samples and sampling rate. Stored forms: those of time_series.h.
#include "catalogs/base_datatypes/media/time_series.h"
#include "qev/ITemporalData.h"

namespace Qev {

class CTemporalDataInitInfoImpl : public CTimeSeriesInitInfoImpl<ITemporalDataInitInfo> {
public:
    using CTimeSeriesInitInfoImpl::CTimeSeriesInitInfoImpl;
};

class CTemporalDataImpl : public CTimeSeriesImpl<ITemporalData, IStaticTimeSeries, CTemporalDataInitInfoImpl> {
public:
    explicit CTemporalDataImpl(const OBJECT_CREATIONCTX* context);

    void Swap(IDatatype* other) override;
    void CopyFrom(ISerialize* other) override;
    void SwapChannel(IStaticTimeSeries* other, std::int32_t otherChannel, std::int32_t channel) override;

private:
    CTemporalDataImpl& SameFormatData(IDatatype* other);
};

}  // namespace Qev
