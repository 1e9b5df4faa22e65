#pragma once
// ThresholdCrossingDetector ("audio_threshold"): watches one channel of an
// audio stream for the sample where it crosses the threshold, upward
// (previous below, this one at or above), downward (previous above, this one
// at or below) or either way, on the signed or the absolute signal. At a
// crossing it gives the sample as received (with its sign) and its index in
// the stream since Init, stamped with the input's creation time; then it cuts
// an excerpt of "sample_length" samples starting "sample_offset" samples from
// the crossing (before it when negative) and emits it, optionally normalised
// to an L2 norm of 1, once all its samples have arrived, however many buffers
// that takes. While an excerpt fills no crossing is looked for. The first
// buffer after Init is never searched: a crossing needs a previous sample.
//
// Input:      input_audio_stream (base/audio_buffer, required); activates the block
// Outputs:    output_sample (base/audio_buffer, mono, sample_length samples),
//             output_value (double), output_samplendx (int)
// Parameters: threshold (double, 0.5), channel (int >= 0, 0),
//             direction (combo Both, Up, Down; 0), signmode (combo Absolute
//             value, Signed value; 0), sample_offset (int within +-2^20,
//             0, design time), sample_length (int from 1 to 2^20, 1024,
//             design time),
//             normalize_sample (bool, false)
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogs/base_audio/processing/audio_block.h"
#include "qev/IAudioBuffer.h"

namespace Qev {

// The excerpt being cut around a crossing: for a negative offset its first
// |offset| places are the history (the most recent samples before the next
// one written), the samples from the crossing on follow them.
class CCaptureBuffer {
public:
    CCaptureBuffer(std::int32_t length, std::int32_t offset);

    // Free places left for samples from the crossing on.
    std::int32_t Room() const { return Capacity() - m_write; }
    // Copies at most Room() samples from the crossing on; the count copied.
    std::int32_t Append(const double* samples, std::int32_t count);
    bool Complete() const { return m_write == Capacity(); }
    // The history takes the `count` samples that come next in the stream.
    void Remember(const double* samples, std::int32_t count);
    // The excerpt's first sample (the excerpt has `length` samples).
    const double* Excerpt() const { return m_data.data() + m_read; }
    std::int32_t Length() const { return m_length; }
    std::int32_t Captured() const { return m_captured; }
    // Back to an empty excerpt; the history becomes the most recent samples
    // taken (the data are not cleared).
    void Reset();

private:
    std::int32_t Capacity() const { return static_cast<std::int32_t>(m_data.size()); }
    std::int32_t InitialWrite() const { return m_offset > 0 ? 0 : m_history; }
    std::int32_t InitialRead() const { return m_offset > 0 ? m_offset : 0; }

    std::int32_t m_length;
    std::int32_t m_offset;
    std::int32_t m_history;  // |offset| for a negative offset, else 0
    std::vector<double> m_data;
    std::int32_t m_write;
    std::int32_t m_read;
    std::int32_t m_captured = 0;
};

class CAudioThreshold final : public CCatalogBlock {
public:
    enum Direction : std::int32_t { kBoth = 0, kUp = 1, kDown = 2 };
    enum SignMode : std::int32_t { kAbsolute = 0, kSigned = 1 };

    static constexpr double kDefaultThreshold = 0.5;
    static constexpr std::int32_t kDefaultChannel = 0;
    static constexpr std::int32_t kDefaultDirection = kBoth;
    static constexpr std::int32_t kDefaultSignMode = kAbsolute;
    static constexpr std::int32_t kDefaultOffset = 0;
    static constexpr std::int32_t kDefaultLength = 1024;
    static constexpr bool kDefaultNormalize = false;

    explicit CAudioThreshold(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // The index of the first crossing in x[0..n) against the previous value,
    // or n; the previous value follows the scan up to the sample before it.
    std::int32_t Scan(const double* x, std::int32_t n);
    void Emit();

    IDouble* m_threshold = nullptr;
    IInt* m_channel = nullptr;
    IInt* m_direction = nullptr;
    IInt* m_signMode = nullptr;
    IInt* m_offset = nullptr;
    IInt* m_length = nullptr;
    IBool* m_normalize = nullptr;
    IAudioBuffer* m_input = nullptr;
    ITimeSeries* m_series = nullptr;
    IAudioBuffer* m_excerpt = nullptr;
    IDouble* m_value = nullptr;
    IInt* m_index = nullptr;
    std::unique_ptr<CCaptureBuffer> m_capture;
    // Samples per channel received since Init; the index given is its low 32
    // bits (it wraps after 2^31 samples, some 13 hours at 44.1 kHz).
    std::int64_t m_count = 0;
    bool m_capturing = false;
    // The last scanned sample, in the sign mode; none (NaN) before the first
    // scan, so that no crossing is found against a sample never seen.
    double m_previous = 0.0;
};

}  // namespace Qev
