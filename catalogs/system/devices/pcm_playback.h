#pragma once
// The PCM playback layer under the wave output device: one playback stream of
// a numbered output device, opened with a format of the capture layer
// (pcm_capture.h: rate, frames per buffer, channels, code 0 or 3, buffers),
// to which its user writes whole buffers of format.BufferBytes() bytes. The
// stream plays them in the order written and tells its sink of each once it
// has been played, on the layer's thread; the bytes are the user's again from
// then on. While no buffer is queued the stream plays silence. A stream that
// stops by itself (the sound server gone) tells its sink once and takes no
// more buffers; those still queued are not told of.
//
// The machine's layer is PortAudio (port_audio_playback.cpp), over the
// output-capable devices that the wave output enumerator lists.
#include <cstdint>
#include <memory>
#include <string>

#include "catalogs/system/devices/pcm_capture.h"

namespace Qev::system {

class IPlaybackSink {
public:
    // On the layer's thread: the buffer written with these bytes has been played.
    virtual void OnPlayed(const void* data) = 0;
    // On a thread of the layer, at most once per opening, when the stream
    // stopped without being closed; the layer's reason.
    virtual void OnPlaybackStopped(const std::string& reason) = 0;

protected:
    ~IPlaybackSink() = default;
};

class IPlaybackStream {
public:
    // Closes the stream at once: what is queued is not played, and once this
    // returns the sink hears nothing more.
    virtual ~IPlaybackStream() = default;
    // Queues the buffer; false, with nothing queued, once the stream stopped.
    virtual bool Write(const void* data) = 0;
};

class IPlaybackBackend {
public:
    virtual ~IPlaybackBackend() = default;
    // Opens and starts playing silence on the device; std::runtime_error
    // with the layer's text when it cannot.
    virtual std::unique_ptr<IPlaybackStream> Open(std::int32_t index, const CaptureFormat& format,
                                                  IPlaybackSink* sink) = 0;
};

// The layer the wave output devices open (PortAudio unless another is set).
std::shared_ptr<IPlaybackBackend> PlaybackBackend();
void SetPlaybackBackend(std::shared_ptr<IPlaybackBackend> backend);
std::shared_ptr<IPlaybackBackend> MakePortAudioPlayback();

}  // namespace Qev::system
