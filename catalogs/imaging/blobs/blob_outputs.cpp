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
