#include "catalogs/imaging/imaging_routines.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/objects/exception_impl.h"
#include "sdk/color_models.h"

namespace Qev {

namespace {

constexpr const char* kAxisNames[kAxisCount] = {"Horizontal axis", "Vertical axis", "Both axis"};
constexpr const char* kGeometryTypeNames[kGeometryTypeCount] = {"Floating-point geometry", "Integer geometry"};

// A combo parameter of kernel int over the names given, from 0 inclusive to
// the count exclusive.
template <int N>
pin_info ComboParameter(const std::string& id, const char* name, const char* description,
                        std::string (*itemName)(std::int32_t))
{
    pin_info info(id);
    info.name(name).description(description);
    combo_layout& combo = info.combo(N, true, true);
    for (int item = 0; item < N; ++item)
        combo.item(item, itemName(item));
    return info;
}

// The product truncated toward zero; beyond the range of a 32-bit integer it
// stops at the range's end (a fraction far outside [0, 1] has no pixel), and
// a fraction that is not a number gives 0.
std::int32_t Truncated(double fraction, std::int32_t size)
{
    const double product = std::trunc(fraction * size);
    if (std::isnan(product))
        return 0;
    return static_cast<std::int32_t>(std::clamp(product, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                                static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

std::string GetAxisName(std::int32_t axis)
{
    if (axis < 0 || axis >= kAxisCount)
        throw CLogicExceptionImpl("Invalid value (%d) for the EAxis enumerator", static_cast<int>(axis));
    return kAxisNames[axis];
}

pin_info MakeAxisParameterInfo(const std::string& id)
{
    return ComboParameter<kAxisCount>(id, "Axis",
                                      "Type of axis. Determines which axis is used in the operation. May be the "
                                      "horizontal axis, the vertical axis, or both",
                                      &GetAxisName);
}

std::string GetGeometryTypeName(std::int32_t geometry)
{
    if (geometry < 0 || geometry >= kGeometryTypeCount)
        throw CLogicExceptionImpl("Unknown geometry %d", static_cast<int>(geometry));
    return kGeometryTypeNames[geometry];
}

pin_info MakeGeometryTypeParameterInfo(const std::string& id)
{
    pin_info info =
        ComboParameter<kGeometryTypeCount>(id, "Geometry type", "Geometry type", &GetGeometryTypeName);
    info.run_time(false);
    return info;
}

std::int32_t GetPixelModelBitCount(std::int32_t pixelModel)
{
    switch (pixelModel) {
    case 0:
        return 8;
    case 1:
    case 2:
        return 16;
    case 3:
        return 32;
    default:
        throw CLogicExceptionImpl("Unknown pixel model %d", static_cast<int>(pixelModel));
    }
}

std::int32_t GetBytesPerPixel(std::int32_t colorModel, std::int32_t pixelModel)
{
    const std::int32_t bytes = GetPixelModelBitCount(pixelModel) / 8;
    return bytes * GetColorModelChannels(colorModel);
}

PixelRect DenormalizeRect(const NormalizedRect& rect, std::int32_t imageWidth, std::int32_t imageHeight)
{
    return {Truncated(rect.x, imageWidth), Truncated(rect.y, imageHeight), Truncated(rect.width, imageWidth),
            Truncated(rect.height, imageHeight)};
}

}  // namespace Qev
