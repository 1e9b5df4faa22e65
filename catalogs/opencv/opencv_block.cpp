#include "catalogs/opencv/opencv_block.h"

#include <string>

#include "kernel/objects/exception_impl.h"
#include "sdk/shared_parameters.h"

namespace Qev::opencv {

COpenCVBlock::COpenCVBlock(const OBJECT_CREATIONCTX* context, const char* activatingInput) : CCatalogBlock(context)
{
    ActivateOn({activatingInput});
}

IImageInitInfo& COpenCVBlock::ImageInitInfoOf(IDatatype* image)
{
    auto* info = image ? dynamic_cast<IImageInitInfo*>(image->GetInitInfo()) : nullptr;
    if (!info)
        throw CCastExceptionImpl();
    return *info;
}

counted<IImageInitInfo> COpenCVBlock::CopyOfImageInitInfo(IDatatype* image)
{
    IImageInitInfo& from = ImageInitInfoOf(image);
    counted<IImageInitInfo> copy = NewInitInfo<IImageInitInfo>("base", "image");
    copy->CopyFrom(&from);
    return copy;
}

bool COpenCVBlock::RefuseUnfilterableFormats(const IImage& image)
{
    bool accepted = true;
    const std::int32_t colorModel = image.GetColorModel();
    if (colorModel == COLOR_MODEL_I420 || colorModel == COLOR_MODEL_YV12) {
        NotifyError("Unsupported color space : %s\r\n", ColorModelName(colorModel).c_str());
        accepted = false;
    }
    if (image.GetPixelModel() == PIXEL_MODEL_16S) {
        NotifyError("Unsupported pixel model : signed 16bit\r\n");
        accepted = false;
    }
    return accepted;
}

bool COpenCVBlock::RefuseAllButGrey(const IImage& image, const char* hook)
{
    const char* fault = nullptr;
    if (image.GetChannelCount() != 1)
        fault = "must have one color channel";
    else if (image.GetBitsPerChannel() != 8)
        fault = "must have 8 bits per channel";
    else if (image.GetColorModel() != COLOR_MODEL_BW)
        fault = "should be gray";
    if (fault)
        NotifyError("%s -- The input image %s.\n", hook, fault);
    return !fault;
}

}  // namespace Qev::opencv
