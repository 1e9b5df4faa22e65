#pragma once
// Packed YUY2 (Y0 U Y1 V per two pixels) into 8-bit RGB, read as BT.601
// studio-range YCbCr by the tree's 4:2:2 primitive (common/primitives/color.h):
// R = 1.164 (Y - 16) + 1.596 (V - 128), G = 1.164 (Y - 16) - 0.392 (U - 128)
// - 0.813 (V - 128), B = 1.164 (Y - 16) + 2.017 (U - 128), each rounded and
// held within 0 .. 255. Pixels go in pairs: an odd last column is left as it is.
#include <cstdint>

namespace Qev::kinect2 {

void Yuy2ToRgb(const std::uint8_t* source, std::int32_t sourceStep, std::uint8_t* rgb, std::int32_t rgbStep,
               std::int32_t width, std::int32_t height);

}  // namespace Qev::kinect2
