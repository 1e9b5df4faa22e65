#pragma once
// Packed YUY2 (Y0 U Y1 V per two pixels) into 8-bit RGB: R = Y + 1.140 V,
// G = Y - 0.394 U - 0.581 V, B = Y + 2.032 U with U and V taken about 128,
// in 13-bit fixed point, each rounded and held within 0 .. 255. Pixels go in pairs: an odd last
// column is left as it is.
#include <cstdint>

namespace Qev::kinect2 {

void Yuy2ToRgb(const std::uint8_t* source, std::int32_t sourceStep, std::uint8_t* rgb, std::int32_t rgbStep,
               std::int32_t width, std::int32_t height);

}  // namespace Qev::kinect2
