#include "catalogs/convolution/ola_convolution.h"

#include <algorithm>
#include <cmath>

#include "catalogs/convolution/convolution_messages.h"
#include "kernel/objects/pin_info.h"
#include "qev/IAudioBufferInitInfo.h"
#include "sdk/ipp_exception.h"

namespace Qev {

namespace {
constexpr const char* kGain = "OlaConv_gain";
constexpr const char* kBalance = "OlaConv_balance";
constexpr const char* kFirst = "input1_buffer";
constexpr const char* kSecond = "input2_buffer";
constexpr const char* kOutput = "output_buffer";

using namespace convolution;

pin_info Bounded(const char* id, int name, int description, double lowest, double highest)
{
    pin_info info(id);
    info.name(name).description(description);
    info.double_domain(true).lower_bound(lowest, true).upper_bound(highest, true);
    return info;
}

// Channel 0 of the input, zero-padded to the frame's length, into the spectrum.
void Transform(const prim::RealFft& fft, const IStaticTimeSeries& input, std::int32_t n, std::vector<double>& frame,
               std::vector<double>& spectrum)
{
    std::copy_n(input.GetChannelData(0), n, frame.begin());
    std::fill(frame.begin() + n, frame.end(), 0.0);
    CheckIppStatus(fft.forward(frame.data(), spectrum.data()));
}
}  // namespace

COlaConv::COlaConv(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kFirst, kSecond});
}

void COlaConv::InitSignature()
{
    m_gain = RegisterDoubleParameter(Bounded(kGain, IDS_GAIN, IDS_GAIN_DESCRIPTION, 0.0, 10.0), kDefaultGain);
    m_balance =
        RegisterDoubleParameter(Bounded(kBalance, IDS_BALANCE, IDS_BALANCE_DESCRIPTION, -1.0, 1.0), kDefaultBalance);
    RegisterInput(kFirst, IDS_INPUT1_BUFFER, IDS_INPUT1_BUFFER_DESCRIPTION, "base", "audio_buffer", true, false, 0);
    RegisterInput(kSecond, IDS_INPUT2_BUFFER, IDS_INPUT2_BUFFER_DESCRIPTION, "base", "audio_buffer", true, false, 0);
    RegisterOutput(kOutput, IDS_OUTPUT_BUFFER, IDS_OUTPUT_BUFFER_DESCRIPTION, "base", "audio_buffer");
}

void COlaConv::CheckSignature()
{
    m_gain = GetParameterDatatype<IDouble>(kGain);
    m_balance = GetParameterDatatype<IDouble>(kBalance);
    GetInputSignature(kFirst);
    GetInputSignature(kSecond);
    GetOutputSignature(kOutput);
}

void COlaConv::DoneSignature()
{
    m_gain = nullptr;
    m_balance = nullptr;
}

bool COlaConv::OnInit()
{
    OnDone();
    return PostingAsDebug(*this, [this] { return Prepare(); }, false);
}

