#pragma once
// SmpteDecoder ("smpte_decoder"): reads SMPTE linear timecode from one
// channel of an audio stream, one PCM buffer an activation, and gives the
// first word completed in each buffer as a time (milliseconds from midnight
// of the timecode's day) once the signal is locked.
//
// Input:      input (base pcm_audio_buffer; activates)
// Outputs:    output (time); output_offset (int: where the word began, in
//             samples from the buffer's first, while output_correction_mode
//             is Output offset); output_locked (bool, while
//             enable_output_locked)
// Parameters: time_code_track (>= 0; a channel past the last is the last),
//             output_correction_mode (None, Output offset, Buffer start: the
//             time moved back to the buffer's first sample; design time),
//             enable_output_locked (false; design time), frame_rate (PAL),
//             custom_frame_rate (25) (timecode/frame_rate.h; NSTC is 29.97
//             with drop frames here)
//
// Locked: more than three timecode frames of audio were written and the last
// word ended less than three frames before the buffer's end. The block's
// picture says so (bitmaps 103 locked, 104 not). A rate that gives no
// decoder is told at Init ("CSMPTEDecoder::InitSmpteDecoder - ...") and
// every execution fails. A stored signature of the older form, with the bool
// enable_output_offset, gives its correction mode (Output offset or None) to
// the signature declared afresh.
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogs/varlo/ltc/ltc_adapter.h"
#include "catalogs/varlo/timecode/frame_rate.h"
#include "qev/IPCMAudioBuffer.h"

namespace Qev {

class CSMPTEDecoder final : public varlo::CTimecodeBlock {
public:
    explicit CSMPTEDecoder(const OBJECT_CREATIONCTX* context);

    enum CorrectionMode : std::int32_t { kNoCorrection = 0, kOutputOffset = 1, kBufferStart = 2 };

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    bool InitSmpteDecoder();
    void DeclareOptionalOutputs();
    void ShowLockState();

    IInt* m_track = nullptr;
    IInt* m_correctionMode = nullptr;
    IBool* m_enableLocked = nullptr;
    std::int32_t m_rememberedMode = kBufferStart;

    IPCMAudioBuffer* m_input = nullptr;
    ITime* m_output = nullptr;
    IInt* m_offsetOutput = nullptr;
    IBool* m_lockedOutput = nullptr;
    std::int32_t m_sampleRate = 0;
    std::int32_t m_channels = 0;
    std::int32_t m_samples = 0;
    std::vector<std::int16_t> m_converted;  // the buffer as 16-bit samples, all channels
    std::vector<std::int16_t> m_track16;    // the chosen channel
    std::unique_ptr<varlo::ltc::Decoder> m_decoder;
    varlo::ltc::FrameRate m_rate;
    std::int64_t m_frameSamples = 0;
    // Positions in the stream: samples written, the current buffer's first,
    // the end of the last word.
    std::int64_t m_written = 0;
    std::int64_t m_bufferStart = 0;
    std::int64_t m_lastEnd = 0;
    bool m_locked = false;
    bool m_initialised = false;
};

}  // namespace Qev
