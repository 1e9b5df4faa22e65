#pragma once
// The depth frames of a recording file as the system's OpenNI 2 reads them
// back (-1 when it cannot), for the tests' checks. It initialises the
// library in the calling process, whose drivers' threads then stay to its
// end.
#include <string>

#include "catalogs/rgbd_openni2/openni2_api.h"

namespace Qev::openni2::testing {

inline int RecordedDepthFrames(const std::string& path)
{
    OpenNI2Api& api = SystemOpenNI2Api();
    OpenNI2Api::DeviceHandle file = nullptr;
    OpenNI2Api::StreamHandle depth = nullptr;
    int frames = -1;
    if (api.Initialize(kApiVersion) != kStatusOK || api.DeviceOpen(path, &file) != kStatusOK ||
        api.DeviceCreateStream(file, kSensorDepth, &depth) != kStatusOK ||
        api.StreamFrameCount(depth, &frames) != kStatusOK)
        frames = -1;
    return frames;
}

}  // namespace Qev::openni2::testing
