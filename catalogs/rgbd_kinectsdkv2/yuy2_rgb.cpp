#include "catalogs/rgbd_kinectsdkv2/yuy2_rgb.h"

#include "common/primitives/color.h"

namespace Qev::kinect2 {

void Yuy2ToRgb(const std::uint8_t* source, std::int32_t sourceStep, std::uint8_t* rgb, std::int32_t rgbStep,
               std::int32_t width, std::int32_t height)
{
    const std::int32_t pairedWidth = width & ~1;
    if (pairedWidth <= 0 || height <= 0)
        return;
    prim::yuv422_to_rgb({source, sourceStep}, {rgb, rgbStep}, {pairedWidth, height});
}

}  // namespace Qev::kinect2
