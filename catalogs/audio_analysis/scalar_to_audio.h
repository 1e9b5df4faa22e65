#pragma once
// ScalarToAudio ("scalar_to_audio_conversion"): every new value on the input
// makes one mono buffer of Frame_size samples. Across the frame the amplitude
// ramps from the previous value to the new one and the carrier from the
// previous carrier frequency to the current one; the frame is the ramp itself
// ("None") or a cosine carrier modulated by it in amplitude, in frequency
// (the instantaneous frequency f (1 + a / 2)) or both. The phase steps by
// f 6.283 / fs before each sample and wraps at 6.283; it, the previous value
// and the previous carrier (all 0 when the block is made) carry over from one
// run to the next.
//
// Input:      input_scalar (double, required); activates the block
// Output:     output_buffer (base/audio_buffer, mono)
// Parameters: Sampling_rate (16000 .. 48000; 44100), Frame_size (160 ..
//             48000; 441), both fixed while running; Carrier_freq (1 ..
//             10000 Hz; 1500), Modulation_type (None, AM modulation, FM
//             modulation, AM+FM modulation; 0)
#include <cstdint>

#include "catalogs/audio_analysis/analysis_block.h"
#include "qev/IAudioBuffer.h"
#include "qev/ITimeSeries.h"

namespace Qev {

class CSc2Au final : public CCatalogBlock {
public:
    enum Modulation : std::int32_t { kNone = 0, kAM = 1, kFM = 2, kAMFM = 3 };

    static constexpr std::int32_t kDefaultRate = 44100;
    static constexpr std::int32_t kLowestRate = 16000;
    static constexpr std::int32_t kHighestRate = 48000;
    static constexpr std::int32_t kDefaultFrame = 441;
    static constexpr std::int32_t kShortestFrame = 160;
    static constexpr std::int32_t kLongestFrame = 48000;
    static constexpr double kDefaultCarrier = 1500.0;
    static constexpr double kLowestCarrier = 1.0;
    static constexpr double kHighestCarrier = 10000.0;
    static constexpr std::int32_t kDefaultModulation = kNone;
    // The phase's whole turn, as the block has always taken it.
    static constexpr double kTurn = 6.283;

    explicit CSc2Au(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    bool Prepare();
    void Render(double* out);

    IInt* m_rate = nullptr;
    IInt* m_frame = nullptr;
    IDouble* m_carrier = nullptr;
    IInt* m_modulation = nullptr;

    IDouble* m_input = nullptr;
    IAudioBuffer* m_output = nullptr;
    IStaticTimeSeries* m_outputSamples = nullptr;
    std::int32_t m_fs = 0;
    std::int32_t m_samples = 0;
    double m_previousValue = 0.0;
    double m_previousCarrier = 0.0;
    double m_phase = 0.0;
};

}  // namespace Qev
