#pragma once
// The wave output device ("wave_output_device"): plays PCM buffers on one
// physical audio output (the decimal index of the playback layer,
// pcm_playback.h) for its one user; the class is not shared, so every block
// gets a device of its own. The user hands filled buffers over one at a time
// (Write); the device copies each into one of its own playback buffers on its
// worker thread, gives the user's buffer back (OnBufferReturned, always on
// the user's thread, from inside Write, Flush or Close), and writes the
// playback buffers to the layer in order. From idle, playback starts only
// once more than the minimum number of buffers is ready; while some play,
// every filled buffer is written at once. A buffer the layer has played
// becomes free again. Buffers that find no free playback buffer wait for the
// next Write or Flush.
//
// A stream that stops by itself (the sound server gone) is told to the user
// once, with a text naming the device and the layer's reason (OnStopped, on
// the user's thread, from inside the next Write, Flush or Close): the user
// says it as its own error. From then on the buffers handed over are dropped
// without being copied or written (their user's buffers are still given
// back, even while every playback buffer stays with the stopped stream)
// until the device is opened again.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/system/devices/pcm_playback.h"
#include "common/threads/worker_thread.h"
#include "sdk/catalog_device.h"

namespace Qev::system {

class IWaveOutputDeviceCallback {
public:
    // The device is done with the user's buffer of these bytes.
    virtual void OnBufferReturned(const void* data) = 0;
    virtual bool IsFormatAccepted(std::int32_t rate, std::int32_t samples, std::int32_t channels,
                                  std::int32_t format, std::int32_t minimum, std::int32_t buffers) = 0;
    virtual void OnFormat(std::int32_t rate, std::int32_t samples, std::int32_t channels, std::int32_t format,
                          std::int32_t minimum, std::int32_t buffers) = 0;
    // The stream stopped by itself: "The audio output device <id> stopped
    // playing: <reason>.", once an opening.
    virtual void OnStopped(const char* text) = 0;

protected:
    ~IWaveOutputDeviceCallback() = default;
};

class IWaveOutputDevice : public IDevice {
public:
    // Opens the output: false, with nothing changed, for a null callback or a
    // format the callback refuses. A minimum not below the number of buffers
    // becomes one less than it, then fewer than 2 buffers become 2; the
    // sample format becomes 8 bits unsigned (requested 0 or 1) or 16 bits
    // signed. A failed opening throws CStdExceptionImpl with the layer's text.
    virtual bool Open(std::int32_t rate, std::int32_t samples, std::int32_t channels, std::int32_t format,
                      std::int32_t minimum, std::int32_t buffers, IWaveOutputDeviceCallback* callback) = 0;
    // Stops at once; buffers not yet given back are never given back.
    virtual void Close(IWaveOutputDeviceCallback* callback) = 0;
    // Hands over a buffer of samples x channels samples in the device's format.
    virtual void Write(const void* data) = 0;
    // Fills and writes what waits, and gives back what was copied.
    virtual void Flush() = 0;

protected:
    ~IWaveOutputDevice() = default;
};

class CAudioSoundOutDeviceImpl final : public CDeviceImpl<IWaveOutputDevice>, private IPlaybackSink {
public:
    explicit CAudioSoundOutDeviceImpl(const OBJECT_CREATIONCTX* context);
    ~CAudioSoundOutDeviceImpl() override;

    bool Open(std::int32_t rate, std::int32_t samples, std::int32_t channels, std::int32_t format,
              std::int32_t minimum, std::int32_t buffers, IWaveOutputDeviceCallback* callback) override;
    void Close(IWaveOutputDeviceCallback* callback) override;
    void Write(const void* data) override;
    void Flush() override;

private:
    void OnPlayed(const void* data) override;
    void OnPlaybackStopped(const std::string& reason) override;
    // On the worker thread.
    void OpenRoutine();
    void WriteRoutine();
    void StopRoutine();
    void GiveBack();

    IWaveOutputDeviceCallback* m_callback = nullptr;  // the user's thread only
    CaptureFormat m_format;
    std::int32_t m_minimum = 0;
    std::unique_ptr<IPlaybackStream> m_stream;  // the worker's
    std::vector<std::vector<std::uint8_t>> m_buffers;  // the playback buffers, made at each opening
    std::deque<std::size_t> m_ready;                   // filled, not yet written; the worker's

    std::mutex m_pendingLock;
    std::deque<const void*> m_pending;  // handed over, not yet copied
    std::mutex m_returnedLock;
    std::deque<const void*> m_returned;  // copied, not yet given back
    std::string m_stoppedText;           // the stop not yet told; under m_returnedLock
    std::mutex m_freeLock;
    std::deque<std::size_t> m_free;  // playback buffers to fill, first in first out
    int m_inDevice = 0;              // written and not yet played; under m_freeLock
    bool m_stopped = false;          // the stream stopped by itself; under m_freeLock

    tqc::worker_thread m_worker;  // last: stopped before the rest goes
};

}  // namespace Qev::system
