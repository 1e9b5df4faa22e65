#pragma once
// RebufferAudio ("rebufferaudio"): cuts the incoming audio stream into output
// buffers of another length, given as a duration ("bufferinf type" 0), a
// number of samples (1) or a frame rate (2). A length that is no whole number
// of samples is truncated after a warning. Each output buffer that completes
// is stamped and signalled at once through the engine services, so one input
// buffer may complete several outputs, or none; a partial output waits in the
// output itself. "delay" shifts where the input lands in the output (a gap
// when it grows, skipped samples when it shrinks below zero); "reset" drops
// the partial output. In sliding mode every input gives a full output holding
// the last samples received, oldest first (when the output is shorter than
// the input, the input's last samples).
//
// Input:      input_audio_stream (base/audio_buffer, required); activates the block
// Output:     output_audio_stream (base/audio_buffer)
// Parameters: reset (trigger), delay (int, default 0), sliding (bool, design
//             time, default false), "bufferinf type" (combo Buffer Time,
//             Number of sample, Frame per second; design time; default 0),
//             and the length of the mode: buffer_duration (time, default 1 s;
//             400000 when the mode is chosen again), number_of_samples (int, at
//             least 1, default 1764) or "frame per seconds" (double, default 25);
//             an output buffer of all its channels past the largest buffer of
//             sdk/block_limits.h is refused at Init
#include <cstdint>
#include <utility>
#include <vector>

#include "catalogs/base_audio/processing/audio_block.h"
#include "qev/IAudioBuffer.h"
#include "sdk/block_limits.h"

namespace Qev {

class CRebufferAudio final : public CCatalogBlock {
public:
    enum Mode : std::int32_t { kDuration = 0, kSamples = 1, kFrameRate = 2 };

    static constexpr std::int32_t kDefaultMode = kDuration;
    static constexpr TIME kDefaultDuration = 10'000'000;
    static constexpr TIME kModeDuration = 400'000;
    static constexpr std::int32_t kDefaultSamples = 1764;
    static constexpr double kDefaultFrameRate = 25.0;
    static constexpr std::int32_t kDefaultDelay = 0;
    // The longest output buffer: one channel of doubles in the largest buffer.
    static constexpr std::int32_t kMostSamples = static_cast<std::int32_t>(limits::kMaxBufferBytes / sizeof(double));

    explicit CRebufferAudio(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareLength(std::int32_t mode);
    // The requested duration of one output buffer in ticks, at the rate.
    double RequestedDuration(double rate) const;
    void ExecuteSliding(ITimeSeries& input, ITimeSeries& output);
    void ExecuteNormal(ITimeSeries& input, ITimeSeries& output);
    // Samples [from, from + count) of every channel of the input to `to` on.
    void Copy(std::int64_t from, std::int64_t to, std::int64_t count);
    // The time attributes of an output buffer that starts at input sample `read`.
    void StampStart(std::int64_t read);
    // The output buffer is complete: stamped and signalled to the linked blocks.
    void Complete();

    IInt* m_mode = nullptr;
    IInt* m_delay = nullptr;
    IBool* m_sliding = nullptr;

    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    ITimeSeries* m_inputSeries = nullptr;  // the views of the two, taken at Init
    ITimeSeries* m_outputSeries = nullptr;
    IBlockPin* m_outputPin = nullptr;  // null while the block is in no patch
    bool m_initialised = false;
    base_audio::SeriesFormat m_format;  // the input's
    std::int64_t m_outputSamples = 0;   // N_out
    TIME m_outputDuration = 0;          // Dout
    std::int64_t m_write = 0;           // W, negative while input samples are to be skipped
    std::int64_t m_appliedDelay = 0;
    TIME m_presentation = TIME_UNKNOWN;  // P
    std::vector<std::vector<double>> m_window;  // sliding mode: N_out samples per channel
    // Per channel, the input's and the output's samples in this execution.
    std::vector<std::pair<const double*, double*>> m_channelData;
};

}  // namespace Qev
