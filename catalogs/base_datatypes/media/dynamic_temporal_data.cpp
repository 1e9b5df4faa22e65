#include "catalogs/base_datatypes/media/dynamic_temporal_data.h"

namespace Qev {

namespace {

constexpr const char* kClassID = "dynamic_temporal_data";

const series::Texts kTexts{
    "DynamicTemporalData already initialized",
    "Number of samples must be greater than 0.\n",
    "Number of channels must be greater than 0.\n",
    "Sampling rate must be greater than 0.\n",
    "Invalid channel index",
};

}  // namespace

CDynamicTemporalDataImpl::CDynamicTemporalDataImpl(const OBJECT_CREATIONCTX* context)
    : CTimeSeriesImpl(context, kClassID, kTexts)
{
}

// The own init info follows the shape.
void CDynamicTemporalDataImpl::KeepShape()
{
    m_initInfo->SetSamplesPerChannel(m_channels.Samples());
    m_initInfo->SetChannels(m_channels.Count());
}

void CDynamicTemporalDataImpl::SetSize(std::int32_t samples, std::int32_t channels)
{
    if (samples <= 0)
        throw CLogicExceptionImpl("%s", kTexts.badSamples);
    if (channels <= 0)
        throw CLogicExceptionImpl("%s", kTexts.badChannels);
    m_channels.Resize(samples, channels);
    m_initialised = true;
    KeepShape();
}

void CDynamicTemporalDataImpl::Swap(IDatatype* other)
{
    CDynamicTemporalDataImpl& that = SameClass<CDynamicTemporalDataImpl>(other);
    m_channels.Swap(that.m_channels);
    std::swap(m_initialised, that.m_initialised);
    KeepShape();
    that.KeepShape();
}

void CDynamicTemporalDataImpl::CopyFrom(ISerialize* other)
{
    CDynamicTemporalDataImpl& that = SameClass<CDynamicTemporalDataImpl>(CheckCastResult(dynamic_cast<IDatatype*>(other)));
    if (&that == this)
        return;
    series::Channels copy = that.m_channels;
    m_channels.Swap(copy);
    m_initialised = that.m_initialised;
    m_initInfo->AssignFields(*that.m_initInfo.get());
}

bool CDynamicTemporalDataImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (!m_channels.UnserializeAnyShape(buffer))
        return false;
    m_initialised = true;
    KeepShape();
    return true;
}

}  // namespace Qev
