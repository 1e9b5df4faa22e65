#pragma once
// SmpteEncoder ("smpte_encoder"): generates SMPTE linear timecode as a mono
// PCM buffer at each tick of an audio clock, counting up from time_code; the
// samples of a word that do not fit a buffer begin the next one, so buffers
// of any length make one continuous signal.
//
// Input:      input (base audio_clock; activates)
// Outputs:    output (base pcm_audio_buffer: mono, the clock's rate and
//             buffer size); timecode_output (time: the timecode of the
//             buffer's first sample, while enable_timecode_output)
// Parameters: time_code (time, 0), reset (trigger; while running: back to
//             time_code), frame_rate (PAL), custom_frame_rate (25)
//             (timecode/frame_rate.h; NSTC is 30 frames a second without
//             drop frames here, a custom 29.97 counts the drop frames),
//             enable_timecode_output (false; design time)
//
// A rate that gives no encoder is told at Init ("CSMPTEEncoder::
// InitSmpteEncoder ...") and every execution fails: among them a rate the
// sampling rate cannot carry (fewer than 160 samples a frame, two a bit),
// which would give audio that is no LTC; a new rate while running
// makes the encoder afresh, its word at 00:00:00:00.
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogs/varlo/ltc/ltc_adapter.h"
#include "catalogs/varlo/timecode/frame_rate.h"
#include "qev/IAudioClock.h"
#include "qev/IPCMAudioBuffer.h"

namespace Qev {

class CSMPTEEncoder final : public varlo::CTimecodeBlock {
public:
    explicit CSMPTEEncoder(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    bool InitSmpteEncoder();
    void ResetToTimeCode();
    void UpdateTimecodeOutput();

    ITime* m_timeCode = nullptr;
    IBool* m_enableTimecode = nullptr;

    IPCMAudioBuffer* m_output = nullptr;
    ITime* m_timecodeOutput = nullptr;
    std::int32_t m_sampleRate = 0;
    std::int32_t m_samples = 0;
    TIME m_bufferDuration = 0;
    TIME m_frameDuration = 0;
    std::unique_ptr<varlo::ltc::Encoder> m_encoder;
    std::vector<std::int16_t> m_scratch;
    int m_byte = 0;
    // Samples made and not yet given: m_scratch[m_leftoverStart ..) of m_leftover.
    std::size_t m_leftoverStart = 0;
    std::size_t m_leftover = 0;
    int m_hours = 0;
    int m_minutes = 0;
    int m_seconds = 0;
    int m_frames = 0;
    // Samples of the word in hand given before the next buffer (also over
    // buffers that end no word).
    std::int64_t m_wordSamplesBefore = 0;
    bool m_initialised = false;
};

// TimeCodeGenerator ("timecode_generator"): the timecode of each audio clock
// tick, time_code plus the duration of the samples clocked before it.
//
// Input:      input (base audio_clock; activates)
// Output:     timecode_output (time; the input's presentation and media times
//             and durations)
// Parameters: time_code (time, 0), reset (trigger; while running: back to
//             time_code)
class CTimeCodeGenerator final : public CCatalogBlock {
public:
    explicit CTimeCodeGenerator(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    ITime* m_timeCode = nullptr;
    IAudioClock* m_input = nullptr;
    ITime* m_output = nullptr;
    std::int32_t m_sampleRate = 0;
    std::int32_t m_samples = 0;
    std::int64_t m_counted = 0;
    TIME m_start = 0;
    bool m_initialised = false;
};

}  // namespace Qev
