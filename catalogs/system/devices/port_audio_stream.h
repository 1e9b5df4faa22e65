#pragma once
// One started stream of a wave device of PortAudio's list, capturing or
// playing: the capture and playback layers build on it. A device of the ALSA
// host API is a PortAudio stream, PortAudio initialised for it (the sound
// libraries under it kept quiet) and terminated when it closes, so that a
// stream opened later sees the devices of that moment. A device of the JACK
// host API is a stream of the process's own JACK client, its ports connected
// to the device's (common/media/jack_device_stream.h: PortAudio's JACK layer
// cannot end a stream whose server went away). Either way a
// capture callback gets whole buffers of format.frames frames, interleaved,
// in the format's samples; a playback callback is asked for format.frames
// frames at a time (ALSA) or for each period's (JACK). A stream that its host stopped (a JACK server that went
// away) is told to its owner once, by a watch thread that looks every few
// milliseconds.
//
// The stream's clock is its host's: PortAudio's stream time, or JACK's frame
// time counted from the stream's first cycle and interpolated between cycles
// through the server's cycle times, in seconds. A playback callback is given
// the clock at the start of the buffer it fills (its time information's
// current time; on JACK, the cycle's first frame exactly), so that the
// frames handed out map onto the clock.
#include <portaudio.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "catalogs/system/devices/pcm_capture.h"

namespace Qev::system {

class CPortAudioStream {
public:
    enum class Direction { kCapture, kPlayback };
    using StoppedCallback = std::function<void(const std::string& reason)>;

    // Opens and starts the stream of the device in the format, the callback
    // called with `data` for every buffer of format.frames frames; throws
    // std::runtime_error with the layer's text when it cannot.
    CPortAudioStream(Direction direction, std::int32_t index, const CaptureFormat& format,
                     PaStreamCallback* callback, void* data, StoppedCallback stopped);
    // Closes the stream: once this returns the callbacks are not called again.
    ~CPortAudioStream();
    CPortAudioStream(const CPortAudioStream&) = delete;

    // The stream's clock now, in seconds; nothing while the host has not
    // told it yet (no cycle run) or has none.
    std::optional<double> Time() const;
    CPortAudioStream& operator=(const CPortAudioStream&) = delete;

    struct JackStream;

private:
    void Watch();

    PaStream* m_stream = nullptr;
    std::unique_ptr<JackStream> m_jack;
    StoppedCallback m_stopped;
    std::mutex m_watchLock;
    std::condition_variable m_wake;
    bool m_closing = false;
    bool m_terminated = false;  // PortAudio given back while the stream opens (JACK)
    std::thread m_watch;
};

// Runs `look` with PortAudio initialised; false, without running it, when it
// cannot be.
bool WithPortAudio(const std::function<void()>& look);

// Whether the device of PortAudio's list (PortAudio initialised) is this
// process's own JACK client, whose ports are the process's streams: listed as
// no device, so that no capture records the process's own playback.
bool IsOwnJackDevice(PaDeviceIndex index);

}  // namespace Qev::system