bool COlaConv::Prepare()
{
    GetInputDatatype<IAudioBuffer>(kFirst);
    GetInputDatatype<IAudioBuffer>(kSecond);
    GetOutputDatatype<IAudioBuffer>(kOutput);
    m_first = GetInputDatatype<IStaticTimeSeries>(kFirst);
    m_second = GetInputDatatype<IStaticTimeSeries>(kSecond);
    m_output = GetOutputSignature(kOutput)->GetDatatype();
    m_outputSamples = GetOutputDatatype<IStaticTimeSeries>(kOutput);
    counted<IAudioBufferInitInfo> info = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
    const std::int32_t rate = TruncatedRate(m_first->GetSamplingRate());
    m_n = m_first->GetNumSamples();
    const std::int32_t channels = m_first->GetNumChannels();
    if (channels >= 2) {
        NotifyError("Mono audio input required.\n");
        return false;
    }
    if (m_second->GetNumChannels() != channels) {
        NotifyError("Audio input of same type is required (n. of channels).\n");
        return false;
    }
    if (TruncatedRate(m_second->GetSamplingRate()) != rate) {
        NotifyError("Audio input of same type is required (SamplingRate).\n");
        return false;
    }
    if (m_second->GetNumSamples() != m_n) {
        NotifyError("Audio input of same type is required (frame size).\n");
        return false;
    }
    info->SetSamplingRate(rate);
    info->SetSamplesPerChannel(m_n);
    info->SetChannels(channels);
    m_output->Done();
    m_output->Init(info.get());
    const std::optional<std::int32_t> order = FftOrderOf(*this, m_n);
    if (!order)
        return false;
    m_m = 2 * m_n;
    CheckIppStatus(prim::RealFft::create(*order, prim::FftNorm::DivInvByN, prim::Hint::None, &m_fft));
    const std::size_t m = static_cast<std::size_t>(m_m);
    for (std::vector<double>* buffer : {&m_spectrum1, &m_spectrum2, &m_result, &m_overlap})
        buffer->assign(m, 0.0);
    // A unit impulse at time 0: every real part 1, every imaginary part 0.
    m_unit.assign(m, 1.0);
    for (std::size_t k = 2; k + 1 < m; k += 2)
        m_unit[k] = 0.0;
    return true;
}

bool COlaConv::OnExecute()
{
    return PostingAsDebug(
        *this,
        [this] {
            if (m_first->GetNumSamples() != m_n || m_second->GetNumSamples() != m_n) {
                NotifyWarning("Input skipped: %d and %d samples, the block was initialized for %d.\n",
                              m_first->GetNumSamples(), m_second->GetNumSamples(), m_n);
                return true;
            }
            Convolve();
            Stamp(m_output);
            return true;
        },
        true);
}

void COlaConv::Convolve()
{
    const double gain = m_gain->GetValue();
    const double balance = m_balance->GetValue();
    Transform(*m_fft, *m_first, m_n, m_result, m_spectrum1);
    Transform(*m_fft, *m_second, m_n, m_result, m_spectrum2);
    const std::size_t m = static_cast<std::size_t>(m_m);
    if (balance < 0.0) {
        for (std::size_t k = 0; k < m; ++k)
            m_spectrum2[k] = -balance * m_unit[k] + (1.0 + balance) * m_spectrum2[k];
    } else {
        for (std::size_t k = 0; k < m; ++k)
            m_spectrum1[k] = balance * m_unit[k] + (1.0 - balance) * m_spectrum1[k];
    }
    CheckIppStatus(prim::mul_pack(m_spectrum2.data(), m_spectrum1.data(), m_m));
    CheckIppStatus(prim::mul_pack(m_unit.data(), m_spectrum1.data(), m_m));
    CheckIppStatus(m_fft->inverse(m_spectrum1.data(), m_result.data()));
    const std::size_t n = static_cast<std::size_t>(m_n);
    for (std::size_t k = 0; k < m; ++k)
        m_overlap[k] += m_result[k];
    const double scale = gain / (7.0 - 6.0 * std::fabs(balance)) / 10.0;
    double* out = m_outputSamples->GetChannelData(0);
    for (std::size_t k = 0; k < n; ++k)
        out[k] = scale * m_overlap[k];
    std::copy(m_overlap.begin() + static_cast<std::ptrdiff_t>(n), m_overlap.end(), m_overlap.begin());
    std::fill(m_overlap.begin() + static_cast<std::ptrdiff_t>(n), m_overlap.end(), 0.0);
}

void COlaConv::OnDone()
{
    m_fft.reset();
    for (std::vector<double>* buffer : {&m_spectrum1, &m_spectrum2, &m_unit, &m_result, &m_overlap})
        *buffer = {};
    m_first = nullptr;
    m_second = nullptr;
    if (m_output)
        m_output->Done();
    m_output = nullptr;
    m_outputSamples = nullptr;
}

}  // namespace Qev
