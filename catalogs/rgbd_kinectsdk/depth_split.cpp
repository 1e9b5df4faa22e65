#include "catalogs/rgbd_kinectsdk/depth_split.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace Qev::kinect {

namespace {

template <class T>
T* Row(T* first, std::int32_t step, std::int32_t y)
{
    using Byte = std::conditional_t<std::is_const_v<T>, const std::uint8_t, std::uint8_t>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(first) + static_cast<std::ptrdiff_t>(step) * y);
}

}  // namespace

void SplitDepth(const std::uint16_t* source, std::int32_t sourceStep, std::uint16_t* depth, std::int32_t depthStep,
                std::uint16_t* player, std::int32_t playerStep, std::int32_t width, std::int32_t height)
{
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint16_t* __restrict in = Row(source, sourceStep, y);
        std::uint16_t* __restrict out = Row(depth, depthStep, y);
        for (std::int32_t x = 0; x < width; ++x)
            out[x] = static_cast<std::uint16_t>(in[x] >> 3);
    }
    if (player)
        ExtractPlayerIndex(source, sourceStep, player, playerStep, width, height);
}

void ExtractPlayerIndex(const std::uint16_t* source, std::int32_t sourceStep, std::uint16_t* player,
                        std::int32_t playerStep, std::int32_t width, std::int32_t height)
{
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint16_t* __restrict in = Row(source, sourceStep, y);
        std::uint16_t* __restrict index = Row(player, playerStep, y);
        for (std::int32_t x = 0; x < width; ++x)
            index[x] = static_cast<std::uint16_t>(in[x] & 7);
    }
}

std::vector<LabelBounds> FindPlayerBounds(const std::uint16_t* players, std::int32_t playerStep, std::uint8_t* bytes,
                                          std::int32_t bytesStep, std::int32_t width, std::int32_t height)
{
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint16_t* __restrict in = Row(players, playerStep, y);
        std::uint8_t* __restrict out = bytes + static_cast<std::ptrdiff_t>(bytesStep) * y;
        for (std::int32_t x = 0; x < width; ++x)
            out[x] = static_cast<std::uint8_t>(in[x]);
    }
    return rgbd::FindLabelBounds(bytes, bytesStep, width, height, 1, kPlayerCount);
}

}  // namespace Qev::kinect
