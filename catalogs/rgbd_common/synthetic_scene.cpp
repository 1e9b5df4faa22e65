#include "catalogs/rgbd_common/synthetic_scene.h"

namespace Qev::rgbd {

namespace {

// The person's half width swings between a fifth and a third of the frame
// over kSwingFrames frames; its half height is two fifths of the frame.
constexpr std::uint64_t kSwingFrames = 32;

template <class T>
T* Row(T* base, std::size_t step, int y)
{
    return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(base) + step * static_cast<std::size_t>(y));
}

}  // namespace

bool IsPerson(int width, int height, std::uint64_t frame, int x, int y)
{
    const std::uint64_t phase = frame % kSwingFrames;
    const std::uint64_t swing = phase < kSwingFrames / 2 ? phase : kSwingFrames - phase;
    const double halfWidth = width * (0.2 + 0.133 * static_cast<double>(swing) / (kSwingFrames / 2)) / 2.0 + 0.5;
    const double halfHeight = height * 0.4 + 0.5;
    const double dx = (x - width / 2) / halfWidth;
    const double dy = (y - height / 2) / halfHeight;
    return dx * dx + dy * dy <= 1.0;
}

void SyntheticDepth(int width, int height, std::uint64_t frame, std::uint16_t* out, std::size_t step)
{
    for (int y = 0; y < height; ++y) {
        std::uint16_t* row = Row(out, step, y);
        for (int x = 0; x < width; ++x)
            row[x] = IsPerson(width, height, frame, x, y) ? kPersonDepth : kWallDepth;
    }
}

void SyntheticYuyv(int width, int height, std::uint64_t frame, std::uint8_t* out, std::size_t step)
{
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = Row(out, step, y);
        for (int x = 0; x < width; ++x) {
            const bool person = IsPerson(width, height, frame, x, y);
            row[2 * x] = person ? 110 : static_cast<std::uint8_t>(16 + (x * 219) / (width > 1 ? width - 1 : 1));
            // Even pixels carry U, odd ones V.
            row[2 * x + 1] = person ? ((x & 1) ? 200 : 100) : 128;
        }
    }
}

void SyntheticUv(int width, int height, float* out, std::size_t step)
{
    for (int y = 0; y < height; ++y) {
        float* row = Row(out, step, y);
        for (int x = 0; x < width; ++x) {
            row[2 * x] = static_cast<float>(x) / static_cast<float>(width);
            row[2 * x + 1] = static_cast<float>(y) / static_cast<float>(height);
        }
    }
}

void SyntheticLabels(int width, int height, std::uint64_t frame, std::uint8_t* out, std::size_t step)
{
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = Row(out, step, y);
        for (int x = 0; x < width; ++x)
            row[x] = IsPerson(width, height, frame, x, y) ? kPersonLabel : 0;
    }
}

}  // namespace Qev::rgbd
