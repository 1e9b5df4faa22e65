#include "catalogs/rgbd_common/sensor/synthetic_depth_source.h"

#include <algorithm>
#include <type_traits>

namespace Qev::rgbd {

namespace {

constexpr std::uint8_t kPlaneGrey = 128;
constexpr std::uint8_t kPersonRed = 220;

template <class T>
T* Row(T* first, std::size_t rowStep, std::int32_t y)
{
    using Byte = std::conditional_t<std::is_const_v<T>, const std::uint8_t, std::uint8_t>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(first) + rowStep * static_cast<std::size_t>(y));
}

}  // namespace

CSyntheticDepthSource::CSyntheticDepthSource(std::int32_t width, std::int32_t height)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1))
{
}

SyntheticBox CSyntheticDepthSource::PersonBox(std::int64_t frame) const
{
    const std::int32_t width = std::max(m_width / 4, 1);
    const std::int32_t shift = static_cast<std::int32_t>(frame % m_width);
    return {(m_width * 3 / 8 + shift) % m_width, m_height / 4, width, std::max(m_height * 5 / 8, 1)};
}

bool CSyntheticDepthSource::IsPerson(std::int64_t frame, std::int32_t x, std::int32_t y) const
{
    const SyntheticBox box = PersonBox(frame);
    if (y < box.top || y >= box.top + box.height)
        return false;
    const std::int32_t across = ((x - box.left) % m_width + m_width) % m_width;
    return across < box.width;
}

void CSyntheticDepthSource::FillDepth(std::int64_t frame, std::uint16_t* depth, std::size_t rowStep) const
{
    for (std::int32_t y = 0; y < m_height; ++y) {
        std::uint16_t* row = Row(depth, rowStep, y);
        for (std::int32_t x = 0; x < m_width; ++x)
            row[x] = IsPerson(frame, x, y) ? kPersonDepthMm : kBackgroundDepthMm;
    }
}

void CSyntheticDepthSource::FillUserMap(std::int64_t frame, std::uint16_t userID, std::uint16_t* map,
                                        std::size_t rowStep) const
{
    for (std::int32_t y = 0; y < m_height; ++y) {
        std::uint16_t* row = Row(map, rowStep, y);
        for (std::int32_t x = 0; x < m_width; ++x)
            row[x] = IsPerson(frame, x, y) ? userID : 0;
    }
}

void CSyntheticDepthSource::FillColour(std::int64_t frame, std::uint8_t* rgb, std::size_t rowStep) const
{
    for (std::int32_t y = 0; y < m_height; ++y) {
        std::uint8_t* row = Row(rgb, rowStep, y);
        for (std::int32_t x = 0; x < m_width; ++x) {
            const bool person = IsPerson(frame, x, y);
            row[3 * x] = person ? kPersonRed : kPlaneGrey;
            row[3 * x + 1] = person ? 0 : kPlaneGrey;
            row[3 * x + 2] = person ? 0 : kPlaneGrey;
        }
    }
}

}  // namespace Qev::rgbd
