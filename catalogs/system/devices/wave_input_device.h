#pragma once
// The wave input device ("wave_input_device"): one object per physical audio
// input (the decimal index of the capture layer, pcm_capture.h), shared by
// every block that names it. The first user opens the input with its format
// (the sample format mapped onto 8 bits unsigned or 16 bits signed); a later
// user is offered the format of the open input and is refused when it does
// not accept it. Every captured buffer goes to every attached user, in
// ascending order of the callbacks' addresses, on the layer's thread while
// the device holds its dispatch lock (a user takes its own lock inside and
// never calls back into the device from there). The last user to leave
// closes the input.
//
// An input that cannot be opened is a failure, with the layer's text, for
// the user that opened it and for every user that comes while it holds the
// device: they share the failed opening and no second attempt is made until
// the last of them has left. An input that stops capturing while open (the
// sound server gone) tells each attached user once (OnStopped, on the
// layer's thread under the dispatch lock), with a text naming the device and
// the layer's reason, which the user says as its own error; it is a failure
// for later users the same way, and opens again once its last user has left.
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "catalogs/system/devices/pcm_capture.h"
#include "sdk/catalog_device.h"

namespace Qev::system {

// The format of the open input, as its users see it.
inline constexpr std::int32_t kDefaultWaveRate = 48000;
inline constexpr std::int32_t kDefaultWaveFrames = 1920;
inline constexpr std::int32_t kDefaultWaveChannels = 2;
inline constexpr std::int32_t kDefaultWaveFormat = kCapture16BitsSigned;
inline constexpr std::int32_t kDefaultWaveBuffers = 2;

class IWaveInputDeviceCallback {
public:
    virtual bool IsFormatAccepted(std::int32_t rate, std::int32_t samples, std::int32_t channels,
                                  std::int32_t format, std::int32_t buffers) = 0;
    virtual void OnFormat(std::int32_t rate, std::int32_t samples, std::int32_t channels, std::int32_t format,
                          std::int32_t buffers) = 0;
    // Interleaved samples in the device's format, samples x channels of them.
    virtual void OnBuffer(const void* data) = 0;
    // The input stopped capturing by itself: "The audio input device <id>
    // stopped capturing: <reason>.", once an opening.
    virtual void OnStopped(const char* text) = 0;

protected:
    ~IWaveInputDeviceCallback() = default;
};

class IWaveInputDevice : public IDevice {
public:
    // Attaches the callback with the default format when the device has no user.
    virtual void OpenDefault(IWaveInputDeviceCallback* callback) = 0;
    // Attaches the user: false, with nothing changed, for a null callback or
    // a format the callback refuses. A failed opening throws
    // CStdExceptionImpl with the layer's text; the callback stays attached
    // then and is removed by its user as any other.
    virtual bool AddCallback(std::int32_t rate, std::int32_t samples, std::int32_t channels, std::int32_t format,
                             std::int32_t buffers, IWaveInputDeviceCallback* callback) = 0;
    // Detaches the user (a callback not attached changes nothing).
    virtual void RemoveCallback(IWaveInputDeviceCallback* callback) = 0;

protected:
    ~IWaveInputDevice() = default;
};

class CAudioSoundInDeviceImpl final : public CDeviceImpl<IWaveInputDevice>, private ICaptureSink {
public:
    explicit CAudioSoundInDeviceImpl(const OBJECT_CREATIONCTX* context) : CDeviceImpl(context) {}
    ~CAudioSoundInDeviceImpl() override;

    void OpenDefault(IWaveInputDeviceCallback* callback) override;
    bool AddCallback(std::int32_t rate, std::int32_t samples, std::int32_t channels, std::int32_t format,
                     std::int32_t buffers, IWaveInputDeviceCallback* callback) override;
    void RemoveCallback(IWaveInputDeviceCallback* callback) override;

    // Hands one buffer to every attached user (the byte count is not passed on).
    void DispatchBuffer(const void* data, std::size_t bytes);

private:
    void OnCaptured(const void* data, std::size_t bytes) override { DispatchBuffer(data, bytes); }
    void OnCaptureStopped(const std::string& reason) override;
    void Close();

    // Guards the users, the format and the opening and closing; recursive for
    // OpenDefault. Taken before m_dispatchLock, never by the layer's threads.
    std::recursive_mutex m_usersLock;
    int m_users = 0;
    CaptureFormat m_format;
    std::unique_ptr<ICaptureStream> m_stream;
    // Guards the callbacks and the failure; held while the users hear a buffer.
    std::mutex m_dispatchLock;
    std::set<IWaveInputDeviceCallback*> m_callbacks;
    std::string m_failure;  // of the opening or of the stream; empty while it captures
};

}  // namespace Qev::system
