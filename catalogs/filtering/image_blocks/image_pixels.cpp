#include "catalogs/filtering/image_blocks/image_pixels.h"

#include <algorithm>
#include <type_traits>

#include "common/primitives/stats.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IPins.h"

namespace Qev::filtering {

IImageInitInfo& ImageInfoOf(IImage& image)
{
    auto* info = dynamic_cast<IImageInitInfo*>(image.GetInitInfo());
    if (!info)
        throw CCastExceptionImpl();
    return *info;
}

bool IsLinked(IOutputPinSignature* output)
{
    auto* pin = output ? dynamic_cast<IOutputPin*>(output->GetPin()) : nullptr;
    return pin && pin->IsLinked();
}

ROI_2D_INT RoiOf(const IImage& image)
{
    ROI_2D_INT roi{0, 0, image.GetWidth(), image.GetHeight()};
    if (const auto* region = dynamic_cast<const IImageRoi*>(&image))
        region->GetRoi(&roi);
    return roi;
}

prim::Size RoiSizeOf(const IImage& image)
{
    const ROI_2D_INT roi = RoiOf(image);
    return {roi.width, roi.height};
}

namespace {

template <class T>
std::int32_t CountIn(const IImage& image, double full, double lower, double upper)
{
    const prim::Size size = RoiSizeOf(image);
    if (size.width < 1 || size.height < 1)
        return 0;
    const auto bound = [=](double value) {
        if constexpr (std::is_floating_point_v<T>)
            return static_cast<T>(value);
        else
            return static_cast<T>(std::clamp(value * full, 0.0, full));
    };
    int count = 0;
    if (prim::count_in_range<T>(RoiView<T>(image), size, bound(lower), bound(upper), &count) != prim::Status::Ok)
        throw CLogicExceptionImpl("The pixels in range cannot be counted\n");
    return count;
}

}  // namespace

std::int32_t CountInNormalisedRange(const IImage& image, double lower, double upper)
{
    if (image.GetChannelCount() != 1)
        throw CLogicExceptionImpl("Only images of one channel can be counted\n");
    switch (image.GetPixelModel()) {
    case PIXEL_MODEL_8U:
        return CountIn<std::uint8_t>(image, 255.0, lower, upper);
    case PIXEL_MODEL_16U:
        return CountIn<std::uint16_t>(image, 65535.0, lower, upper);
    case PIXEL_MODEL_32F:
        return CountIn<float>(image, 1.0, lower, upper);
    default:
        throw CLogicExceptionImpl("Pixel model not supported.\n");
    }
}

}  // namespace Qev::filtering
