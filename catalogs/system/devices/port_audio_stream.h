#pragma once
// One started PortAudio stream (ALSA and JACK host APIs) of the wave devices,
// capturing or playing: the capture and playback layers build on it. The
// stream initialises PortAudio for itself (the sound libraries under it kept
// quiet) and terminates it when it closes, so that a stream opened later sees
// the devices of that moment. PortAudio reports a stream that its host
// stopped (a JACK server that went away) only as an inactive stream: a watch
// thread looks at it every few milliseconds and tells its owner once.
#include <portaudio.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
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
    CPortAudioStream& operator=(const CPortAudioStream&) = delete;

private:
    void Watch();

    PaStream* m_stream = nullptr;
    StoppedCallback m_stopped;
    std::mutex m_watchLock;
    std::condition_variable m_wake;
    bool m_closing = false;
    bool m_stoppedByItself = false;  // seen by the watch; read after it has ended
    std::thread m_watch;
};

// Runs `look` with PortAudio initialised; false, without running it, when it
// cannot be.
bool WithPortAudio(const std::function<void()>& look);

}  // namespace Qev::system
