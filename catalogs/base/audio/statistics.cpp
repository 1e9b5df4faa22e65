#include "catalogs/base/audio/statistics.h"

#include <algorithm>
#include <cmath>

#include "common/primitives/core.h"
#include "common/primitives/stats.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IInitInfos.h"

namespace Qev {

using namespace base;

namespace {

constexpr const char* kFirst = "Input Buffer ";
constexpr const char* kSecond = "Input Buffer 2";
constexpr const char* kResult = "Result";
constexpr const char* kType = "Type";
constexpr const char* kThreshold = "standard deviation threshold";
constexpr std::uint32_t kTypeBitmaps[] = {8100, 8102, 8101, 8103, 8136, 528};
constexpr const char* kSampleCountsDiffer =
    "ComputeStatisticalInfo: input timeseries must have the same number of samples.\n";
constexpr const char* kChannelCountsDiffer =
    "ComputeStatisticalInfo: input timeseries must have the same number of channels.\n";

pin_info TimeSeriesInput(const char* id, const char* name, const char* description)
{
    pin_info input(id);
    input.name(name).description(description);
    input.required_interfaces(false).add("kernel", "time_series");
    return input;
}

}  // namespace

COperations2::COperations2(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) { ActivateOn({kFirst}); }

void COperations2::InitSignature()
{
    RegisterKernelInput(TimeSeriesInput(kFirst, "Input Buffer",
                                        "This is the input on which computing the specified statistical information."),
                        "generic_datatype");
    RegisterKernelOutput(pin_info(kResult).name("Output value").description("Result of the operation"),
                         "double-matrix");
    pin_info type(kType);
    type.name("Type").description("Type of the operation").design_time(true).run_time(false);
    type.combo({"maximum value of the vector", "minimum value of the vector", "mean of the vector",
                "standard deviation of the vector", "maximum absolute value of the vector",
                "correlation of the two input timeseries"},
               true, true);
    m_type = RegisterIntParameter(type, kDefaultType);
    FollowType();
}

void COperations2::FollowType()
{
    const bool correlation = m_type->GetValue() == kCorrelation;
    auto& signature = Signature();
    if (!correlation) {
        if (signature.GetInputs()->Contains(kSecond))
            RemoveInput(kSecond);
        if (signature.GetParameters()->Contains(kThreshold))
            RemoveParameter(kThreshold);
        m_threshold = nullptr;
        return;
    }
    if (!signature.GetInputs()->Contains(kSecond))
        RegisterKernelInput(TimeSeriesInput(kSecond, "Input Buffer 2",
                                            "This is the second input timeseries, required for computing "
                                            "covariance and correlation."),
                            "generic_datatype");
    if (!signature.GetParameters()->Contains(kThreshold))
        RegisterDoubleParameter(pin_info(kThreshold)
                                    .name("Standard deviation threshold")
                                    .description("If the standard deviation of at least one of the two input "
                                                 "variables is less than this threshold then correlation is zero.")
                                    .design_time(true)
                                    .run_time(true),
                                kDefaultThreshold);
    m_threshold = GetParameterDatatype<IDouble>(kThreshold);
}

void COperations2::CheckSignature()
{
    const auto* interfaces = GetInputSignature(kFirst)->GetRequiredInterfaces();
    if (!interfaces || interfaces->GetCount() != 1 || !interfaces->Contains("kernel", "time_series"))
        throw CLogicExceptionImpl("ComputeStatisticalInfo: the stored input does not require a time series.\n");
    GetOutputSignature(kResult);
    m_type = GetParameterDatatype<IInt>(kType);
    if (m_type->GetValue() == kCorrelation)
        m_threshold = GetParameterDatatype<IDouble>(kThreshold);
    const auto* layout = GetComboLayout(kType);
    if (!layout || layout->GetItemCount() != 6)
        throw CLogicExceptionImpl("ComputeStatisticalInfo: the stored Type has another list of statistics.\n");
    OnChangedParameter(kType);
}

void COperations2::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kType) {
            m_type = GetParameterDatatype<IInt>(kType);
            const std::int32_t type = m_type->GetValue();
            if (type >= kMaximum && type <= kCorrelation) {
                SetBlockBitmap(kTypeBitmaps[type]);
                NotifyBitmapChanged();
            }
        }
        FollowType();
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

