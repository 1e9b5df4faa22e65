#include "catalogs/convolution/max_cross_correlation.h"

#include <algorithm>

#include "catalogs/convolution/convolution_messages.h"
#include "common/primitives/signal.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/pin_info.h"
#include "sdk/ipp_exception.h"

namespace Qev {

namespace {
constexpr const char* kMaximumLag = "maximum_lag";
constexpr const char* kFirst = "input_buffer1";
constexpr const char* kSecond = "input_buffer2";
constexpr const char* kIndex = "correlation_index";
constexpr const char* kOffset = "correlation_offset";

using namespace convolution;

pin_info SeriesInput(const char* id, int name, int description, bool required)
{
    pin_info input(id);
    input.name(name).description(description).required(required);
    input.required_interfaces(false).add("kernel", "static_time_series");
    return input;
}

// Channel 0 of the input as floats at the start of the buffer, zeros after.
void Convert(const ITimeSeries& input, std::vector<float>& buffer)
{
    const std::int32_t n = input.GetNumSamples();
    const double* x = input.GetChannelData(0);
    std::transform(x, x + n, buffer.begin(), [](double v) { return static_cast<float>(v); });
    std::fill(buffer.begin() + n, buffer.end(), 0.0f);
}
}  // namespace

CMaxCrossCorrelation::CMaxCrossCorrelation(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kFirst, kSecond});
}

void CMaxCrossCorrelation::InitSignature()
{
    pin_info lag(kMaximumLag);
    lag.name(IDS_MAXIMUM_LAG).description(IDS_MAXIMUM_LAG_DESCRIPTION).run_time(false);
    // The lag is a window of both buffers: at most the two of it fill the
    // budget (Init holds the lag and the length together to it).
    lag.int_domain(true).lower_bound(0, true);
    lag.bounds(BOUNDED_MEMORY, static_cast<double>(kMemoryBudgetBytes / (2 * std::int64_t{sizeof(float)})));
    m_maximumLag = RegisterIntParameter(lag, kDefaultMaximumLag);
    RegisterKernelInput(SeriesInput(kFirst, IDS_INPUT1_BUFFER, IDS_INPUT1_BUFFER_DESCRIPTION, true),
                        "generic_datatype");
    RegisterKernelInput(SeriesInput(kSecond, IDS_INPUT2_BUFFER, IDS_INPUT2_BUFFER_DESCRIPTION, false),
                        "generic_datatype");
    RegisterOutput(kIndex, IDS_MAXIMUM_CORRELATION, IDS_MAXIMUM_CORRELATION_DESCRIPTION, "kernel", "double");
    RegisterOutput(kOffset, IDS_OFFSET, IDS_OFFSET_DESCRIPTION, "kernel", "int");
}

void CMaxCrossCorrelation::CheckSignature()
{
    m_maximumLag = GetParameterDatatype<IInt>(kMaximumLag);
    for (const char* id : {kFirst, kSecond}) {
        const IInputPinSignature* input = GetInputSignature(id);
        if (!input->GetRequiredInterfaces() || input->GetRequiredInterfaces()->GetCount() < 1)
            throw CLogicExceptionImpl("The stored input \"%s\" requires no interface.\n", id);
    }
    GetOutputSignature(kIndex);
    GetOutputSignature(kOffset);
}

bool CMaxCrossCorrelation::OnInit()
{
    OnDone();
    m_first = GetInputDatatype<ITimeSeries>(kFirst);
    if (!GetInputSignature(kSecond)->GetDatatype()) {
        NotifyError("%s", LoadResourceString(IDS_NO_REFERENCE).c_str());
        return false;
    }
    m_second = GetInputDatatype<ITimeSeries>(kSecond);
    if (m_first->GetNumChannels() > 1 || m_second->GetNumChannels() > 1) {
        NotifyError("%s", LoadResourceString(IDS_ONE_CHANNEL_ONLY).c_str());
        return false;
    }
    m_length = std::max(m_first->GetNumSamples(), m_second->GetNumSamples());
    m_lag = m_maximumLag->GetValue();
    // Two buffers of K + L floats.
    const std::int64_t bytes = 2 * (static_cast<std::int64_t>(m_lag) + m_length) * std::int64_t{sizeof(float)};
    if (m_lag < 0 || bytes > kMemoryBudgetBytes) {
        NotifyError("The maximum lag %d with buffers of %d samples is refused: it must be 0 or more, and the two "
                    "buffers of the lag and the length take at most %lld bytes.\n",
                    m_lag, m_length, static_cast<long long>(kMemoryBudgetBytes));
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(m_lag) + static_cast<std::size_t>(m_length);
    m_a.assign(size, 0.0f);
    m_b.assign(size, 0.0f);
    m_index = GetOutputDatatype<IDouble>(kIndex);
    m_offset = GetOutputDatatype<IInt>(kOffset);
    return true;
}

bool CMaxCrossCorrelation::OnExecute()
{
    return PostingAsDebug(
        *this,
        [this] {
            if (m_first->GetNumSamples() > m_length || m_second->GetNumSamples() > m_length) {
                NotifyWarning("Input skipped: %d and %d samples, the block was initialized for %d at the most.\n",
                              m_first->GetNumSamples(), m_second->GetNumSamples(), m_length);
                return true;
            }
            Correlate();
            return true;
        },
        true);
}

void CMaxCrossCorrelation::Correlate()
{
    Convert(*m_first, m_a);
    Convert(*m_second, m_b);
    double best1 = 0.0, best2 = 0.0;
    int lag1 = -1, lag2 = -1;
    CheckIppStatus(prim::cross_corr_lag_max(m_a.data(), m_b.data(), m_length, m_lag, &best1, &lag1));
    CheckIppStatus(prim::cross_corr_lag_max(m_b.data(), m_a.data(), m_length, m_lag, &best2, &lag2));
    // The direction whose maximum is the larger; equal maxima (lag 0 alone
    // among them) take the first direction.
    if (best2 > best1) {
        m_index->SetValue(best2);
        m_offset->SetValue(-lag2);
    } else {
        m_index->SetValue(best1);
        m_offset->SetValue(lag1);
    }
    Stamp(m_index);
    Stamp(m_offset);
}

void CMaxCrossCorrelation::OnDone()
{
    m_first = nullptr;
    m_second = nullptr;
    m_index = nullptr;
    m_offset = nullptr;
    m_a = {};
    m_b = {};
}

}  // namespace Qev
