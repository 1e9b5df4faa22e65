#pragma once
// Multi-channel threshold ("audio_threshold_multi"): finds the first sample of a
// time series (audio buffer or temporal data) that crosses a threshold, over
// all channels (the earliest index wins, then the lowest channel), reports its
// value, its absolute sample index and its channel at once, and then cuts a
// fixed-length excerpt of every channel from the crossing plus an offset
// (which may start before the crossing, and may need later buffers) and
// writes it as a new series of the input's kind. While an excerpt is being
// completed no crossing is searched for. Sample 0 of a buffer is never a
// crossing (its predecessor is in the previous buffer).
//
// Its patches were once stored as ("base", "audio_threshold"), the id of the
// base audio module's single-channel detector: the kernel makes those that
// hold its channel output or its under-threshold count of this class.
//
// Input:      input_audio_stream (a static time series)
// Outputs:    output_sample (the input's class, sample_length samples),
//             output_value (double: the crossing sample, signed),
//             output_samplendx (int: its index since Init),
//             output_sample_channel (int, 0-based)
// Parameters: threshold (double, 0.5), direction (combo Both, Up, Down; 0),
//             signmode (combo Absolute value, Signed value; 0),
//             sample_offset (int within +-2^20, 0: where the excerpt starts
//             from the crossing),
//             sample_offset_out (int >= 0, 0: after that many consecutive
//             quiet samples the excerpt is silenced; 0 never),
//             sample_length (int from 1 to 2^20, 1024), normalize_sample (bool, false:
//             every excerpt channel scaled to L2 norm 1)
#include <cstdint>
#include <vector>

#include "catalogs/base/base_block.h"
#include "qev/ITimeSeries.h"

namespace Qev {

class CAudioThresholdMulti final : public base::CBaseBlock {
public:
    explicit CAudioThresholdMulti(const OBJECT_CREATIONCTX* context);

    static constexpr double kDefaultThreshold = 0.5;
    static constexpr std::int32_t kDefaultDirection = 0;
    static constexpr std::int32_t kDefaultSignMode = 0;
    static constexpr std::int32_t kDefaultOffset = 0;
    static constexpr std::int32_t kDefaultQuietSamples = 0;
    static constexpr std::int32_t kDefaultLength = 1024;
    static constexpr bool kDefaultNormalize = false;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // One channel's excerpt being built: the history before the crossing
    // (when the offset is negative) followed by the captured samples.
    struct Capture {
        std::vector<double> buffer;
        std::size_t write = 0;
    };
    void TakeParameters();
    // Gives the excerpt output and the records the input's channels and rate.
    void Prepare();
    void ResetRecord(Capture& record) const;
    // Appends what fits of the samples; whether the excerpt is complete.
    bool Append(Capture& record, const double* samples, std::size_t count) const;
    void KeepHistory(Capture& record, const double* samples, std::size_t count) const;
    void Emit();

    IDatatype* m_inputDatatype = nullptr;
    IStaticTimeSeries* m_input = nullptr;
    IDatatype* m_outputDatatype = nullptr;
    IStaticTimeSeries* m_output = nullptr;
    IDouble* m_value = nullptr;
    IInt* m_index = nullptr;
    IInt* m_channel = nullptr;

    IDouble* m_threshold = nullptr;
    IInt* m_direction = nullptr;
    IInt* m_signMode = nullptr;
    IInt* m_offsetParameter = nullptr;
    IInt* m_quietParameter = nullptr;
    IInt* m_lengthParameter = nullptr;
    IBool* m_normalize = nullptr;

    std::int64_t m_offset = 0;     // D, at Init
    std::size_t m_history = 0;     // |D| when D < 0
    std::size_t m_skip = 0;        // D when D > 0
    std::size_t m_length = 0;      // L, at Init
    std::size_t m_capacity = 0;    // L + |D|
    std::vector<Capture> m_records;
    std::int32_t m_channels = 0;
    double m_rate = 0.0;
    std::int64_t m_sampleCount = 0;
    bool m_capturing = false;
    TIME m_pendingPresentation = 0;
};

}  // namespace Qev
