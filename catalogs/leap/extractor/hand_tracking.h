#pragma once
// The hand-tracking layer the Leap extractor reads: a source of frames that
// calls its listener on a thread of its own, first with a connection notice
// (where the listener enables the gesture kinds it wants), then with every
// frame as a plain record (frame_records.h).
//
// OpenHandTrackingSource gives, in this order of choice: the simulated
// controller when QEV_LEAP_SIMULATED=1 (simulated_controller.h), the
// adapter over the controller's own library where one was built in, else
// none, and the block then says "Leap Motion SDK not available".
#include <cstdint>
#include <memory>

#include "catalogs/leap/extractor/frame_records.h"

namespace Qev::leap {

inline constexpr const char* kSdkNotAvailable = "Leap Motion SDK not available";

class IHandTrackingSource;

class IHandTrackingListener {
public:
    // On the source's thread, once per connection, before its frames.
    virtual void OnConnect(IHandTrackingSource& source) = 0;
    // On the source's thread, for every frame, newest last.
    virtual void OnFrame(FrameRecord&& frame) = 0;

protected:
    ~IHandTrackingListener() = default;
};

class IHandTrackingSource {
public:
    virtual ~IHandTrackingSource() = default;
    // From now on the listener hears the source (one listener at a time; a
    // second call replaces it). Throws std::runtime_error when the source
    // cannot deliver.
    virtual void AddListener(IHandTrackingListener& listener) = 0;
    // No notification reaches the listener once this returns.
    virtual void RemoveListener(IHandTrackingListener& listener) = 0;
    // Switches a gesture kind (GestureType) on or off for later frames.
    virtual void EnableGesture(std::int32_t type, bool enabled) = 0;
};

// The source of this process (null when none is there).
std::unique_ptr<IHandTrackingSource> OpenHandTrackingSource();

}  // namespace Qev::leap
