#include "catalogs/imaging/blobs/blob_outputs.h"

#include "catalogs/imaging/imaging_block.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/typed_access.h"

namespace Qev {

counted<IBlob2DInitInfo> NewBlobInitInfo(IKernelServices* services, const IImage* image)
{
    counted<IBlob2DInitInfo> info = CreateDatatypeInitInfoAs<IBlob2DInitInfo>(services, "base", "blob2d");
    if (!info)
        throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype init info.\n");
    info->SetImageWidth(image->GetWidth());
    info->SetImageHeight(image->GetHeight());
    return info;
}

void InitBlobList(IKernelServices* services, IList* list, IBlob2DInitInfo* blobInfo)
{
    const counted<IListInitInfo> info = CreateDatatypeInitInfoAs<IListInitInfo>(services, "kernel", "list");
    if (!info)
        throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype init info.\n");
    info->SetCatalogID("base");
    info->SetClassID("blob2d");
    info->SetInitInfo(blobInfo);
    list->Done();
    list->Init(info.get());
}

bool FindBrightBox(const std::uint8_t* pixels, std::int32_t step, std::int32_t width, std::int32_t height,
                   std::uint8_t t, BrightBox* box)
{
    auto row = [&](std::int32_t y) { return pixels + std::ptrdiff_t(y) * step; };
    std::int32_t top = -1, left = width;
    for (std::int32_t y = 0; y < height && left > 0; ++y) {
        const std::uint8_t* r = row(y);
        for (std::int32_t x = 0; x < left; ++x)
            if (r[x] > t) {
                if (top < 0)
                    top = y;
                left = x;
                break;
            }
    }
    if (top < 0)
        return false;
    std::int32_t bottom = -1, right = -1;
    for (std::int32_t y = height - 1; y >= 0 && right < width - 1; --y) {
        const std::uint8_t* r = row(y);
        for (std::int32_t x = width - 1; x > right; --x)
            if (r[x] > t) {
                if (bottom < 0)
                    bottom = y;
                right = x;
                break;
            }
    }
    *box = {left, top, right, bottom};
    return true;
}

void InitMaskImage(IKernelServices* services, IImage* source, IImage* image)
{
    const counted<IBaseImageInitInfo> info = CloneDatatypeInitInfo<IBaseImageInitInfo>(services, source->GetInitInfo());
    CheckCastResult(info.get());
    info->SetColorModel(COLOR_MODEL_BW);
    info->SetPixelModel(PIXEL_MODEL_8U);
    info->SetStepSize(0);
    info->SetHasAlpha(false);
    image->Done();
    image->Init(info.get());
}

}  // namespace Qev
