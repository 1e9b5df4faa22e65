#include "catalogs/base_datatypes/media/temporal_data.h"

namespace Qev {

namespace {

constexpr const char* kClassID = "temporal_data";

const series::Texts kTexts{
    "TemporalData already initialized",
    "Number of samples must be greater than 0",
    "Number of channels must be greater than 0",
    "Sampling rate must be greater than 0",
    "Invalid channel index",
};
constexpr const char* kIncompatible = "Temporal data must have the same number of channels, samples and sampling rate";

}  // namespace

CTemporalDataImpl::CTemporalDataImpl(const OBJECT_CREATIONCTX* context) : CTimeSeriesImpl(context, kClassID, kTexts)
{
}

CTemporalDataImpl& CTemporalDataImpl::SameFormatData(IDatatype* other)
{
    CTemporalDataImpl& that = SameClass<CTemporalDataImpl>(other);
    if (!SameFormat(that))
        throw CLogicExceptionImpl(kIncompatible);
    return that;
}

void CTemporalDataImpl::Swap(IDatatype* other) { m_channels.Swap(SameFormatData(other).m_channels); }

void CTemporalDataImpl::CopyFrom(ISerialize* other)
{
    CTemporalDataImpl& that = SameFormatData(CheckCastResult(dynamic_cast<IDatatype*>(other)));
    if (&that != this)
        m_channels.CopyValues(that.m_channels);
}

void CTemporalDataImpl::SwapChannel(IStaticTimeSeries* other, std::int32_t otherChannel, std::int32_t channel)
{
    series::SwapChannelSamples(*this, channel, other, otherChannel, kIncompatible);
}

}  // namespace Qev
