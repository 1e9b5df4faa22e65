#include "catalogs/opencv/blob_source.h"

#include <algorithm>

#include "common/primitives/copy.h"
#include "qev/IMemoryBuffer.h"

namespace Qev::opencv {

namespace {

using prim::u8;

// The part of the blob's rectangle inside an image of that size: where it
// lies in the image and where its mask starts.
struct ClippedBlob {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    const u8* mask = nullptr;
    std::int32_t maskStep = 0;

    bool IsEmpty() const { return width <= 0 || height <= 0 || !mask; }
};

ClippedBlob Clip(IBlob2D& blob, std::int32_t imageWidth, std::int32_t imageHeight)
{
    std::int32_t rect[4] = {};
    blob.GetBoundingRect(rect);
    const std::int64_t left = std::max<std::int64_t>(rect[0], 0);
    const std::int64_t top = std::max<std::int64_t>(rect[1], 0);
    const std::int64_t right = std::min<std::int64_t>(static_cast<std::int64_t>(rect[0]) + rect[2], imageWidth);
    const std::int64_t bottom = std::min<std::int64_t>(static_cast<std::int64_t>(rect[1]) + rect[3], imageHeight);
    ClippedBlob clipped;
    if (right <= left || bottom <= top || !blob.GetData())
        return clipped;
    clipped.x = static_cast<std::int32_t>(left);
    clipped.y = static_cast<std::int32_t>(top);
    clipped.width = static_cast<std::int32_t>(right - left);
    clipped.height = static_cast<std::int32_t>(bottom - top);
    clipped.maskStep = blob.GetStep();
    clipped.mask = blob.GetData() + (top - rect[1]) * clipped.maskStep + (left - rect[0]);
    return clipped;
}

prim::View<u8> ViewOf(IImage& image, std::int32_t x = 0, std::int32_t y = 0)
{
    auto* buffer = static_cast<u8*>(static_cast<IMemoryBuffer&>(image).GetBuffer());
    return prim::View<u8>{buffer, image.GetStep()}.at(x, y);
}

}  // namespace

void ClearTopLeft(IImage& image, std::int32_t width, std::int32_t height)
{
    const prim::Size size{std::min(width, image.GetWidth()), std::min(height, image.GetHeight())};
    if (size.width > 0 && size.height > 0)
        prim::set<u8>(0, ViewOf(image), size);
}

void CopyThroughBlob(IImage& source, IImage& target, IBlob2D& blob)
{
    const ClippedBlob clipped = Clip(blob, std::min(source.GetWidth(), target.GetWidth()),
                                     std::min(source.GetHeight(), target.GetHeight()));
    if (clipped.IsEmpty())
        return;
    prim::copy_masked<u8, prim::C1>(ViewOf(source, clipped.x, clipped.y), ViewOf(target, clipped.x, clipped.y),
                                    {clipped.width, clipped.height}, {clipped.mask, clipped.maskStep});
}

void CopyBlobMask(IBlob2D& blob, IImage& target)
{
    const ClippedBlob clipped = Clip(blob, target.GetWidth(), target.GetHeight());
    if (clipped.IsEmpty())
        return;
    prim::copy<u8, prim::C1>({clipped.mask, clipped.maskStep}, ViewOf(target, clipped.x, clipped.y),
                             {clipped.width, clipped.height});
}

}  // namespace Qev::opencv
