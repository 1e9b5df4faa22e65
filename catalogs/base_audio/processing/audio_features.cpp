#include "catalogs/base_audio/processing/audio_features.h"

#include <cmath>

#include "catalogs/base_audio/base_audio_messages.h"
#include "common/primitives/stats.h"
#include "kernel/objects/pin_info.h"
#include "sdk/ipp_exception.h"

namespace Qev {

namespace {
constexpr const char* kInput = "input_audio_stream";
constexpr const char* kValue = "output_value";
constexpr const char* kIndex = "output_samplendx";
constexpr const char* kChannel = "channel";
constexpr const char* kFeature = "feature";

using namespace base_audio;
}  // namespace

CAudioFeatures::CAudioFeatures(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CAudioFeatures::InitSignature()
{
    pin_info input(kInput);
    input.name(IDS_FEATURE_INPUT).description(IDS_FEATURE_INPUT_DESCRIPTION).required(true);
    input.required_interfaces(true).static_time_series_type();
    RegisterInput(input);
    RegisterKernelOutput(pin_info(kValue).name(IDS_FEATURE_VALUE).description(IDS_FEATURE_VALUE_DESCRIPTION), "double");
    RegisterKernelOutput(pin_info(kIndex).name(IDS_FEATURE_INDEX).description(IDS_FEATURE_INDEX_DESCRIPTION), "int");
    pin_info channel(kChannel);
    channel.name(IDS_FEATURE_CHANNEL).description(IDS_FEATURE_CHANNEL_DESCRIPTION);
    channel.int_domain(true).lower_bound(0, true);
    m_channel = RegisterIntParameter(channel, kDefaultChannel);
    pin_info feature(kFeature);
    feature.name(IDS_FEATURE).description(IDS_FEATURE_DESCRIPTION);
    feature.combo(kFeatureCount, true, true)
        .item(kVolume, IDS_FEATURE_VOLUME)
        .item(kEnergy, IDS_FEATURE_ENERGY)
        .item(kPositivePeak, IDS_FEATURE_POSITIVE_PEAK)
        .item(kNegativePeak, IDS_FEATURE_NEGATIVE_PEAK)
        .item(kAbsolutePeak, IDS_FEATURE_ABSOLUTE_PEAK);
    m_feature = RegisterIntParameter(feature, kDefaultFeature);
}

void CAudioFeatures::CheckSignature()
{
    m_channel = GetParameterDatatype<IInt>(kChannel);
    m_feature = GetParameterDatatype<IInt>(kFeature);
    const auto* interfaces = GetInputSignature(kInput)->GetRequiredInterfaces();
    if (!interfaces || interfaces->GetCount() == 0)
        throw CLogicExceptionImpl("ILogicException");
    GetOutputSignature(kValue);
    GetOutputSignature(kIndex);
}

bool CAudioFeatures::OnInit()
{
    OnDone();
    return PostingErrors(
        *this,
        [&] {
            m_input = interface_cast<ITimeSeries>(GetInputDatatype<IDatatype>(kInput));
            m_value = GetOutputDatatype<IDouble>(kValue);
            m_index = GetOutputDatatype<IInt>(kIndex);
            m_value->Done();
            m_value->Init(nullptr);
            m_index->Done();
            m_index->Init(nullptr);
            return true;
        },
        false);
}

bool CAudioFeatures::OnExecute()
{
    return PostingErrors(
        *this,
        [&] {
            const std::int32_t channel = m_channel->GetValue();
            if (channel < 0 || channel >= m_input->GetNumChannels())
                return true;
            const double* x = m_input->GetChannelData(channel);
            const std::int32_t n = m_input->GetNumSamples();
            const TIME now = Now();
            double value = 0.0;
            int index = 0;
            switch (m_feature->GetValue()) {
            case kVolume:
            case kEnergy:
                CheckIppStatus(prim::vnorm_l2(x, n, &value));
                if (m_feature->GetValue() == kVolume)
                    value /= std::sqrt(static_cast<double>(n));
                m_value->SetValue(value);
                m_value->SetCreationTime(now);
                return true;
            case kPositivePeak:
                CheckIppStatus(prim::vmax_indx(x, n, &value, &index));
                break;
            case kNegativePeak:
                CheckIppStatus(prim::vmin_indx(x, n, &value, &index));
                break;
            case kAbsolutePeak: {
                double minimum = 0.0;
                int minimumIndex = 0;
                CheckIppStatus(prim::vmin_max_indx(x, n, &minimum, &minimumIndex, &value, &index));
                if (std::fabs(minimum) > std::fabs(value)) {
                    value = minimum;
                    index = minimumIndex;
                }
                value = std::fabs(value);
                break;
            }
            default:
                return true;
            }
            m_index->SetValue(index);
            m_index->SetCreationTime(now);
            m_value->SetValue(value);
            m_value->SetCreationTime(now);
            return true;
        },
        false);
}

void CAudioFeatures::OnDone()
{
    m_input = nullptr;
    m_value = nullptr;
    m_index = nullptr;
}

}  // namespace Qev
