#include "catalogs/rgbd_kinectsdkv2/yuy2_rgb.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Qev::kinect2 {

namespace {

// The coefficients in 16-bit fixed point.
constexpr std::int32_t kRV = 74711;   // 1.140
constexpr std::int32_t kGU = -25821;  // -0.394
constexpr std::int32_t kGV = -38077;  // -0.581
constexpr std::int32_t kBU = 133169;  // 2.032
constexpr std::int32_t kHalf = 1 << 15;

inline std::uint8_t Clamped(std::int32_t scaled)
{
    const std::int32_t value = scaled >> 16;
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

}  // namespace

void Yuy2ToRgb(const std::uint8_t* source, std::int32_t sourceStep, std::uint8_t* rgb, std::int32_t rgbStep,
               std::int32_t width, std::int32_t height)
{
    // Row by row in three passes the compiler can vectorise: the pairs taken
    // apart into luma and the pair's chroma terms, the planes computed, the
    // planes interleaved.
    const std::int32_t pairs = width / 2;
    std::vector<std::int32_t> luma(static_cast<std::size_t>(pairs) * 2), red(static_cast<std::size_t>(pairs)),
        green(static_cast<std::size_t>(pairs)), blue(static_cast<std::size_t>(pairs));
    std::vector<std::uint8_t> planes(static_cast<std::size_t>(pairs) * 6);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* __restrict in = source + static_cast<std::ptrdiff_t>(sourceStep) * y;
        std::uint8_t* __restrict out = rgb + static_cast<std::ptrdiff_t>(rgbStep) * y;
        std::int32_t* __restrict l = luma.data();
        std::int32_t* __restrict r = red.data();
        std::int32_t* __restrict g = green.data();
        std::int32_t* __restrict b = blue.data();
        for (std::int32_t p = 0; p < pairs; ++p) {
            const std::int32_t u = in[4 * p + 1] - 128, v = in[4 * p + 3] - 128;
            l[2 * p] = (in[4 * p] << 16) + kHalf;
            l[2 * p + 1] = (in[4 * p + 2] << 16) + kHalf;
            r[p] = kRV * v;
            g[p] = kGU * u + kGV * v;
            b[p] = kBU * u;
        }
        std::uint8_t* __restrict pr = planes.data();
        std::uint8_t* __restrict pg = pr + 2 * pairs;
        std::uint8_t* __restrict pb = pg + 2 * pairs;
        for (std::int32_t x = 0; x < 2 * pairs; ++x) {
            pr[x] = Clamped(l[x] + r[x / 2]);
            pg[x] = Clamped(l[x] + g[x / 2]);
            pb[x] = Clamped(l[x] + b[x / 2]);
        }
        for (std::int32_t x = 0; x < 2 * pairs; ++x) {
            out[3 * x] = pr[x];
            out[3 * x + 1] = pg[x];
            out[3 * x + 2] = pb[x];
        }
    }
}

}  // namespace Qev::kinect2
