#pragma once
// PortAudioOutput ("PortAudioOutput"): plays the audio buffers of its input on
// the default output device through PortAudio, as 32-bit float frames
// (clipping off) at the input's rate, one stream buffer per input buffer, with
// the device's default low output latency. Each Execute converts the input
// into one of two playback buffers; the stream's callback plays them in order
// and silence while none is ready. An input that finds both buffers waiting
// is dropped with the warning "Lost buffer\n". The stream's format is the
// input's at Init: a later input of another channel count or length is
// skipped with a warning naming both formats.
//
// A default device of PortAudio's JACK layer is played through a stream of
// the process's own JACK client (common/media/jack_device_stream.h), made at
// Init and again at a Start after a Stop, so that a server that goes away
// is learnt (said once, as an error of the run) and the block stops without
// waiting on it.
//
// Input:      input_audio (base/audio_buffer when input_type is 0,
//             base/pcm_audio_buffer when it is 1); activates the block
// Parameters: input_type (combo Native, PCM; design time only; default 0)
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/base_audio/output/playback_buffers.h"
#include "common/media/jack_device_stream.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CPortAudioOutput final : public CCatalogBlock, public media::IJackCycle {
public:
    static constexpr std::int32_t kNative = 0;
    static constexpr std::int32_t kPCM = 1;
    static constexpr std::int32_t kDefaultInputType = kNative;

    explicit CPortAudioOutput(const OBJECT_CREATIONCTX* context);
    ~CPortAudioOutput() override;

    // The stream's callback: exactly `frames` frames of the stream's channels.
    void Play(float* output, std::size_t frames) { m_buffers.Play(output, frames); }
    // The JACK stream's cycle: the ready buffers, or silence before the
    // start.
    void Cycle(float* const* channels, std::size_t count, std::uint32_t frames, std::optional<double>) override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnStop() override;
    void OnDone() override;

private:
    void DeclareInput();
    void CloseStream();
    // The JACK stream of the device, made anew; false (said as the call's
    // error) when it cannot be.
    bool OpenJackStream(const char* failing);
    // Says once that the JACK server went away (an error of the run).
    void TellServerGone();

    IInt* m_inputType = nullptr;
    IDatatype* m_input = nullptr;  // taken in Init
    double m_rate = 0.0;
    std::int32_t m_channels = 0;
    std::int32_t m_frames = 0;  // frames per buffer: the input's samples
    void* m_stream = nullptr;   // the PortAudio stream, null when none is open
    bool m_initialized = false; // PortAudio initialised by this block
    // A device of PortAudio's JACK layer: its name, its stream (null when
    // none is open), whether the cycles play the buffers, and whether the
    // server's going away was said.
    std::string m_jackDevice;
    std::unique_ptr<media::JackDeviceStream> m_jack;
    std::atomic<bool> m_playing{false};
    bool m_toldGone = false;
    std::vector<float> m_interleaved;  // the JACK thread's: a cycle's frames
    base_audio::PlaybackBuffers m_buffers;
};

}  // namespace Qev
