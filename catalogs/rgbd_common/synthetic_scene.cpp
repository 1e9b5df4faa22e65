#include "catalogs/rgbd_common/synthetic_scene.h"

#include "catalogs/rgbd_common/sensor/synthetic_person.h"

namespace Qev::rgbd {

namespace {

template <class T>
T* Row(T* base, std::size_t step, int y)
{
    return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(base) + step * static_cast<std::size_t>(y));
}

}  // namespace

SceneView SyntheticSceneView(int width, int height)
{
    return {width, height, kSyntheticFocalRatio * static_cast<float>(width), static_cast<float>(width / 2),
            static_cast<float>(height / 2)};
}

bool IsPerson(int width, int height, std::uint64_t, int x, int y)
{
    return ScenePersonAt(SyntheticSceneView(width, height), x, y);
}

void SyntheticDepth(int width, int height, std::uint64_t frame, std::uint16_t* out, std::size_t step)
{
    (void)frame;
    DrawSceneMap(SyntheticSceneView(width, height), kPersonDepth, kWallDepth, out, step);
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
    (void)frame;
    DrawSceneMap(SyntheticSceneView(width, height), kPersonLabel, std::uint8_t{0}, out, step);
}

}  // namespace Qev::rgbd
