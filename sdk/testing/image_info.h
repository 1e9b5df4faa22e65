#pragma once
// Images of the kernel's image datatype ("base", "image") for the tests of the
// image catalogs: a new init info of a layout, and a datatype seen as an image.
#include <cstdint>

#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

inline Held<IDatatypeInitInfo> ImageInfo(std::int32_t colorModel, std::int32_t pixelModel, std::int32_t width,
                                         std::int32_t height)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& image = dynamic_cast<IImageInitInfo&>(*info.get());
    image.SetColorModel(colorModel);
    image.SetPixelModel(pixelModel);
    image.SetWidth(width);
    image.SetHeight(height);
    return info;
}

inline IImage& Image(IDatatype* datatype) { return dynamic_cast<IImage&>(*datatype); }

}  // namespace Qev::testing
