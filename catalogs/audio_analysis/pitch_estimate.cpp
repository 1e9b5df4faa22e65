#include "catalogs/audio_analysis/pitch_estimate.h"

#include <algorithm>
#include <cmath>

#include "catalogs/audio_analysis/audio_analysis_messages.h"
#include "common/primitives/signal.h"
#include "kernel/objects/pin_info.h"
#include "sdk/ipp_exception.h"

namespace Qev {

namespace {
constexpr const char* kWindowSize = "window_size";
constexpr const char* kWindow = "PitchCorr_windowtype";
constexpr const char* kMinPitch = "PitchCorr_minpitch";
constexpr const char* kMaxPitch = "PitchCorr_maxpitch";
constexpr const char* kFilterFlag = "PitchCorr_filterflag";
constexpr const char* kInput = "input_buffer";
constexpr const char* kOutput = "output_scalar";

using namespace audio_analysis;

constexpr spectral::FrameSizeTexts kSizeTexts = {
    "\nWindow Size=%i\t", nullptr,
    "\nAudio buffer wider than Window length. Choose longer Window or shorter audio buffer.\n",
    "Audio buffer wider than Window length. Choose longer Window or shorter audio buffer."};

// ceil(x) as a lag of an autocorrelation of n lags, within 1 .. n - 1 (NaN
// and anything below 1 give 1).
std::int32_t LagWithin(double x, std::int32_t n)
{
    const double lag = std::ceil(x);
    if (!(lag >= 1.0))
        return 1;
    return lag >= n - 1 ? n - 1 : static_cast<std::int32_t>(lag);
}

pin_info PitchLimit(const char* id, int name, int description)
{
    pin_info limit(id);
    limit.name(name).description(description);
    limit.double_domain(true)
        .lower_bound(CPitchCorr::kLowestPitch, true)
        .upper_bound(CPitchCorr::kHighestPitch, true);
    return limit;
}
}  // namespace

CPitchCorr::CPitchCorr(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CPitchCorr::InitSignature()
{
    pin_info size(kWindowSize);
    size.name(IDS_WINDOW_SIZE).description(IDS_WINDOW_SIZE_DESCRIPTION).run_time(false);
    std::vector<std::string> sizes(spectral::kSizeItems.begin(), spectral::kSizeItems.end());
    sizes[spectral::kLeastPossibleSize] = spectral::kLeastPossibleWindowSize;
    size.combo(sizes, true, false);
    size.int_domain(false).lower_bound(0, true).upper_bound(spectral::kSizeItemCount - 1, true);
    m_windowSize = RegisterIntParameter(size, kDefaultWindowSize);

    pin_info window(kWindow);
    window.name(IDS_WINDOW_TYPE).description(IDS_WINDOW_TYPE_DESCRIPTION);
    window.combo({spectral::kWindowItems.begin(), spectral::kWindowItems.end()}, true, false);
    window.int_domain(false).lower_bound(0, true).upper_bound(spectral::kWindowItemCount - 1, true);
    m_window = RegisterIntParameter(window, kDefaultWindow);

    m_minPitch = RegisterDoubleParameter(PitchLimit(kMinPitch, IDS_MIN_PITCH, IDS_MIN_PITCH_DESCRIPTION),
                                         kDefaultMinPitch);
    m_maxPitch = RegisterDoubleParameter(PitchLimit(kMaxPitch, IDS_MAX_PITCH, IDS_MAX_PITCH_DESCRIPTION),
                                         kDefaultMaxPitch);
    m_filterFlag = RegisterBoolParameter(
        pin_info(kFilterFlag).name(IDS_FILTER_FLAG).description(IDS_FILTER_FLAG_DESCRIPTION), kDefaultFilterFlag);

    RegisterInput(kInput, IDS_INPUT_BUFFER, IDS_INPUT_BUFFER_DESCRIPTION, "base", "audio_buffer", true, false, 0);
    RegisterOutput(kOutput, IDS_OUTPUT_SCALAR, IDS_OUTPUT_SCALAR_DESCRIPTION, "kernel", "double");
}

void CPitchCorr::CheckSignature()
{
    m_windowSize = GetParameterDatatype<IInt>(kWindowSize);
    m_window = GetParameterDatatype<IInt>(kWindow);
    m_maxPitch = GetParameterDatatype<IDouble>(kMaxPitch);
    m_minPitch = GetParameterDatatype<IDouble>(kMinPitch);
    m_filterFlag = GetParameterDatatype<IBool>(kFilterFlag);
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
}

void CPitchCorr::DoneSignature()
{
    m_windowSize = nullptr;
    m_window = nullptr;
    m_minPitch = nullptr;
    m_maxPitch = nullptr;
    m_filterFlag = nullptr;
}

bool CPitchCorr::OnInit()
{
    OnDone();
    return PostingAsDebug(*this, [this] { return Prepare(); }, false);
}

bool CPitchCorr::Prepare()
{
    GetInputDatatype<IAudioBuffer>(kInput);
    m_input = GetInputDatatype<IStaticTimeSeries>(kInput);
    m_output = GetOutputDatatype<IDouble>(kOutput);
    m_output->Done();
    m_output->Init(nullptr);
    m_rate = TruncatedRate(m_input->GetSamplingRate());
    const std::int32_t samples = m_input->GetNumSamples();
    m_shape = {m_input->GetNumChannels(), samples};
    if (m_shape.channels > 1) {
        NotifyError("Only mono audio allowed.");
        return false;
    }
    m_hop = samples;
    const std::optional<spectral::FftSize> size =
        spectral::ChooseFrameSize(*this, m_windowSize->GetValue(), samples, m_rate, kSizeTexts);
    if (!size)
        return false;
    m_n = size->size;
    const std::size_t n = static_cast<std::size_t>(m_n);
    m_frame.assign(n, 0.0);
    m_history = spectral::SlidingFrame(m_n);
    m_correlation.assign(n, 0.0);
    m_windows = spectral::WindowTables(m_n);
    return true;
}

bool CPitchCorr::OnExecute()
{
    return PostingAsDebug(
        *this,
        [this] {
            if (!KeepsShape(*this, {m_input->GetNumChannels(), m_input->GetNumSamples()}, m_shape))
                return true;
            m_output->SetValue(Analyse());
            Stamp(m_output);
            return true;
        },
        true);
}

double CPitchCorr::Analyse()
{
    const std::size_t n = static_cast<std::size_t>(m_n);
    m_history.Push(m_input->GetChannelData(0), m_hop);
    const double* samples = m_history.Frame();
    double* frame = m_frame.data();
    if (const double* window = m_windows.Coefficients(m_window->GetValue())) {
        for (std::size_t i = 0; i < n; ++i)
            frame[i] = samples[i] * window[i];
    } else {
        std::copy_n(samples, n, frame);
    }
    CheckIppStatus(prim::auto_corr(frame, m_n, m_correlation.data(), m_n));
    return Estimate(m_correlation.data(), m_n, m_rate, m_minPitch->GetValue(), m_maxPitch->GetValue());
}

double CPitchCorr::Estimate(const double* r, std::int32_t n, std::int32_t rate, double minPitch, double maxPitch)
{
    const double fs = rate;
    const std::int32_t start = LagWithin(fs / maxPitch, n);
    const std::int32_t end = LagWithin(fs / minPitch, n) - 1;
    std::int32_t best = 0;
    double bestValue = 0.0;
    for (std::int32_t i = start; i < end; ++i)
        if (r[i] > r[i - 1] && r[i] > r[i + 1] && r[i] > bestValue) {
            best = i;
            bestValue = r[i];
        }
    if (best == 0)
        return 0.0;
    const double estimate = fs / best;
    return estimate > minPitch && maxPitch > estimate ? estimate : 0.0;
}

void CPitchCorr::OnDone()
{
    m_frame = {};
    m_history = {};
    m_correlation = {};
    m_windows = {};
    if (m_output)
        m_output->Done();
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
