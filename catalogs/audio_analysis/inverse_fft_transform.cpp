#include "catalogs/audio_analysis/inverse_fft_transform.h"

#include <algorithm>

#include "catalogs/audio_analysis/audio_analysis_messages.h"
#include "kernel/objects/pin_info.h"
#include "qev/IAudioBufferInitInfo.h"
#include "sdk/ipp_exception.h"

namespace Qev {

namespace {
constexpr const char* kInput = "input_fftbuffer";
constexpr const char* kOutput = "output_buffer";

using namespace audio_analysis;
}  // namespace

CIFFTransform::CIFFTransform(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CIFFTransform::InitSignature()
{
    RegisterInput(kInput, IDS_INPUT_FFT_BUFFER, IDS_INPUT_FFT_BUFFER_DESCRIPTION, "base", "audio_fftbuffer", true,
                  false, 0);
    RegisterOutput(kOutput, IDS_OUTPUT_BUFFER, IDS_OUTPUT_BUFFER_DESCRIPTION, "base", "audio_buffer");
}

// A stored signature without its pins throws here: the block base declares
// the signature afresh and says so.
void CIFFTransform::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
}

bool CIFFTransform::OnInit()
{
    OnDone();
    return PostingAsDebug(*this, [this] { return Prepare(); }, false);
}

bool CIFFTransform::Prepare()
{
    m_input = GetInputDatatype<IFftBuffer>(kInput);
    m_output = GetOutputDatatype<IAudioBuffer>(kOutput);
    m_outputSamples = GetOutputDatatype<IStaticTimeSeries>(kOutput);
    counted<IAudioBufferInitInfo> info = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
    const std::int32_t rate = TruncatedRate(m_input->GetSamplingRate());
    m_n = m_input->GetFftSize();
    m_shape = {m_input->GetNumChannels(), m_n};
    m_hop = m_input->GetHopSize();
    info->SetSamplingRate(rate);
    info->SetSamplesPerChannel(m_hop);
    info->SetChannels(m_shape.channels);
    m_output->Done();
    m_output->Init(info.get());
    CheckIppStatus(prim::RealFft::create(m_input->GetOrder(), prim::FftNorm::DivInvByN, prim::Hint::None, &m_fft));
    if (m_fft->size() != m_n)
        throw CLogicExceptionImpl("The FFT buffer holds %d values a channel for the order %d.\n", m_n,
                                  m_input->GetOrder());
    m_frame.assign(static_cast<std::size_t>(m_n), 0.0);
    m_accumulators.assign(static_cast<std::size_t>(m_shape.channels) * static_cast<std::size_t>(m_n), 0.0);
    m_position = 0;
    return true;
}

bool CIFFTransform::OnExecute()
{
    return PostingAsDebug(
        *this,
        [this] {
            if (!KeepsShape(*this, {m_input->GetNumChannels(), m_input->GetFftSize()}, m_shape))
                return true;
            Transform();
            Stamp(m_output);
            return true;
        },
        true);
}

void CIFFTransform::Transform()
{
    const std::int32_t n = m_n;
    const double* frame = m_frame.data();
    for (std::int32_t c = 0; c < m_shape.channels; ++c) {
        CheckIppStatus(m_fft->inverse(m_input->GetChannelData(c), m_frame.data()));
        double* accumulator = m_accumulators.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(n);
        double* out = m_outputSamples->GetChannelData(c);
        // The hop samples from the position on, taken out; then the frame
        // added from the position plus the hop on, both around the ring.
        std::int32_t at = m_position;
        for (std::int32_t j = 0; j < m_hop; ++j) {
            out[j] = accumulator[at];
            accumulator[at] = 0.0;
            if (++at == n)
                at = 0;
        }
        const std::int32_t start = static_cast<std::int32_t>((static_cast<std::int64_t>(m_position) + m_hop) % n);
        const std::int32_t first = n - start;
        for (std::int32_t k = 0; k < first; ++k)
            accumulator[start + k] += frame[k];
        for (std::int32_t k = first; k < n; ++k)
            accumulator[k - first] += frame[k];
    }
    m_position = static_cast<std::int32_t>((static_cast<std::int64_t>(m_position) + m_hop) % n);
}

void CIFFTransform::OnDone()
{
    m_fft.reset();
    m_frame = {};
    m_accumulators = {};
    if (m_output)
        m_output->Done();
    m_input = nullptr;
    m_output = nullptr;
    m_outputSamples = nullptr;
}

}  // namespace Qev
