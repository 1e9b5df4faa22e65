#pragma once
// For the tests of the module's blocks: a new init info of the GPU image
// ("gpgpu", "opengl_cg_image") made by the test program's kernel.
#include <cstdint>

#include "qev/IImageInitInfo.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

inline Held<IDatatypeInitInfo> GpuImageInfo(std::int32_t width, std::int32_t height,
                                            std::int32_t colorFormat = COLOR_MODEL_BGRA)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("gpgpu", "opengl_cg_image"));
    auto& fields = dynamic_cast<IBaseImageInitInfo&>(*info.get());
    fields.SetWidth(width);
    fields.SetHeight(height);
    fields.SetColorModel(colorFormat);
    return info;
}

}  // namespace Qev::testing
