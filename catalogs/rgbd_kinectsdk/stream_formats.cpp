#include "catalogs/rgbd_kinectsdk/stream_formats.h"

namespace Qev::kinect {

StreamFormat ColorFormat(std::int32_t imageFormat)
{
    StreamFormat format;
    switch (imageFormat) {
    case 1:
        format = {true, 640, 480, COLOR_MODEL_BGRA, PIXEL_MODEL_8U, kImageColor, kResolution640x480, kNuiUsesColor, 4};
        break;
    case 2:
        format = {true, 640, 480, COLOR_MODEL_BW, PIXEL_MODEL_16U, kImageInfrared, kResolution640x480, kNuiUsesColor, 2};
        break;
    case 3:
        format = {true, 1280, 960, COLOR_MODEL_BGRA, PIXEL_MODEL_8U, kImageColor, kResolution1280x960, kNuiUsesColor, 4};
        break;
    default: break;
    }
    return format;
}

StreamFormat DepthFormat(std::int32_t depthFormat)
{
    StreamFormat format;
    format.colorModel = COLOR_MODEL_BW;
    format.pixelModel = PIXEL_MODEL_16U;
    format.bytesPerPixel = 2;
    switch (depthFormat) {
    case 1:
        format = {true, 80, 60, COLOR_MODEL_BW, PIXEL_MODEL_16U, kImageDepthAndPlayerIndex, kResolution80x60,
                  kNuiUsesDepthAndPlayerIndex, 2};
        break;
    case 2:
        format = {true, 320, 240, COLOR_MODEL_BW, PIXEL_MODEL_16U, kImageDepthAndPlayerIndex, kResolution320x240,
                  kNuiUsesDepthAndPlayerIndex, 2};
        break;
    case 3:
        format = {true, 640, 480, COLOR_MODEL_BW, PIXEL_MODEL_16U, kImageDepth, kResolution640x480, kNuiUsesDepth, 2};
        break;
    default: break;
    }
    return format;
}

std::uint32_t InitializationFlags(std::int32_t imageFormat, std::int32_t depthFormat, std::int32_t skeletonType,
                                  std::int32_t audioFormat)
{
    std::uint32_t flags = ColorFormat(imageFormat).initFlag | DepthFormat(depthFormat).initFlag;
    if (skeletonType == 2 || skeletonType == 3)
        flags |= kNuiUsesSkeleton;
    if (audioFormat >= 1 && audioFormat <= 4)
        flags |= kNuiUsesAudio;
    return flags;
}

std::int32_t FramesPerSecond(const StreamFormat& format)
{
    constexpr std::int32_t kHighResolutionFps = 12;
    constexpr std::int32_t kFps = 30;
    return format.resolution == kResolution1280x960 ? kHighResolutionFps : kFps;
}

}  // namespace Qev::kinect
