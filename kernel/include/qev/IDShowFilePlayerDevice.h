#pragma once
// A file player reached as a device of the class ("system",
// "dshow_file_player_device"): it plays the sound of a media file on one
// audio output of the machine, named by the device id, without the sound
// passing through the patch. Its user starts, pauses, stops and seeks it,
// sets its volume and balance and is told the end of the stream. Times are
// in 100-ns units; the unknown time is 0x8000000000000000. Operations in slot
// order after those of IDevice.
#include <cstdint>

#include "qev/IDevice.h"
#include "qev/types.h"

namespace Qev {

class IDShowFilePlayerDevice;

class QEV_EXPORT IDShowFilePlayerDeviceEvents {
public:
    // Called on the device's events thread at each end of the stream.
    virtual void OnEndOfStream(IDShowFilePlayerDevice* device) = 0;

protected:
    ~IDShowFilePlayerDeviceEvents() = default;
};

class QEV_EXPORT IDShowFilePlayerDevice : public IDevice {
public:
    enum State : std::int32_t { kPlaying = 0, kPaused = 1, kStopped = 2 };

    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual double GetVolume() = 0;
    // 0 to 1.
    virtual void SetVolume(double volume) = 0;
    virtual double GetBalance() = 0;
    // -1 (left) to 1 (right).
    virtual void SetBalance(double balance) = 0;
    virtual const char* GetFilename() = 0;
    virtual void SetFilename(const char* filename) = 0;
    virtual TIME GetPosition() = 0;
    virtual void SetPosition(TIME position) = 0;
    virtual TIME GetDuration() = 0;
    virtual void Play(TIME start) = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual std::int32_t GetState() = 0;
    // Borrowed; null: none.
    virtual void SetEventsSink(IDShowFilePlayerDeviceEvents* sink) = 0;
    // Why the output stopped playing the file by itself (its sound server
    // went away; told to the events sink as an end of the stream too); ""
    // while it plays. Valid until the next call.
    virtual const char* GetOutputStopped() = 0;

protected:
    ~IDShowFilePlayerDevice() = default;
};

}  // namespace Qev
