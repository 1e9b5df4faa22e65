// What every dispatcher family does alike for its sample type: the copies
// with a caller's buffer, the mirror in place, Max and Min of two images and
// the comparisons.
#include "catalogs/base_datatypes/image/image_dispatcher_family_shared.h"

#include <vector>

#include "common/primitives/arith.h"
#include "common/primitives/geometry.h"
#include "common/primitives/logic.h"
#include "common/primitives/threshold.h"

namespace Qev {

template <class T, int Channels>
prim::Size CImageImpl::COpDispatcherOf<T, Channels>::WholeSize() const
{
    const CImageImpl& owner = this->Owner();
    return {owner.m_layout->GetWidth(), owner.m_layout->GetHeight()};
}

// 8-bit images give their ROI to a buffer at the same origin, the wider
// ones to the buffer's start.
template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::CopyFromBuffer(const void* buffer, std::int32_t step)
{
    this->template CopyRoiFromBuffer<T, Channels>(buffer, step);
}

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::CopyToBuffer(void* buffer, std::int32_t step)
{
    this->template CopyRoiToBuffer<T, Channels>(buffer, step, sizeof(T) == 1);
}

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::MirrorInPlace(bool aroundHorizontal, bool aroundVertical)
{
    if (!aroundHorizontal && !aroundVertical)
        return;
    const prim::Axis axis = aroundHorizontal && aroundVertical ? prim::Axis::Both
                            : aroundHorizontal                ? prim::Axis::Horizontal
                                                              : prim::Axis::Vertical;
    CheckIppStatus(prim::mirror<T, Channels>(this->template RoiView<T>(), this->RoiSize(), axis));
}

// The image method has narrowed this ROI to the source's and checked that
// both layouts are equal: the source at this ROI origin lies in its buffer.
template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::Max(CImageImpl& source)
{
    CheckIppStatus(prim::max_every<T, kAll>(SourceAtRoi(source), this->template RoiView<T>(), this->RoiSize()));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::Min(CImageImpl& source)
{
    CheckIppStatus(prim::min_every<T, kAll>(SourceAtRoi(source), this->template RoiView<T>(), this->RoiSize()));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::CompareRoi(CImageImpl& source, prim::Cmp code, bool invert)
{
    const prim::View<T> roi = this->template RoiView<T>();
    const prim::Size samples{this->RoiSize().width * Channels, this->RoiSize().height};
    // Bytes whose every channel takes the mask: compared where they are.
    if constexpr (std::is_same_v<T, std::uint8_t> && kColour == kAll) {
        if (&source != &this->Owner()) {
            CheckIppStatus(prim::compare(SourceAtRoi(source), roi, samples, code, invert));
            return;
        }
    }
    const std::size_t count = static_cast<std::size_t>(samples.width) * static_cast<std::size_t>(samples.height);
    std::vector<std::uint8_t> mask(count);
    CheckIppStatus(prim::compare<T>(roi, SourceAtRoi(source), {mask.data(), samples.width}, samples, code));
    if (invert)
        CheckIppStatus(prim::vnot<std::uint8_t>(mask.data(), static_cast<int>(count)));
    if constexpr (std::is_same_v<T, std::uint8_t>) {
        CheckIppStatus(prim::copy<T, kColour>({mask.data(), samples.width}, roi, this->RoiSize()));
    } else {
        std::vector<T> values(count);
        for (std::size_t i = 0; i < count; ++i)
            values[i] = mask[i] ? kFullScale : T(0);
        const std::int32_t step = static_cast<std::int32_t>(samples.width * sizeof(T));
        CheckIppStatus(prim::copy<T, kColour>({values.data(), step}, roi, this->RoiSize()));
    }
}

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::Compare(CImageImpl& source, prim::Cmp code)
{
    CompareRoi(source, code, false);
}

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::CompareNotEqual(CImageImpl& source)
{
    CompareRoi(source, prim::Cmp::Eq, true);
}

QEV_INSTANTIATE_DISPATCHERS_OF

}  // namespace Qev
