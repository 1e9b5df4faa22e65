#pragma once
// The PCM capture layer under the wave input device: one capture stream of a
// numbered input device, opened with a sampling rate, a number of frames per
// buffer, a channel count and a sample format (code 0, 8 bits unsigned, or
// code 3, 16 bits signed), that hands every full buffer of interleaved samples
// to its sink on the layer's own thread. A stream that stops by itself (the
// sound server gone, the driver's error) tells its sink once.
//
// The machine's layer is PortAudio (port_audio_capture.cpp): its device
// indices are the decimal ids of the wave input devices, and the input-capable
// devices are the ones listed. Tests script the layer instead
// (scripted_capture.h): buffers of known content, delivered when the test
// says so.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "catalogs/system/devices/device_backends.h"

namespace Qev::system {

// The two sample formats the wave devices open, and the mapping of any
// requested PCM format code onto them: 0 and 1 give 0, any other code 3.
inline constexpr std::int32_t kCapture8BitsUnsigned = 0;
inline constexpr std::int32_t kCapture16BitsSigned = 3;
constexpr std::int32_t CaptureFormatCode(std::int32_t requested)
{
    return requested == 0 || requested == 1 ? kCapture8BitsUnsigned : kCapture16BitsSigned;
}
constexpr std::int32_t CaptureBytesPerSample(std::int32_t code) { return code == kCapture8BitsUnsigned ? 1 : 2; }

struct CaptureFormat {
    std::int32_t rate = 0;
    std::int32_t frames = 0;    // per buffer
    std::int32_t channels = 0;
    std::int32_t code = kCapture16BitsSigned;
    std::int32_t buffers = 2;   // queued to the layer

    std::size_t BufferBytes() const
    {
        return static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels) *
               static_cast<std::size_t>(CaptureBytesPerSample(code));
    }
    bool operator==(const CaptureFormat&) const = default;
};

class ICaptureSink {
public:
    // On the layer's thread, for each full buffer (format.BufferBytes() bytes).
    virtual void OnCaptured(const void* data, std::size_t bytes) = 0;
    // On a thread of the layer, at most once per opening, when the stream
    // stopped without being closed; the layer's reason.
    virtual void OnCaptureStopped(const std::string& reason) = 0;

protected:
    ~ICaptureSink() = default;
};

class ICaptureStream {
public:
    // Closes the stream: once this returns the sink hears nothing more.
    virtual ~ICaptureStream() = default;
};

class ICaptureBackend {
public:
    virtual ~ICaptureBackend() = default;
    // Opens and starts capturing from the device; std::runtime_error with the
    // layer's text when it cannot.
    virtual std::unique_ptr<ICaptureStream> Open(std::int32_t index, const CaptureFormat& format,
                                                 ICaptureSink* sink) = 0;
};

// The layer the wave input devices open (PortAudio unless scripted), and the
// list of the machine's wave inputs the enumerator shows (scripted through
// device_backends.h first, PortAudio's input devices otherwise).
std::shared_ptr<ICaptureBackend> CaptureBackend();
void SetCaptureBackend(std::shared_ptr<ICaptureBackend> backend);
std::shared_ptr<IIndexedDeviceBackend> WaveInputList();
// The wave outputs the enumerator shows, by the same rules: PortAudio's
// output-capable devices unless scripted.
std::shared_ptr<IIndexedDeviceBackend> WaveOutputList();

// PortAudio's layer and device lists.
std::shared_ptr<ICaptureBackend> MakePortAudioCapture();
std::shared_ptr<IIndexedDeviceBackend> MakePortAudioInputList();
std::shared_ptr<IIndexedDeviceBackend> MakePortAudioOutputList();

// The text of a PortAudio error code: PortAudio's own, the host's text for a
// host error, else the fallback texts of the wave layer ("No device driver is
// present.", "Unable to allocate or lock memory.", "Specified error number is
// out of range.", "Unexpected error").
std::string CaptureErrorText(int code);

}  // namespace Qev::system
