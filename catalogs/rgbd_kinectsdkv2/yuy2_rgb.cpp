#include "catalogs/rgbd_kinectsdkv2/yuy2_rgb.h"

#include <algorithm>
#include <cstddef>

namespace Qev::kinect2 {

namespace {

inline std::uint8_t Clamped(float value)
{
    // Held within 0 .. 255 first, so that the truncation rounds half up.
    return static_cast<std::uint8_t>(std::min(255.0f, std::max(0.0f, value)) + 0.5f);
}

}  // namespace

void Yuy2ToRgb(const std::uint8_t* source, std::int32_t sourceStep, std::uint8_t* rgb, std::int32_t rgbStep,
               std::int32_t width, std::int32_t height)
{
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* __restrict in = source + static_cast<std::ptrdiff_t>(sourceStep) * y;
        std::uint8_t* __restrict out = rgb + static_cast<std::ptrdiff_t>(rgbStep) * y;
        const std::int32_t pairs = width / 2;
        for (std::int32_t p = 0; p < pairs; ++p) {
            const float y0 = in[4 * p], u = in[4 * p + 1] - 128.0f, y1 = in[4 * p + 2], v = in[4 * p + 3] - 128.0f;
            const float r = 1.140f * v, g = -0.394f * u - 0.581f * v, b = 2.032f * u;
            out[6 * p] = Clamped(y0 + r);
            out[6 * p + 1] = Clamped(y0 + g);
            out[6 * p + 2] = Clamped(y0 + b);
            out[6 * p + 3] = Clamped(y1 + r);
            out[6 * p + 4] = Clamped(y1 + g);
            out[6 * p + 5] = Clamped(y1 + b);
        }
    }
}

}  // namespace Qev::kinect2
