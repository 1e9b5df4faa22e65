#pragma once
// A video tape recorder reached as a device of the class ("system",
// "video_tape_recorder_device"): its transport driven by commands, and its
// transport status and tape timecode read back. The device carries out every
// call on a worker thread of its own; the calls with a result wait for it.
// Operations in slot order after those of IDevice.
#include <cstdint>

#include "qev/IDevice.h"
#include "qev/types.h"

namespace Qev {

class QEV_EXPORT IVideoTapeRecorderDevice : public IDevice {
public:
    // The transport mode.
    enum Status : std::int32_t {
        kUnknownStatus = -1,  // a mode the device does not name
        kDeviceError = 0,     // no transport, or the reading failed
        kPlaying = 1,
        kStopped = 2,
        kPaused = 3,
        kFastForward = 4,
        kRewinding = 5,
        kRecording = 6,
        kPausedRecording = 7,
    };

    // Counted: the first Open connects to the recorder, the last Close lets it
    // go. A recorder that cannot be reached leaves the device without a
    // transport; Open throws nothing then, and the commands do nothing.
    virtual void Open() = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void FastForward() = 0;
    virtual void Rewind() = 0;
    virtual void StepForward() = 0;
    virtual void StepBackward() = 0;
    virtual void Record() = 0;
    virtual void PauseRecord() = 0;
    virtual void Close() = 0;
    // The tape timecode as a TIME: its frames counted at 25 per second, each
    // 400000 ticks of 100 ns; 0 without a timecode reader or when the reading
    // fails.
    virtual TIME GetTimecode() = 0;
    virtual Status GetStatus() = 0;

protected:
    ~IVideoTapeRecorderDevice() = default;
};

}  // namespace Qev
