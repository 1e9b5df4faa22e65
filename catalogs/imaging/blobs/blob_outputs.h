#pragma once
// What the blob extraction blocks share: the description of their blob count
// output, the blob list they initialise for blobs of the input's size, and
// the BW 8-bit images of the input's size they write.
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

// The image (again) initialised as a BW 8-bit image of the source's size,
// with the row step it chooses and no alpha.
void InitMaskImage(IKernelServices* services, IImage* source, IImage* image);

}  // namespace Qev
