#include "catalogs/audio_analysis/fft_transform.h"

#include <numeric>

#include "catalogs/audio_analysis/audio_analysis_messages.h"
#include "kernel/objects/pin_info.h"
#include "sdk/ipp_exception.h"

namespace Qev {

namespace {
constexpr const char* kSize = "FftTransform_fftsize";
constexpr const char* kWindow = "FftTransform_windowtype";
constexpr const char* kSubtract = "FftTransform_subtractmean";
constexpr const char* kType = "FftTransform_ffttype";
constexpr const char* kInput = "input_data";
constexpr const char* kOutput = "output_fftbuffer";

using namespace audio_analysis;

}  // namespace

CFFTransform::CFFTransform(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CFFTransform::InitSignature()
{
    pin_info size(kSize);
    size.name(IDS_FFT_SIZE).description(IDS_FFT_SIZE_DESCRIPTION).run_time(false);
    size.combo({spectral::kSizeItems.begin(), spectral::kSizeItems.end()}, true, false);
    size.int_domain(false).lower_bound(0, true).upper_bound(spectral::kSizeItemCount - 1, true);
    m_size = RegisterIntParameter(size, kDefaultSize);

    pin_info window(kWindow);
    window.name(IDS_WINDOW_TYPE).description(IDS_WINDOW_TYPE_DESCRIPTION).run_time(false);
    window.combo({spectral::kWindowItems.begin(), spectral::kWindowItems.end()}, true, false);
    window.int_domain(false).lower_bound(0, true).upper_bound(spectral::kWindowItemCount - 1, true);
    m_window = RegisterIntParameter(window, kDefaultWindow);

    m_subtractMean = RegisterIntParameter(
        pin_info(kSubtract)
            .name("Subtract mean to input data")
            .description("If set to yes, mean will be subtracted to the input values before performing FFT transform.")
            .design_time(true)
            .run_time(true)
            .combo({"No", "Yes"}, true, true)
            .owner(),
        kDefaultSubtractMean);
    m_fftType = RegisterIntParameter(
        pin_info(kType)
            .name("FFT type")
            .description("FFT transform can be fast (but less accurate) or accurate (but slower).")
            .design_time(true)
            .run_time(true)
            .combo({"Fast", "Accurate"}, true, true)
            .owner(),
        kDefaultFftType);

    pin_info input(kInput);
    input.name(IDS_INPUT_BUFFER).description(IDS_INPUT_BUFFER_DESCRIPTION).required(true);
    input.required_interfaces(false).add("kernel", "static_time_series");
    RegisterKernelInput(input, "generic_datatype");
    pin_info output(kOutput);
    output.name(IDS_OUTPUT_FFT_BUFFER).description(IDS_OUTPUT_FFT_BUFFER_DESCRIPTION).audio_fftbuffer_type();
    RegisterOutput(output);
}

void CFFTransform::CheckSignature()
{
    m_size = GetParameterDatatype<IInt>(kSize);
    m_window = GetParameterDatatype<IInt>(kWindow);
    m_subtractMean = GetParameterDatatype<IInt>(kSubtract);
    m_fftType = GetParameterDatatype<IInt>(kType);
    if (GetInputSignature(kInput)->GetRequiredInterfaces()->GetCount() < 1)
        throw CLogicExceptionImpl();
    GetOutputSignature(kOutput);
}

void CFFTransform::DoneSignature()
{
    m_size = nullptr;
    m_window = nullptr;
    m_subtractMean = nullptr;
    m_fftType = nullptr;
}

bool CFFTransform::OnInit()
{
    OnDone();
    return PostingAsDebug(*this, [this] { return Prepare(); }, false);
}

bool CFFTransform::Prepare()
{
    m_input = GetInputDatatype<ITimeSeries>(kInput);
    m_output = GetOutputDatatype<IFftBuffer>(kOutput);
    counted<IFftBufferInitInfo> info = NewInitInfo<IFftBufferInitInfo>("base", "audio_fftbuffer");
    m_rate = TruncatedRate(m_input->GetSamplingRate());
    const std::int32_t samples = m_input->GetNumSamples();
    m_shape = {m_input->GetNumChannels(), samples};
    m_hop = samples;

    const std::optional<spectral::FftSize> size =
        spectral::ChooseFrameSize(*this, m_size->GetValue(), samples, m_rate, spectral::kFftSizeTexts);
    if (!size)
        return false;
    m_n = size->size;
    m_order = size->order;

    const std::optional<std::int32_t> code = spectral::WindowCode(m_window->GetValue());
    if (!code) {
        NotifyError("Unsupported window type.");
        return false;
    }
    info->SetSamplingRate(m_rate);
    info->SetNumChannels(m_shape.channels);
    info->SetFftSize(m_n);
    info->SetOrder(m_order);
    info->SetHopSize(m_hop);
    info->SetWindow(*code);
    m_output->Done();
    m_output->Init(info.get());

    const prim::Hint hint = m_fftType->GetValue() != kFast ? prim::Hint::Accurate : prim::Hint::Fast;
    CheckIppStatus(prim::RealFft::create(m_order, prim::FftNorm::NoReScale, hint, &m_fft));
    m_frame.assign(static_cast<std::size_t>(m_n), 0.0);
    m_history.assign(static_cast<std::size_t>(m_shape.channels), spectral::SlidingFrame(m_n));
    m_windows = spectral::WindowTables(m_n);
    return true;
}

bool CFFTransform::OnExecute()
{
    return PostingAsDebug(
        *this,
        [this] {
            if (!KeepsShape(*this, {m_input->GetNumChannels(), m_input->GetNumSamples()}, m_shape))
                return true;
            Transform();
            Stamp(m_output);
            return true;
        },
        true);
}

void CFFTransform::Transform()
{
    const double* window = m_windows.Coefficients(m_window->GetValue());
    const bool demean = m_subtractMean->GetValue() == kSubtractMean;
    const std::size_t n = static_cast<std::size_t>(m_n);
    double* frame = m_frame.data();
    for (std::int32_t c = 0; c < m_shape.channels; ++c) {
        spectral::SlidingFrame& history = m_history[static_cast<std::size_t>(c)];
        history.Push(m_input->GetChannelData(c), m_hop);
        const double* samples = history.Frame();
        // The mean of the whole frame, taken out of the frame alone: the
        // history keeps the samples as they came.
        const double mean = demean ? std::accumulate(samples, samples + n, 0.0) / static_cast<double>(n) : 0.0;
        const double* source = samples;
        if (window) {
            for (std::size_t i = 0; i < n; ++i)
                frame[i] = (samples[i] - mean) * window[i];
            source = frame;
        } else if (demean) {
            for (std::size_t i = 0; i < n; ++i)
                frame[i] = samples[i] - mean;
            source = frame;
        }
        CheckIppStatus(m_fft->forward(source, m_output->GetChannelData(c)));
    }
}

void CFFTransform::OnDone()
{
    m_fft.reset();
    m_frame = {};
    m_history = {};
    m_windows = {};
    if (m_output)
        m_output->Done();
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
