#pragma once
// Audio generator ("GeneratorBufferAudio"): a mono tone source. Every new
// value on the clock input makes one buffer of 64-bit samples, continuing the
// waveform from the previous buffer: random noise, a sine, a square wave or a
// constant. Whole frequencies, and frequencies whose period is a whole number
// of samples, are computed once into a table that is then only copied; other
// frequencies are computed per buffer.
//
// Input:      Input_Clock (any datatype; only its arrival counts)
// Output:     output_buffer (audio buffer, one channel)
// Parameters: typefrequence (combo 44100, 48000, 96000, Custom; default 0),
//             frequence (int, custom sampling rate, default 44100),
//             typesample (combo 1 s ... 10 ms, Custom Time, Custom (Number
//             samples); default 0), durate (time, default 1 s), samples (int,
//             default 44100), type_form (combo Random, Sinusoidal, Square,
//             Constant Value; default 0), frequence_form (double, 441),
//             amplitude_form (double, 1), offsetform (double, 0),
//             phase (double, 0: cycles for the sine, radians for the square)
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base/base_block.h"
#include "qev/IAudioBuffer.h"
#include "qev/IDateDatatypes.h"

namespace Qev {

class CGeneratorBufferAudio final : public base::CBaseBlock {
public:
    explicit CGeneratorBufferAudio(const OBJECT_CREATIONCTX* context);

    enum Waveform : std::int32_t { kRandom = 0, kSine = 1, kSquare = 2, kConstant = 3 };

    static constexpr std::int32_t kDefaultRateChoice = 0;
    static constexpr std::int32_t kDefaultCustomRate = 44100;
    static constexpr std::int32_t kDefaultLengthChoice = 0;
    static constexpr TIME kDefaultCustomDuration = 10'000'000;
    static constexpr std::int32_t kDefaultCustomSamples = 44100;
    static constexpr std::int32_t kDefaultWaveform = kRandom;
    static constexpr double kDefaultFrequency = 441.0;
    static constexpr double kDefaultAmplitude = 1.0;
    static constexpr double kDefaultOffset = 0.0;
    static constexpr double kDefaultPhase = 0.0;
    // The longest wave table; a longer repeating stretch is computed per
    // buffer instead (the same samples).
    static constexpr std::int64_t kMaxTableLength = std::int64_t{1} << 24;

    // The buffer length of a "typesample" choice at the sampling rate; a
    // logic exception when the custom duration gives no int length.
    static std::int32_t BufferLength(std::int32_t choice, std::int32_t rate, TIME customDuration,
                                     std::int32_t customSamples);
    // The wave table length for a sine or square of frequency f at the rate:
    // 0 for the direct computation.
    static std::int64_t TableLength(double rate, double frequency)
    {
        const double ratio = rate / frequency;
        if (!std::isfinite(ratio))
            return 0;
        const double period = std::trunc(ratio);
        const bool whole = frequency == std::trunc(frequency);
        if (ratio != period && !(frequency >= 1.0 && whole))
            return 0;
        const double length = period < rate && whole ? rate : period;
        // A negative period (a negative frequency that is not whole) and very
        // long stretches are computed directly.
        if (length < 1.0 || length > static_cast<double>(kMaxTableLength))
            return 0;
        return static_cast<std::int64_t>(length);
    }

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    void OnChangedParameter(const std::string& id) override;

private:
    void TakeParameters();
    void ShowWaveform();
    void ReadWaveformParameters();
    void PrepareWaveform();
    void FillDirect(double* out);

    IAudioBuffer* m_output = nullptr;
    IInt* m_rateChoice = nullptr;
    IInt* m_customRate = nullptr;
    IInt* m_lengthChoice = nullptr;
    ITime* m_customDuration = nullptr;
    IInt* m_customSamples = nullptr;
    IInt* m_waveformParameter = nullptr;
    IDouble* m_frequencyParameter = nullptr;
    IDouble* m_amplitudeParameter = nullptr;
    IDouble* m_offsetParameter = nullptr;
    IDouble* m_phaseParameter = nullptr;

    std::int32_t m_rate = 0;
    std::int32_t m_length = 0;
    std::int32_t m_waveform = kDefaultWaveform;
    double m_frequency = kDefaultFrequency;
    double m_amplitude = kDefaultAmplitude;
    double m_offset = kDefaultOffset;
    double m_phase = kDefaultPhase;
    std::vector<double> m_table;
    std::vector<double> m_positions;
    std::vector<double> m_base;
    std::size_t m_readIndex = 0;
    double m_carried = 0.0;
    TIME m_bufferDuration = 0;
    TIME m_presentation = 0;
};

}  // namespace Qev
