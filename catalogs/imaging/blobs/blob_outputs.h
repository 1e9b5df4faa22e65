#pragma once
// What the blob extraction blocks share: the description of their blob count
// output, the blob list they initialise for blobs of the input's size, and
// the BW 8-bit images of the input's size they write.
#include <cstdint>

#include "kernel/patch/counted.h"
#include "qev/IBlob2D.h"
#include "qev/IImage.h"
#include "qev/IKernelServices.h"
#include "qev/IList.h"

namespace Qev {

inline constexpr const char* kBlobCountDescription =
    "Number of Blobs extracted. This value is the size of List Blob and if there aren't blob in the list the size is 0";

// The blob2d init info of blobs of the image's size; the logic exception when
// the kernel makes none.
counted<IBlob2DInitInfo> NewBlobInitInfo(IKernelServices* services, const IImage* image);

// The list (again) initialised for elements ("base", "blob2d") with the blob
// init info.
void InitBlobList(IKernelServices* services, IList* list, IBlob2DInitInfo* blobInfo);

// The inclusive box (left, top, right, bottom) of the pixels of an 8-bit area
// brighter than t, found by two passes that end early: rows from the top,
// each scanned only left of the leftmost column found so far, until the left
// edge is reached; then rows from the bottom, each scanned from the right only
// down to the rightmost column found so far. False when no pixel is brighter.
struct BrightBox {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
bool FindBrightBox(const std::uint8_t* pixels, std::int32_t step, std::int32_t width, std::int32_t height,
                   std::uint8_t t, BrightBox* box);

// The image (again) initialised as a BW 8-bit image of the source's size,
// with the row step it chooses and no alpha.
void InitMaskImage(IKernelServices* services, IImage* source, IImage* image);

}  // namespace Qev
