#include "catalogs/base/audio/audio_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "catalogs/base/base_messages.h"
#include "kernel/objects/datatype_helpers.h"
#include "sdk/block_limits.h"

namespace Qev {

using namespace base;

namespace {

constexpr const char* kClock = "Input_Clock";
constexpr const char* kOutput = "output_buffer";
constexpr double kTwoPi = 6.283185307179586;
constexpr double kTicksPerSecond = 10'000'000.0;
constexpr TIME kInfinite = std::numeric_limits<TIME>::max();
// The icons of the waveforms, by "type_form".
constexpr std::uint32_t kWaveformBitmaps[] = {8074, 8071, 8073, 8072};

// A fresh value of the C library's unseeded random source, in the classic
// range 0 to 32767: the top 15 bits of its 31.
static_assert(RAND_MAX == 0x7FFFFFFF);
double Random15() { return static_cast<double>(std::rand() >> 16); }

double Frac(double x) { return x - std::floor(x); }
// 0 for a fractional part below one half, 1 from one half on.
double Level(double x) { return std::trunc(x + 0.5); }

}  // namespace

CGeneratorBufferAudio::CGeneratorBufferAudio(const OBJECT_CREATIONCTX* context) : CBaseBlock(context)
{
    ActivateOn({kClock});
}

void CGeneratorBufferAudio::InitSignature()
{
    RegisterKernelInput(pin_info(kClock).name(IDS_GENERATOR_CLOCK).description(IDS_GENERATOR_CLOCK_DESCRIPTION),
                        "generic_datatype");
    RegisterOutput(pin_info(kOutput)
                       .name(IDS_GENERATOR_OUTPUT)
                       .description(IDS_GENERATOR_OUTPUT_DESCRIPTION)
                       .audio_buffer_type());
    pin_info rate("typefrequence");
    rate.name("Sampling Frequency").description("Sampling Frequency").design_time(true).run_time(false);
    rate.combo({"44100", "48000", "96000", "Custom"}, true, true);
    RegisterIntParameter(rate, kDefaultRateChoice);
    // A rate of sound hardware at most: a table of a second of samples is
    // made of it. (A rate below 1 is refused at Init.)
    pin_info customRate("frequence");
    customRate.name("Custom sampling frequency")
        .description("Custom sampling frequency")
        .design_time(true)
        .run_time(true)
        .int_domain(true)
        .upper_bound(limits::kMaxSamplingRate, true).bounds(BOUNDED_MEMORY, limits::kMaxSamplingRate);
    RegisterIntParameter(customRate, kDefaultCustomRate);
    pin_info length("typesample");
    length.name("Audio buffer duration")
        .description("This parameter let you choose the duration of the audio buffer, among a set of predefined "
                     "values. If no value fit your needs, you can choose to specify a custom value (in samples or "
                     "in milliseconds)")
        .design_time(true)
        .run_time(false);
    length.combo({"1 s", "500 ms", "250 ms", "125 ms", "100 ms", "25 ms", "10 ms", "Custom Time",
                  "Custom (Number samples)"},
                 true, true);
    RegisterIntParameter(length, kDefaultLengthChoice);
    RegisterKernelParameter<ITime>(pin_info("durate")
                                       .name("Custom audio buffer duration")
                                       .description("In the case that you chose to specify a custom buffer "
                                                    "duration (in milliseconds), this parameter ley you specify the "
                                                    "duration in milliseconds.")
                                       .design_time(true)
                                       .run_time(false)
                                       .bounds(BOUNDED_MEMORY, limits::kMaxBufferDuration),
                                   "time", kDefaultCustomDuration);
    RegisterIntParameter(pin_info("samples")
                             .name("Custom Number of samples in buffer")
                             .description("Number of samples in buffer")
                             .design_time(true)
                             .run_time(false)
                             .bounds(BOUNDED_MEMORY, limits::kMaxBufferSamples),
                         kDefaultCustomSamples);
    pin_info waveform("type_form");
    waveform.name("Waveform type").description("Waveform type").design_time(true).run_time(true);
    waveform.combo({"Random", "Sinusoidal", "Square", "Constant Value"}, true, true);
    RegisterIntParameter(waveform, kDefaultWaveform);
    const auto live = [](const char* id, const char* text) {
        return pin_info(id).name(text).description(text).design_time(true).run_time(true);
    };
    RegisterDoubleParameter(live("frequence_form", "Frequency of waveform"), kDefaultFrequency);
    RegisterDoubleParameter(live("amplitude_form", "Amplitude Waveform"), kDefaultAmplitude);
    RegisterDoubleParameter(live("offsetform", "Offset waveform"), kDefaultOffset);
    RegisterDoubleParameter(live("phase", "Phase waveform"), kDefaultPhase);
    TakeParameters();
}

void CGeneratorBufferAudio::TakeParameters()
{
    m_rateChoice = GetParameterDatatype<IInt>("typefrequence");
    m_lengthChoice = GetParameterDatatype<IInt>("typesample");
    m_waveformParameter = GetParameterDatatype<IInt>("type_form");
    m_customRate = GetParameterDatatype<IInt>("frequence");
    m_customSamples = GetParameterDatatype<IInt>("samples");
    m_customDuration = GetParameterDatatype<ITime>("durate");
    ShowWaveform();
    m_frequencyParameter = GetParameterDatatype<IDouble>("frequence_form");
    m_amplitudeParameter = GetParameterDatatype<IDouble>("amplitude_form");
    m_offsetParameter = GetParameterDatatype<IDouble>("offsetform");
    m_phaseParameter = GetParameterDatatype<IDouble>("phase");
    ReadWaveformParameters();
}

void CGeneratorBufferAudio::CheckSignature()
{
    try {
        TakeParameters();
        GetInputSignature(kClock);
        GetOutputSignature(kOutput);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        throw;
    }
}

void CGeneratorBufferAudio::ShowWaveform()
{
    const std::int32_t waveform = m_waveformParameter->GetValue();
    SetBlockBitmap(kWaveformBitmaps[waveform >= kRandom && waveform <= kConstant ? waveform : kRandom]);
    NotifyBitmapChanged();
}

std::int32_t CGeneratorBufferAudio::BufferLength(std::int32_t choice, std::int32_t rate, TIME customDuration,
                                                 std::int32_t customSamples)
{
    switch (choice) {
    case 0: return rate;
    case 1: return rate / 2;
    case 2: return rate / 4;
    case 3: return rate / 8;
    case 4: return rate / 10;
    case 5: return rate / 40;
    case 6: return rate / 100;
    case 7: {
        const double samples = std::trunc(static_cast<double>(customDuration) / kTicksPerSecond * rate);
        // Lengths past the int range would wrap: such a buffer is refused.
        if (!(samples >= std::numeric_limits<std::int32_t>::min() &&
              samples <= std::numeric_limits<std::int32_t>::max()))
            throw CLogicExceptionImpl("The custom audio buffer duration gives too many samples.\n");
        return static_cast<std::int32_t>(samples);
    }
    default: return customSamples;
    }
}

bool CGeneratorBufferAudio::OnInit()
{
    return Guarded(
        [&] {
            try {
                m_output = GetOutputDatatype<IAudioBuffer>(kOutput);
                auto info = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
                info->SetChannels(1);
                const std::int32_t choice = m_rateChoice->GetValue();
                m_rate = choice == 0 ? 44100 : choice == 1 ? 48000 : choice == 2 ? 96000 : m_customRate->GetValue();
                // A stored rate of a patch file written before the domain had its bound.
                if (m_rate < 1 || m_rate > limits::kMaxSamplingRate) {
                    NotifyError("The sampling rate %d Hz lies outside 1 to %d Hz: the generator makes no sound at "
                                "it.\n",
                                m_rate, limits::kMaxSamplingRate);
                    return false;
                }
                info->SetSamplingRate(m_rate);
                m_length = BufferLength(m_lengthChoice->GetValue(), m_rate, m_customDuration->GetValue(),
                                        m_customSamples->GetValue());
                info->SetSamplesPerChannel(m_length);
                // The buffer refuses a length below 1 and a rate of 0 or less;
                // it may hold the format of an earlier run.
                m_output->Done();
                m_output->Init(info.get());
                m_bufferDuration =
                    static_cast<TIME>(std::trunc(static_cast<double>(m_length) / m_rate * kTicksPerSecond));
                ReadWaveformParameters();
                m_carried = 0.0;
                PrepareWaveform();
                m_readIndex = 0;
                m_presentation = 0;
                return true;
            } catch (const IException&) {
                m_table.clear();
                throw;
            }
        },
        false);
}

void CGeneratorBufferAudio::ReadWaveformParameters()
{
    m_waveform = m_waveformParameter->GetValue();
    m_frequency = m_frequencyParameter->GetValue();
    m_offset = m_offsetParameter->GetValue();
    m_phase = m_phaseParameter->GetValue();
    m_amplitude = m_amplitudeParameter->GetValue();
}

void CGeneratorBufferAudio::PrepareWaveform()
{
    m_table.clear();
    m_positions.clear();
    m_base.clear();
    m_readIndex = 0;
    if (m_waveform == kRandom)
        return;
    const auto rate = static_cast<double>(m_rate);
    if (m_waveform == kConstant) {
        m_table.assign(static_cast<std::size_t>(m_rate), m_offset);
        m_positions.assign(static_cast<std::size_t>(m_rate) + 1, 0.0);
        return;
    }
    const std::int64_t length = TableLength(rate, m_frequency);
    if (length > 0) {
        const auto count = static_cast<std::size_t>(length);
        m_positions.resize(count + 1);
        for (std::size_t i = 0; i <= count; ++i)
            m_positions[i] = Frac(static_cast<double>(i) / rate * m_frequency + (i < count ? m_carried : 0.0));
        m_table.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            m_table[i] = m_waveform == kSine ? m_offset + m_amplitude * std::sin(kTwoPi * (m_positions[i] + m_phase))
                                             : m_offset + m_amplitude * Level(Frac(m_positions[i] + m_phase / kTwoPi));
        return;
    }
    const auto count = static_cast<std::size_t>(m_length);
    m_base.resize(count + 1);
    for (std::size_t i = 0; i <= count; ++i)
        m_base[i] = static_cast<double>(i) / rate * m_frequency +
                    (m_waveform == kSquare && i < count ? m_phase / kTwoPi : 0.0);
    m_positions.resize(count + 1);
}

void CGeneratorBufferAudio::FillDirect(double* out)
{
    const auto count = static_cast<std::size_t>(m_length);
    double* p = m_positions.data();
    for (std::size_t i = 0; i <= count; ++i)
        p[i] = m_base[i] + m_carried;
    if (m_waveform == kSine) {
        for (std::size_t i = 0; i <= count; ++i)
            p[i] = Frac(p[i]);
        for (std::size_t i = 0; i < count; ++i)
            out[i] = m_offset + m_amplitude * std::sin(kTwoPi * (p[i] + m_phase));
        m_carried = p[count];
    } else {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = m_offset + m_amplitude * Level(Frac(p[i]));
        m_carried = Frac(p[count]);
    }
}

bool CGeneratorBufferAudio::OnExecute()
{
    return Guarded(
        [&] {
            auto* series = dynamic_cast<IStaticTimeSeries*>(m_output);
            if (!series)
                throw CCastExceptionImpl();
            double* out = series->GetChannelData(0);
            const auto count = static_cast<std::size_t>(m_length);
            if (m_waveform == kRandom) {
                const double scale = m_amplitude * 2.0;
                const double low = m_offset - m_amplitude;
                for (std::size_t i = 0; i < count; ++i)
                    out[i] = scale * Random15() / 32767.0 + low;
            } else if (!m_table.empty()) {
                const std::size_t length = m_table.size();
                std::size_t written = 0;
                while (written < count) {
                    const std::size_t n = std::min(length - m_readIndex, count - written);
                    std::copy_n(m_table.data() + m_readIndex, n, out + written);
                    written += n;
                    m_readIndex = (m_readIndex + n) % length;
                    m_carried = m_positions[m_readIndex];
                }
            } else {
                FillDirect(out);
            }
            Stamp(m_output);
            m_output->SetDuration(m_bufferDuration);
            m_output->SetMediaDuration(kInfinite);
            m_output->SetMediaTime(m_bufferDuration);
            m_output->SetPresentationTime(m_presentation);
            m_presentation += m_bufferDuration;
            return true;
        },
        true);
}

void CGeneratorBufferAudio::OnDone()
{
    m_table.clear();
    m_positions.clear();
    m_base.clear();
    m_output = nullptr;
}

void CGeneratorBufferAudio::OnChangedParameter(const std::string& id)
{
    try {
        if (id == "type_form")
            ShowWaveform();
        if (IsRunning() && m_output) {
            ReadWaveformParameters();
            PrepareWaveform();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

}  // namespace Qev
