#pragma once
// Dynamic temporal data ("base", "dynamic_temporal_data"): a series of doubles
// whose shape changes at run time (SetSize keeps what both shapes share).
// Face: IDynamicTimeSeries (bad channel: "Invalid channel index"). Init info
// as temporal data's (a new one holds 0 in all). CopyFrom and Swap take the
// other's shape; the binary form carries the shape, so a read may reshape.
#include "catalogs/base_datatypes/media/time_series.h"
#include "qev/ITemporalData.h"

namespace Qev {

class CDynamicTemporalDataInitInfoImpl : public CTimeSeriesInitInfoImpl<IDynamicTemporalDataInitInfo> {
public:
    using CTimeSeriesInitInfoImpl::CTimeSeriesInitInfoImpl;
};

class CDynamicTemporalDataImpl
    : public CTimeSeriesImpl<IDynamicTemporalData, IDynamicTimeSeries, CDynamicTemporalDataInitInfoImpl> {
public:
    explicit CDynamicTemporalDataImpl(const OBJECT_CREATIONCTX* context);

    void Swap(IDatatype* other) override;
    void CopyFrom(ISerialize* other) override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    void SetSize(std::int32_t samples, std::int32_t channels) override;

private:
    void KeepShape();
};

}  // namespace Qev
