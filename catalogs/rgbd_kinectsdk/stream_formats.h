#pragma once
// What "Image_Format", "DepthMap_Format", "Skeleton_Type" and "Audio_Format"
// ask of the sensor: each image stream's size, pixel layout and stream type,
// and the initialisation flags of the whole.
#include <cstdint>

#include "catalogs/rgbd_kinectsdk/sensor/nui_runtime.h"
#include "qev/IImageInitInfo.h"

namespace Qev::kinect {

struct StreamFormat {
    bool enabled = false;
    std::int32_t width = 640;
    std::int32_t height = 480;
    std::int32_t colorModel = COLOR_MODEL_BGRA;
    std::int32_t pixelModel = PIXEL_MODEL_8U;
    std::int32_t imageType = 0;
    std::int32_t resolution = 0;
    std::uint32_t initFlag = 0;
    std::int32_t bytesPerPixel = 4;
};

// "Image_Format" 0 .. 3 (off, colour 640 x 480, infrared 640 x 480, colour
// 1280 x 960); any other value is off.
StreamFormat ColorFormat(std::int32_t imageFormat);
// "DepthMap_Format" 0 .. 3 (off, 80 x 60, 320 x 240 with player index,
// 640 x 480 depth only); any other value is off.
StreamFormat DepthFormat(std::int32_t depthFormat);
// The frames a second of a stream in that format: 12 for colour at
// 1280 x 960, 30 for every other.
std::int32_t FramesPerSecond(const StreamFormat& format);

// The initialisation flags of the streams, the skeleton (types 2 and 3) and
// the audio (formats 1 to 4; the raw capture, 5, goes without the sensor's
// audio stream).
std::uint32_t InitializationFlags(std::int32_t imageFormat, std::int32_t depthFormat, std::int32_t skeletonType,
                                  std::int32_t audioFormat);

}  // namespace Qev::kinect
