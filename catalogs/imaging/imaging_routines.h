#pragma once
// What the blocks of the imaging module share: the axis selector with its
// parameter, the geometry-type parameter, the pin descriptions of integer
// regions and sizes, and the pixel-layout computations. None keeps state
// between calls. The exception of a failed call into the primitives library is
// the SDK's (sdk/ipp_exception.h); the fonts are font_list.h's.
#include <cstdint>
#include <string>

#include "kernel/objects/pin_info.h"
#include "qev/BaseValueTypes.h"
#include "sdk/ipp_exception.h"
#include "sdk/shared_parameters.h"

namespace Qev {

// ---- Axis ------------------------------------------------------------------------

// The axes are the image datatype's (EAxis), under the module's names.
inline constexpr EAxis eaHorizontal = AXIS_HORIZONTAL;
inline constexpr EAxis eaVertical = AXIS_VERTICAL;
inline constexpr EAxis eaBoth = AXIS_BOTH;
inline constexpr int kAxisCount = 3;

// "Horizontal axis", "Vertical axis", "Both axis"; any other value throws a
// logic exception "Invalid value (<value>) for the EAxis enumerator".
std::string GetAxisName(std::int32_t axis);

// An int parameter "Axis" shown as a combo of the three axis names, from 0
// inclusive to 3 exclusive.
pin_info MakeAxisParameterInfo(const std::string& id);

// ---- Geometry type ---------------------------------------------------------------

// The id of the geometry-type parameter of the measurement blocks.
inline constexpr const char* kGeometryTypeParameterID = "geometry-type";

enum EGeometryType : std::int32_t {
    egtFloatingPoint = 0,
    egtInteger = 1,
};
inline constexpr int kGeometryTypeCount = 2;

// "Floating-point geometry", "Integer geometry"; any other value throws a
// logic exception "Unknown geometry <value>".
std::string GetGeometryTypeName(std::int32_t geometry);

// An int parameter "Geometry type", not run-time, shown as a combo of the two
// geometry names, from 0 inclusive to 2 exclusive.
pin_info MakeGeometryTypeParameterInfo(const std::string& id = kGeometryTypeParameterID);

// ---- Regions and sizes -------------------------------------------------------------

// MakeRoi2DIntPinInfo (sdk/shared_parameters.h) gives a ("base", "roi2d_int")
// pin; a ("base", "size2d_int") one, not run-time, under both of its names:
inline pin_info MakeSize2DIntPinInfo(const std::string& id, const std::string& name, const std::string& description)
{
    return MakeSize2DIntParameterInfo(id, name, description);
}

// ---- Pixels --------------------------------------------------------------------------

// 8 for pixel model 0; 16 for 1 and 2; 32 for 3; any other code throws a logic
// exception "Unknown pixel model <code>".
std::int32_t GetPixelModelBitCount(std::int32_t pixelModel);

// The bytes of one pixel: the pixel model's bits / 8 times the colour model's
// channels (GetColorModelChannels, whose logic exception an unknown colour
// model raises).
std::int32_t GetBytesPerPixel(std::int32_t colorModel, std::int32_t pixelModel);

// The byte distances between neighbouring pixels of a row and between rows.
struct PixelLayout {
    std::int32_t pixelStep;
    std::int32_t rowStep;
};

// The address of the pixel at (row, column) from the first pixel's.
inline std::uint8_t* GetPixelAddress(std::uint8_t* base, const PixelLayout& layout, std::int32_t row,
                                     std::int32_t column)
{
    return base + static_cast<std::ptrdiff_t>(row) * layout.rowStep +
           static_cast<std::ptrdiff_t>(column) * layout.pixelStep;
}
inline const std::uint8_t* GetPixelAddress(const std::uint8_t* base, const PixelLayout& layout, std::int32_t row,
                                           std::int32_t column)
{
    return GetPixelAddress(const_cast<std::uint8_t*>(base), layout, row, column);
}

// A rectangle, in pixels (x, y, width, height) or as fractions of the image's
// width (x, width) and height (y, height).
struct PixelRect {
    std::int32_t x, y, width, height;
    bool operator==(const PixelRect&) const = default;
};
struct NormalizedRect {
    double x, y, width, height;
};

// The address of the rectangle's top-left pixel in a buffer of that row step.
inline std::uint8_t* GetPixelAddress(std::uint8_t* buffer, const PixelRect& rect, std::int32_t rowStep,
                                     std::int32_t bytesPerPixel)
{
    return GetPixelAddress(buffer, PixelLayout{bytesPerPixel, rowStep}, rect.y, rect.x);
}

// The pixel rectangle of a normalised one in an image of that size, each
// product truncated toward zero: (0.5, 0.25, 0.5, 0.5) of 641 x 480 is
// (320, 120, 320, 240).
PixelRect DenormalizeRect(const NormalizedRect& rect, std::int32_t imageWidth, std::int32_t imageHeight);
inline PixelRect DenormalizeRoi(const NormalizedRect& rect, std::int32_t imageWidth, std::int32_t imageHeight)
{
    return DenormalizeRect(rect, imageWidth, imageHeight);
}

}  // namespace Qev
