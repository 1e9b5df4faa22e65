#pragma once
// Helpers of the filtering catalog's image blocks: the region of interest of
// an image as a view of the primitives library, the count of the one-channel
// pixels whose value lies in a range of the normalised scale (1.0 is the full
// range of an integer pixel model), an image's init info and whether an
// output has a reader.
#include <cstdint>

#include "common/primitives/core.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IPinSignatures.h"

namespace Qev::filtering {

// The image's init info; the cast exception when it has none.
IImageInitInfo& ImageInfoOf(IImage& image);

// The output has at least one link.
bool IsLinked(IOutputPinSignature* output);

// The region of interest in use (the whole image when none is set).
ROI_2D_INT RoiOf(const IImage& image);
prim::Size RoiSizeOf(const IImage& image);

template <class T>
prim::CView<T> RoiView(const IImage& image)
{
    return {static_cast<const T*>(image.GetRoiData()), image.GetStep()};
}
template <class T>
prim::View<T> RoiView(IImage& image)
{
    return {static_cast<T*>(image.GetRoiData()), image.GetStep()};
}

// The pixels of the region of a BW image of 8-bit, 16-bit unsigned or float
// samples whose value lies in [lower, upper]; the bounds are scaled to an
// integer model's range and truncated. A logic exception for other images.
std::int32_t CountInNormalisedRange(const IImage& image, double lower, double upper);

}  // namespace Qev::filtering
