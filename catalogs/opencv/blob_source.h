#pragma once
// The source images that the tracking blocks make from a blob: the blob's
// rectangle comes from outside the block and is clipped to the image (with
// the mask under it) before anything is copied; a rectangle wholly outside
// copies nothing.
#include <cstdint>

#include "qev/IBlob2D.h"
#include "qev/IImage.h"

namespace Qev::opencv {

// Sets every byte of the width x height rectangle at the image's top left
// pixel (an 8-bit, one-channel image) to 0, clipped to the image.
void ClearTopLeft(IImage& image, std::int32_t width, std::int32_t height);
// The pixels of the source under the blob's silhouette copied into the
// target at the same places (both 8-bit, one channel, of one layout); the
// others are left as they were.
void CopyThroughBlob(IImage& source, IImage& target, IBlob2D& blob);
// The blob's mask bytes themselves copied into the target at the blob's
// rectangle.
void CopyBlobMask(IBlob2D& blob, IImage& target);

}  // namespace Qev::opencv
