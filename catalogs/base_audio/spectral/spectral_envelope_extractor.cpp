#include "catalogs/base_audio/spectral/spectral_envelope_extractor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kernel/objects/pin_info.h"
#include "qev/IInitInfos.h"
#include "sdk/block_limits.h"

using namespace Qev;

namespace {
constexpr const char* kPitch = "pitch";
constexpr const char* kHarmonics = "number_of_armonics";
constexpr const char* kInferior = "Inferior_Armonics";
constexpr const char* kScaling = "interval_scaling_factor";
constexpr const char* kInput = "fft";
constexpr const char* kValues = "maxima_values";
constexpr const char* kFrequencies = "maxima_frequencies";

IMatrix<double>& Cells(IDatatype* matrix)
{
    return *interface_cast<IMatrix<double>>(matrix);
}

// The description of both outputs, "maxima values" or "maxima frequencies".
std::string OutputDescription(const char* what, const char* pitch)
{
    return std::string("If Inferior armonics=False: Output: Matrix of ") + what +
           " (Number of Channel X Number of armonics + 1)\n" + pitch +
           " at the beginning of the buffer of every channel\nIf Inferior armonics=True: Output: Matrix of " + what +
           " (Number of Channel X (Number of armonics * 2) + 1)\n" + pitch +
           " in the center of the buffer of every channel. Inferior armonics are stored in a simmetric way as the "
           "superior armonics.";
}
}  // namespace

