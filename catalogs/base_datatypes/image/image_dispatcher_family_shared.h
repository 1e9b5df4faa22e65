#pragma once
// What the dispatcher families share: the channel forms of the primitives by
// channel count, safe number conversions, and the copies and fills that are
// the same for every sample type. Included by the dispatchers' sources only.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "catalogs/base_datatypes/image/image_dispatcher.h"
#include "sdk/ipp_exception.h"
#include "common/primitives/copy.h"

namespace Qev {

namespace dispatch {

// Truncated toward zero; NaN gives 0, values beyond the range its bound.
inline std::int64_t TruncateToInt64(double value)
{
    if (!(value == value))
        return 0;
    constexpr double kLimit = 9.2e18;
    return static_cast<std::int64_t>(std::trunc(std::clamp(value, -kLimit, kLimit)));
}
inline std::int32_t TruncateToInt32(double value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(TruncateToInt64(value),
                                                              std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

inline prim::Size Smaller(SIZE_2D_INT a, SIZE_2D_INT b)
{
    return {std::max(std::min(a.width, b.width), 0), std::max(std::min(a.height, b.height), 0)};
}

inline bool IsEmpty(prim::Size size) { return size.width < 1 || size.height < 1; }

// A packed scratch image of `channels` samples of T per pixel.
template <class T = std::uint8_t>
struct Scratch {
    Scratch(prim::Size size, int channels)
        : width(std::max(size.width * channels, 1)), samples(static_cast<std::size_t>(width) * size.height)
    {
    }
    prim::View<T> View() { return {samples.data(), static_cast<int>(width * sizeof(T))}; }
    int width;
    std::vector<T> samples;
};

}  // namespace dispatch

template <class T, int Channels>
void CImageImpl::COpDispatcher::CopyRoiFromBuffer(const void* buffer, std::int32_t step)
{
    CheckIppStatus(prim::copy<T, dispatch::kAllChannels<Channels>>({static_cast<const T*>(buffer), step},
                                                                    RoiView<T>(), RoiSize()));
}

template <class T, int Channels>
void CImageImpl::COpDispatcher::CopyRoiToBuffer(void* buffer, std::int32_t step, bool atRoiOrigin)
{
    const prim::View<T> target =
        atRoiOrigin ? BufferAtOwnerRoiOrigin<T>(buffer, step) : prim::View<T>{static_cast<T*>(buffer), step};
    CheckIppStatus(prim::copy<T, dispatch::kAllChannels<Channels>>(RoiView<T>(), target, RoiSize()));
}

template <class T, int Channels>
void CImageImpl::COpDispatcher::SetColourChannels(T value, bool wholeImage)
{
    const T values[3] = {value, value, value};
    const prim::View<T> target = wholeImage ? BufferView<T>(m_owner) : RoiView<T>();
    const prim::Size size =
        wholeImage ? prim::Size{m_owner.m_layout->GetWidth(), m_owner.m_layout->GetHeight()} : RoiSize();
    CheckIppStatus(prim::set<T, dispatch::kColourChannels<Channels>>(values, target, size));
}

// The shared class for every sample type and channel count; each source file
// that defines members of it instantiates it.
#define QEV_INSTANTIATE_DISPATCHERS_OF                              \
    template class CImageImpl::COpDispatcherOf<std::uint8_t, 1>;    \
    template class CImageImpl::COpDispatcherOf<std::uint8_t, 3>;    \
    template class CImageImpl::COpDispatcherOf<std::uint8_t, 4>;    \
    template class CImageImpl::COpDispatcherOf<std::uint16_t, 1>;   \
    template class CImageImpl::COpDispatcherOf<std::uint16_t, 3>;   \
    template class CImageImpl::COpDispatcherOf<std::uint16_t, 4>;   \
    template class CImageImpl::COpDispatcherOf<std::int16_t, 1>;    \
    template class CImageImpl::COpDispatcherOf<std::int16_t, 3>;    \
    template class CImageImpl::COpDispatcherOf<std::int16_t, 4>;    \
    template class CImageImpl::COpDispatcherOf<float, 1>;           \
    template class CImageImpl::COpDispatcherOf<float, 3>;           \
    template class CImageImpl::COpDispatcherOf<float, 4>;

}  // namespace Qev
