#pragma once
// The user tracker the OpenNI 2 blocks drive, behind one interface of their
// own: a NiTE 2 library bound when the first block needs it and one is
// present, else the simulated tracker over the shared synthetic scene when
// QEV_RGBD_SIMULATED=1, else none (the blocks then report that NiTE 2 is
// not installed).
#include <memory>
#include <string>

#include "catalogs/rgbd_openni2/openni2_api.h"

namespace Qev::openni2 {

inline constexpr const char* kSimulatedVariable = "QEV_RGBD_SIMULATED";

class UserTrackerApi {
public:
    using TrackerHandle = void*;

    virtual ~UserTrackerApi() = default;
    virtual bool Simulated() const = 0;
    virtual int Initialize() = 0;
    virtual void Shutdown() = 0;
    virtual int CreateTracker(OpenNI2Api::DeviceHandle device, TrackerHandle* tracker) = 0;
    virtual void DestroyTracker(TrackerHandle tracker) = 0;
    virtual int SetSmoothing(TrackerHandle tracker, float factor) = 0;
};

// The process's user tracker (null when there is none), bound on the first
// call.
UserTrackerApi* SystemUserTrackerApi();

// Whether QEV_RGBD_SIMULATED is "1".
bool RgbdSimulated();

}  // namespace Qev::openni2
