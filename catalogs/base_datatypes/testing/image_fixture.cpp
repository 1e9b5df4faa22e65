#include "catalogs/base_datatypes/testing/image_fixture.h"

#include <stdexcept>

#include "catalogs/base_datatypes/base_messages.h"
#include "common/media/freeimage_library.h"
#include "kernel/objects/module.h"

namespace Qev::testing {

ImageServices::ImageServices()
{
    m_services.Register<CImageImpl>("base", "image");
    m_services.RegisterInitInfo<CImageInitInfoImpl>("base", "image");
    SetModuleStringTable(&base::LookUpBaseMessage);
    media::StartFreeImage();
}

counted<CImageInitInfoImpl> ImageServices::NewInitInfo(std::int32_t colorModel, std::int32_t pixelModel,
                                                       std::int32_t width, std::int32_t height, std::int32_t step)
{
    counted<CImageInitInfoImpl> info(
        dynamic_cast<CImageInitInfoImpl*>(m_services.CreateDatatypeInitInfo("base", "image")));
    info->SetColorModel(colorModel);
    info->SetPixelModel(pixelModel);
    info->SetWidth(width);
    info->SetHeight(height);
    info->SetStepSize(step);
    return info;
}

counted<CImageImpl> ImageServices::NewImage()
{
    return counted<CImageImpl>(dynamic_cast<CImageImpl*>(m_services.CreateDatatype("base", "image")));
}

counted<CImageImpl> ImageServices::NewImage(std::int32_t colorModel, std::int32_t pixelModel, std::int32_t width,
                                            std::int32_t height, std::int32_t step)
{
    counted<CImageImpl> image = NewImage();
    image->Init(NewInitInfo(colorModel, pixelModel, width, height, step).get());
    return image;
}

std::string FailureText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const IException& e) {
        return e.GetDescription();
    } catch (const std::logic_error& e) {
        return std::string("std: ") + e.what();
    }
    return {};
}

ROI_2D_INT RoiOf(const CImageImpl& image)
{
    ROI_2D_INT roi;
    image.GetRoi(&roi);
    return roi;
}

ROI_2D_INT RequestedRoiOf(const CImageImpl& image)
{
    ROI_2D_INT roi;
    image.GetRequestedRoi(&roi);
    return roi;
}

}  // namespace Qev::testing
