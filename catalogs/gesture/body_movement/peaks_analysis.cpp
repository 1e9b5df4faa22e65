#include "catalogs/gesture/body_movement/peaks_analysis.h"

#include <algorithm>

#include "catalogs/gesture/library/vector_maxima.h"
#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

constexpr const char* kInput = "InVector";
constexpr const char* kPeaks = "NumberOfPeaks";
constexpr const char* kPeaksBefore = "NumberOfPeaksBeforeTheMainPeak";
constexpr const char* kImpulsiveness = "Impulsiveness";
constexpr const char* kUseThreshold = "UseThreshold";
constexpr const char* kThreshold = "Threshold";

constexpr const char* kNotOneChannelAtInit =
    "CPeaksAnalysisImplImpl::Init -- The block should receive as input a single channel time series.\n";
constexpr const char* kNotOneChannel =
    "CPeaksAnalysisImplImpl::Execute -- The block should receive as input a single channel time series.\n";

// The main peak's height above the minima around it over its duration in
// seconds (a peak without a minimum on one side measures from the series'
// end on that side and takes the other minimum as its base).
double Impulsiveness(const KRLibs::IKRVectorMaximumFeatures_T<double>& peak, std::int32_t samples, double rate)
{
    const bool hasLeft = peak.GetLeftMinimumPosition() != -1;
    const bool hasRight = peak.GetRightMinimumPosition() != -1;
    double base = 0.0;
    if (!hasLeft)
        base = peak.GetRightMinimumValue();
    else if (!hasRight)
        base = peak.GetLeftMinimumValue();
    else
        base = std::min(peak.GetLeftMinimumValue(), peak.GetRightMinimumValue());
    const double height = peak.GetValue() - base;
    const int start = hasLeft ? peak.GetLeftMinimumPosition() : 0;
    const int end = hasRight ? peak.GetRightMinimumPosition() : samples - 1;
    return height / ((end - start) * (1.0 / rate));
}

}  // namespace

CPeaksAnalysisImpl::CPeaksAnalysisImpl(const OBJECT_CREATIONCTX* context) : CGestureProcessingBlock(context)
{
    ActivateOn({kInput});
}

void CPeaksAnalysisImpl::InitSignature()
{
    RegisterInput(pin_info(kInput).name("Input Time Series").description("").required(true)
                      .dynamic_temporal_data_type());
    RegisterOutput(pin_info(kPeaks).name("Number of peaks").description("").int_type());
    RegisterOutput(pin_info(kPeaksBefore).name("Number of peaks before the main peak").description("").int_type());
    RegisterOutput(pin_info(kImpulsiveness).name("Impulsiveness").description("").double_type());
    m_useThreshold = RegisterBoolParameter(
        pin_info(kUseThreshold).name("Use threshold").description("").design_time(true).run_time(true),
        kDefaultUseThreshold);
    m_threshold = RegisterDoubleParameter(
        pin_info(kThreshold).name("Threshold").description("").design_time(true).run_time(true), kDefaultThreshold);
}

void CPeaksAnalysisImpl::CheckSignature()
{
    m_useThreshold = GetParameterDatatype<IBool>(kUseThreshold);
    m_threshold = GetParameterDatatype<IDouble>(kThreshold);
}

bool CPeaksAnalysisImpl::OnInit()
{
    try {
        m_series = interface_cast<ITimeSeries>(GetInputSignature(kInput)->GetDatatype());
        if (m_series->GetNumChannels() != 1) {
            NotifyError("%s", kNotOneChannelAtInit);
            return false;
        }
        m_peaks = GetOutputDatatype<IInt>(kPeaks);
        m_peaksBefore = GetOutputDatatype<IInt>(kPeaksBefore);
        m_impulsiveness = GetOutputDatatype<IDouble>(kImpulsiveness);
        m_useThreshold = GetParameterDatatype<IBool>(kUseThreshold);
        m_threshold = GetParameterDatatype<IDouble>(kThreshold);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return false;
}

bool CPeaksAnalysisImpl::OnExecute()
{
    try {
        if (m_series->GetNumChannels() != 1) {
            NotifyError("%s", kNotOneChannel);
            return true;
        }
        const std::int32_t samples = m_series->GetNumSamples();
        const KRLibs::IKRVectorMaximumFeatures_T<double>* peak = nullptr;
        std::int32_t count = 0;
        if (samples > 0) {
            KRLibs::CKRVectorMaxima_T<double> maxima(static_cast<unsigned>(samples));
            maxima.SetUseThreshold(m_useThreshold->GetValue());
            maxima.SetThreshold(m_threshold->GetValue());
            const auto* result = maxima(m_series->GetChannelData(0));
            count = KRLibs::CKRVectorNumberOfMaxima_T<double>()(result);
            peak = KRLibs::CKRVectorAbsoluteMaximum_T<double>()(result);
            m_peaks->SetValue(count);
            m_peaksBefore->SetValue(peak ? peak->GetIndex() : 0);
            m_impulsiveness->SetValue(peak ? Impulsiveness(*peak, m_series->GetNumSamples(),
                                                           m_series->GetSamplingRate())
                                           : 0.0);
        } else {
            m_peaks->SetValue(0);
            m_peaksBefore->SetValue(0);
            m_impulsiveness->SetValue(0.0);
        }
        Stamp(m_peaks);
        Stamp(m_peaksBefore);
        Stamp(m_impulsiveness);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CPeaksAnalysisImpl::OnDone()
{
    m_series = nullptr;
    m_peaks = nullptr;
    m_peaksBefore = nullptr;
    m_impulsiveness = nullptr;
}

}  // namespace Qev
