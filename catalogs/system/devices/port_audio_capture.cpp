// The capture layer over PortAudio: each stream hands every captured buffer
// to its sink on PortAudio's thread (port_audio_stream.h).
#include <memory>
#include <string>

#include "catalogs/system/devices/pcm_capture.h"
#include "catalogs/system/devices/port_audio_stream.h"

namespace Qev::system {

namespace {

class PortAudioStream final : public ICaptureStream {
public:
    PortAudioStream(std::int32_t index, const CaptureFormat& format, ICaptureSink* sink)
        : m_sink(sink),
          m_bytes(format.BufferBytes()),
          m_stream(CPortAudioStream::Direction::kCapture, index, format, &Captured, this,
                   [sink](const std::string& reason) { sink->OnCaptureStopped(reason); })
    {
    }

private:
    static int Captured(const void* input, void*, unsigned long, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* data)
    {
        auto& stream = *static_cast<PortAudioStream*>(data);
        if (input)
            stream.m_sink->OnCaptured(input, stream.m_bytes);
        return paContinue;
    }

    ICaptureSink* m_sink;
    std::size_t m_bytes;
    CPortAudioStream m_stream;  // last: closed first
};

class PortAudioCapture final : public ICaptureBackend {
public:
    std::unique_ptr<ICaptureStream> Open(std::int32_t index, const CaptureFormat& format, ICaptureSink* sink) override
    {
        return std::make_unique<PortAudioStream>(index, format, sink);
    }
};

}  // namespace

std::shared_ptr<ICaptureBackend> MakePortAudioCapture() { return std::make_shared<PortAudioCapture>(); }

}  // namespace Qev::system
