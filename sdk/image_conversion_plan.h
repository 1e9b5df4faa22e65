#pragma once
// The order in which an image's Convert turns a source into its own format,
// shared by every image kind so that each gives the same pixels: a wider
// pixel model first, then a resize when the source has no more samples than
// the target, the alpha layout, the colour model, then what remains (the
// resize of a larger source, a narrower pixel model).
#include <cstdint>
#include <vector>

#include "qev/BaseValueTypes.h"
#include "qev/IImageInitInfo.h"

namespace Qev::image_conversion {

enum class ConversionStep { pixel, size, alpha, colour };

struct ConversionEnds {
    std::int32_t colorModel = 0;
    std::int32_t pixelModel = 0;
    std::int32_t bitsPerChannel = 0;
    SIZE_2D_INT roiPixels;         // the ROI in image pixels
    std::int64_t roiElements = 0;  // samples of the ROI
};

inline std::vector<ConversionStep> PlanConversion(const ConversionEnds& source, const ConversionEnds& owner)
{
    bool size = source.roiPixels.width != owner.roiPixels.width || source.roiPixels.height != owner.roiPixels.height;
    bool alpha = IsColorModelAlphaLast(source.colorModel) != IsColorModelAlphaLast(owner.colorModel);
    bool pixel = source.pixelModel != owner.pixelModel;
    bool colour = alpha ? ToggleColorModelAlpha(source.colorModel) != owner.colorModel
                        : source.colorModel != owner.colorModel;
    const bool widen = source.bitsPerChannel < owner.bitsPerChannel;
    const bool noGrowth = source.roiElements <= owner.roiElements;
    std::vector<ConversionStep> steps;
    while (size || alpha || pixel || colour) {
        ConversionStep step;
        if (pixel && widen)
            step = ConversionStep::pixel;
        else if (size && noGrowth)
            step = ConversionStep::size;
        else if (alpha)
            step = ConversionStep::alpha;
        else if (colour)
            step = ConversionStep::colour;
        else if (size)
            step = ConversionStep::size;
        else
            step = ConversionStep::pixel;
        (step == ConversionStep::pixel  ? pixel
         : step == ConversionStep::size ? size
         : step == ConversionStep::alpha ? alpha
                                         : colour) = false;
        steps.push_back(step);
    }
    return steps;
}

// Whether a colour step of Convert from one model into the other carries the
// source's alpha: between two models with alpha, the step first copies the
// source's samples as they are, then converts the colours over them (a
// conversion of the colour model alone leaves the image's own alpha, which a
// new intermediate or image has at 0: BGR or BGRA into RGBA came out fully
// transparent).
inline bool ColourStepCarriesAlpha(std::int32_t from, std::int32_t into)
{
    return IsColorModelAlphaLast(from) && IsColorModelAlphaLast(into);
}

// The region an image works on for a rectangle asked of an image of that
// size, the same for every image kind: the origin is brought within the
// image (x into 0 .. width - 1, y likewise) and the size kept, cut only where
// it passes the far edge (at least one pixel is left); a size of 0 stays 0
// and a negative one as it is (an empty region). A rectangle partly before
// the image's origin keeps its size from the edge; one wholly past the image
// works on its last row or column.
inline ROI_2D_INT ClampedRegion(const ROI_2D_INT& roi, std::int32_t width, std::int32_t height)
{
    const auto clamp = [](std::int32_t v, std::int32_t low, std::int32_t high) {
        return v < low ? low : v > high ? high : v;
    };
    const auto cut = [](std::int32_t size, std::int32_t left) {
        return size == 0 ? 0 : size < (left > 1 ? left : 1) ? size : (left > 1 ? left : 1);
    };
    ROI_2D_INT clamped;
    clamped.x = clamp(roi.x, 0, width - 1);
    clamped.y = clamp(roi.y, 0, height - 1);
    clamped.width = cut(roi.width, width - clamped.x);
    clamped.height = cut(roi.height, height - clamped.y);
    return clamped;
}

// A region with the pixels a resize reads around it added (two a side:
// cubic interpolation's reach), within an image of that size: a step before
// a resize converts these too, so that the resize sees in every colour and
// pixel model what the source holds there.
inline ROI_2D_INT GrownRegion(const ROI_2D_INT& roi, std::int32_t width, std::int32_t height)
{
    constexpr std::int64_t kReach = 2;
    const auto clamp = [](std::int64_t v, std::int64_t low, std::int64_t high) {
        return v < low ? low : v > high ? high : v;
    };
    const std::int64_t x = clamp(std::int64_t{roi.x} - kReach, 0, width);
    const std::int64_t y = clamp(std::int64_t{roi.y} - kReach, 0, height);
    const std::int64_t right = clamp(std::int64_t{roi.x} + roi.width + kReach, x, width);
    const std::int64_t bottom = clamp(std::int64_t{roi.y} + roi.height + kReach, y, height);
    return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(right - x),
            static_cast<std::int32_t>(bottom - y)};
}

}  // namespace Qev::image_conversion