CSpectralEnvelopExtractor::CSpectralEnvelopExtractor(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CSpectralEnvelopExtractor::InitSignature()
{
    m_pitch = RegisterDoubleParameter(
        pin_info(kPitch).name(kPitch).description("Pitch is the perceived fundamental frequency of a sound."),
        kDefaultPitch);
    // A column of both outputs a harmonic (two with the sub-harmonics): no
    // more than the samples of the largest buffer, whose spectrum has half as
    // many bins.
    pin_info harmonics(kHarmonics);
    harmonics.name(kHarmonics).description("Number of armonics to try");
    harmonics.int_domain(true).upper_bound(kMaxHarmonics, true);
    harmonics.bounds(BOUNDED_COUNT, kMaxHarmonics);
    m_harmonics = RegisterIntParameter(harmonics, kDefaultHarmonics);
    m_inferior = RegisterBoolParameter(
        pin_info(kInferior).name(kInferior).description("If selected find also inferior armonics "), kDefaultInferior);
    m_scaling = RegisterDoubleParameter(
        pin_info(kScaling).name(kScaling).description(
            "Interval scaling factor that increase/decrease the range of searching of armonics"),
        kDefaultScaling);
    RegisterInput(pin_info(kInput).name(kInput).description("Input: Fast Fourier Transform").audio_fftbuffer_type());
    RegisterKernelOutput(pin_info(kValues).name(kValues).description(OutputDescription("maxima values",
                                                                                       "The Pitch value is")),
                         "double-matrix");
    RegisterKernelOutput(pin_info(kFrequencies)
                             .name(kFrequencies)
                             .description(OutputDescription("maxima frequencies", "The Pitch frequencies is")),
                         "double-matrix");
}

void CSpectralEnvelopExtractor::CheckSignature()
{
    m_pitch = GetParameterDatatype<IDouble>(kPitch);
    m_harmonics = GetParameterDatatype<IInt>(kHarmonics);
    m_inferior = GetParameterDatatype<IBool>(kInferior);
    m_scaling = GetParameterDatatype<IDouble>(kScaling);
    GetInputSignature(kInput);
    GetOutputSignature(kValues);
    GetOutputSignature(kFrequencies);
}

void CSpectralEnvelopExtractor::DoneSignature()
{
    m_pitch = nullptr;
    m_harmonics = nullptr;
    m_inferior = nullptr;
    m_scaling = nullptr;
}

bool CSpectralEnvelopExtractor::OnInit()
{
    OnDone();
    return base_audio::PostingErrors(
        *this,
        [&] {
            m_harmonicsAtInit = m_columns = 0;
            m_input = GetInputDatatype<IFftBuffer>(kInput);
            m_channels = m_input->GetNumChannels();
            // A patch file written without the parameter's domain may hold
            // any count: refused before the outputs are made of it.
            const std::int32_t n = std::max(m_harmonics->GetValue(), 0);
            if (n > kMaxHarmonics) {
                NotifyError("SpectralEnvelopExtractor: %s.\n",
                            limits::PastLimitText("the number of harmonics (\"number_of_armonics\")", n,
                                                  kMaxHarmonics)
                                .c_str());
                return false;
            }
            const std::int32_t columns = m_inferior->GetValue() ? 2 * n + 1 : n + 1;
            if (!limits::FitsBuffer(std::uint64_t(std::max(m_channels, 0)) * std::uint64_t(columns),
                                    sizeof(double))) {
                NotifyError("SpectralEnvelopExtractor: %d channels of %d harmonics are past the largest buffer of "
                            "%llu bytes.\n",
                            m_channels, n, static_cast<unsigned long long>(limits::kMaxBufferBytes));
                return false;
            }
            m_harmonicsAtInit = n;
            m_columns = columns;
            counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
            shape->rows = m_channels;
            shape->columns = m_columns;
            m_values = GetOutputDatatype<IDatatype>(kValues);
            m_frequencies = GetOutputDatatype<IDatatype>(kFrequencies);
            for (IDatatype* output : {m_values, m_frequencies}) {
                output->Done();
                output->Init(shape.get());
            }
            return true;
        },
        false);
}

void CSpectralEnvelopExtractor::Search(std::int32_t c, std::int32_t column, double a, double b)
{
    // The matrices keep the shape of Init: a column beyond it is left out.
    if (column < 0 || column >= m_columns)
        return;
    const std::int32_t n = m_input->GetFftSize();
    const double rate = m_input->GetSamplingRate();
    const double* pack = m_input->GetChannelData(c);
    IMatrix<double>& values = Cells(m_values);
    IMatrix<double>& frequencies = Cells(m_frequencies);
    const double first = std::trunc(a / rate * n);
    const double end = std::trunc(b / rate * n);
    const std::int32_t from = first > 0.0 ? static_cast<std::int32_t>(std::min<double>(first, n / 2)) : 0;
    const std::int32_t to = end > 0.0 ? static_cast<std::int32_t>(std::min<double>(end, n / 2)) : 0;
    double best = 0.0;
    for (std::int32_t k = from; k < to; ++k) {
        const double re = k == 0 ? pack[0] : pack[2 * k - 1];
        const double im = k == 0 ? 0.0 : pack[2 * k];
        const double magnitude = std::sqrt(re * re + im * im);
        if (magnitude > best) {
            best = magnitude;
            frequencies.SetValue(c, column, k * rate / n);
        }
    }
    values.SetValue(c, column, best);
}

bool CSpectralEnvelopExtractor::OnExecute()
{
    const double f0 = m_pitch->GetValue();
    // A count changed while the block runs: the matrices keep the columns of
    // Init, so no more harmonics are searched than Init made room for.
    const std::int32_t n = std::clamp(m_harmonics->GetValue(), 0, m_harmonicsAtInit);
    const double scaling = m_scaling->GetValue();
    const bool inferior = m_inferior->GetValue();
    for (std::int32_t c = 0; c < m_channels; ++c) {
        for (std::int32_t j = 0; j <= n; ++j) {
            const double u = (j + 1) * f0;
            const double below = (inferior && j == 0 ? f0 / 4.0 : f0 / 2.0) * scaling;
            Search(c, inferior ? n + j : j, u - below, u + f0 / 2.0 * scaling);
            if (inferior && j >= 1) {
                const double g = f0 / (j + 1);
                Search(c, n - j, g - (g - f0 / (j + 2)) / 2.0 * scaling, g + (f0 / j - g) / 2.0 * scaling);
            }
        }
    }
    const TIME now = Now();
    m_values->SetCreationTime(now);
    m_frequencies->SetCreationTime(now);
    return true;
}

void CSpectralEnvelopExtractor::OnDone()
{
    m_input = nullptr;
    m_values = nullptr;
    m_frequencies = nullptr;
}