void COperations2::ShapeResult(std::int32_t channels)
{
    if (channels == m_columns)
        return;
    counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
    shape->rows = 1;
    shape->columns = channels;
    m_result->Done();
    m_result->Init(shape.get());
    auto& cells = dynamic_cast<IMatrix<double>&>(*m_result);
    std::fill_n(cells.GetData(), channels, 0.0);
    m_columns = channels;
}

bool COperations2::OnInit()
{
    return Guarded(
        [&] {
            m_first = GetInputDatatype<IStaticTimeSeries>(kFirst);
            m_type = GetParameterDatatype<IInt>(kType);
            m_second = nullptr;
            if (m_type->GetValue() == kCorrelation) {
                m_second = GetInputDatatype<IStaticTimeSeries>(kSecond);
                if (m_second->GetNumChannels() != m_first->GetNumChannels()) {
                    NotifyError("%s", kChannelCountsDiffer);
                    throw CLogicExceptionImpl(kChannelCountsDiffer);
                }
                if (m_second->GetNumSamples() != m_first->GetNumSamples()) {
                    NotifyError("%s", kSampleCountsDiffer);
                    throw CLogicExceptionImpl(kSampleCountsDiffer);
                }
                m_threshold = GetParameterDatatype<IDouble>(kThreshold);
            }
            m_result = GetOutputDatatype<IDoubleMatrix>(kResult);
            m_columns = -1;
            ShapeResult(m_first->GetNumChannels());
            return true;
        },
        false);
}

COperations2::Outcome COperations2::Compute(std::int32_t channels)
{
    auto& cells = dynamic_cast<IMatrix<double>&>(*m_result);
    const std::int32_t type = m_type->GetValue();
    const std::int32_t samples = m_first->GetNumSamples();
    if (type == kCorrelation) {
        if (m_second->GetNumSamples() != samples) {
            NotifyError("%s", kSampleCountsDiffer);
            return Outcome::kSkipped;
        }
        if (m_second->GetNumChannels() < channels) {
            NotifyError("%s", kChannelCountsDiffer);
            return Outcome::kSkipped;
        }
    }
    for (std::int32_t i = 0; i < channels; ++i) {
        const double* x = m_first->GetChannelData(i);
        double v = 0.0;
        prim::Status status = prim::Status::Ok;
        switch (type) {
        case kMaximum: status = prim::vmax<double>(x, samples, &v); break;
        case kMinimum: status = prim::vmin<double>(x, samples, &v); break;
        case kMean: status = prim::vmean<double>(x, samples, &v); break;
        case kDeviation: status = prim::vstddev<double>(x, samples, &v); break;
        case kAbsoluteMaximum: {
            double low = 0.0;
            status = prim::vmax<double>(x, samples, &v);
            if (status == prim::Status::Ok)
                status = prim::vmin<double>(x, samples, &low);
            v = std::max(std::abs(v), std::abs(low));
            break;
        }
        case kCorrelation: {
            // Sample covariance over the product of the sample deviations:
            // one divisor (n - 1) throughout, so that a series correlates 1
            // with itself.
            const double* y = m_second->GetChannelData(i);
            double mx = 0.0, my = 0.0, dot = 0.0, sx = 0.0, sy = 0.0;
            prim::vmean<double>(x, samples, &mx);
            prim::vmean<double>(y, samples, &my);
            prim::vdot<double>(x, y, samples, &dot);
            prim::vstddev<double>(x, samples, &sx);
            prim::vstddev<double>(y, samples, &sy);
            const double threshold = m_threshold->GetValue();
            if (threshold > sx || threshold > sy || samples < 2)
                v = 0.0;
            else
                v = (dot - samples * mx * my) / (samples - 1) / (sx * sy);
            break;
        }
        default: return Outcome::kSkipped;  // no statistic of that code
        }
        if (status != prim::Status::Ok) {
            NotifyError("%s", prim::status_text(status));
            return Outcome::kFailed;
        }
        cells.SetValue(0, i, v);
    }
    return Outcome::kWritten;
}

bool COperations2::OnExecute()
{
    try {
        // The channel count of this buffer, which may differ from the first one's.
        const std::int32_t channels = m_first->GetNumChannels();
        ShapeResult(channels);
        const Outcome outcome = Compute(channels);
        if (outcome == Outcome::kWritten)
            Stamp(m_result);
        return outcome != Outcome::kFailed;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

void COperations2::OnDone()
{
    m_first = nullptr;
    m_second = nullptr;
    m_result = nullptr;
}

}  // namespace Qev
