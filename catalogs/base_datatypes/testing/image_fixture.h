#pragma once
// Images made outside the module: stand-in kernel services that create the
// image and its init info of ("base", "image") directly, with the module's
// message table and FreeImage's message handler in place.
#include <cstdint>
#include <functional>
#include <string>

#include "catalogs/base_datatypes/image/image.h"
#include "catalogs/base_datatypes/image/image_init_info.h"
#include "kernel/datatypes/fake_kernel_services.h"
#include "kernel/patch/counted.h"

namespace Qev::testing {

class ImageServices {
public:
    ImageServices();
    ImageServices(const ImageServices&) = delete;
    ImageServices& operator=(const ImageServices&) = delete;

    IKernelServices* Get() { return &m_services; }

    // A new init info with the fields given (clear set).
    counted<CImageInitInfoImpl> NewInitInfo(std::int32_t colorModel, std::int32_t pixelModel, std::int32_t width,
                                            std::int32_t height, std::int32_t step = 0);
    // A new image, not initialised.
    counted<CImageImpl> NewImage();
    // A new image initialised with the fields given.
    counted<CImageImpl> NewImage(std::int32_t colorModel, std::int32_t pixelModel, std::int32_t width,
                                 std::int32_t height, std::int32_t step = 0);

private:
    FakeDatatypeServices m_services;
};

// What a call raises: the Qev exception's text, a standard logic error's
// with "std: " before it, or "" when nothing is raised.
std::string FailureText(const std::function<void()>& call);

// The ROI in use and the one last asked for.
ROI_2D_INT RoiOf(const CImageImpl& image);
ROI_2D_INT RequestedRoiOf(const CImageImpl& image);

}  // namespace Qev::testing
