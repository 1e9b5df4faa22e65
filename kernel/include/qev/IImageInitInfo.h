#pragma once
// The init info of the image ("base", "image"): colour model, pixel model,
// width, height, requested row step and the clear flag, and the codes of the
// colour and pixel models with the alpha tests that need no table lookup.
// The order of the operations is fixed, since modules call them by position.
#include <cstdint>

#include "qev/IDatatype.h"

namespace Qev {

enum EColorModel : std::int32_t {
    COLOR_MODEL_BW = 0,
    COLOR_MODEL_RGB = 1,
    COLOR_MODEL_BGR = 2,
    COLOR_MODEL_YUV = 3,
    COLOR_MODEL_YUYV = 4,  // packed 4:2:2
    COLOR_MODEL_UYVY = 5,  // packed 4:2:2
    COLOR_MODEL_I420 = 6,  // planar 4:2:0
    COLOR_MODEL_YV12 = 7,  // planar 4:2:0
    COLOR_MODEL_HSV = 8,
    COLOR_MODEL_BGRA = 9,
    COLOR_MODEL_RGBA = 10,
    COLOR_MODEL_YUVA = 11,
    COLOR_MODEL_HSVA = 12,
    COLOR_MODEL_ABGR = 13,
    COLOR_MODEL_ARGB = 14,
    COLOR_MODEL_AYUV = 15,
    COLOR_MODEL_AHSV = 16,
    COLOR_MODEL_NONE = 17,
};

enum EPixelModel : std::int32_t {
    PIXEL_MODEL_8U = 0,   // 8-bit unsigned
    PIXEL_MODEL_16U = 1,  // 16-bit unsigned
    PIXEL_MODEL_16S = 2,  // 16-bit signed
    PIXEL_MODEL_32F = 3,  // 32-bit float
    PIXEL_MODEL_NONE = 4,
};

// BGRA, RGBA, YUVA and HSVA: the models whose alpha channel comes last.
constexpr bool IsColorModelAlphaLast(std::int32_t model)
{
    return model >= COLOR_MODEL_BGRA && model <= COLOR_MODEL_HSVA;
}
// The same test under the name some callers use.
constexpr bool IsColorModelWithAlpha(std::int32_t model) { return IsColorModelAlphaLast(model); }

// YUYV, UYVY, I420 and YV12.
constexpr bool IsColorModelSubsampled(std::int32_t model)
{
    return model >= COLOR_MODEL_YUYV && model <= COLOR_MODEL_YV12;
}

// RGB, BGR, YUV and HSV with an alpha channel added last; any other model as it is.
constexpr std::int32_t GetColorModelWithAlpha(std::int32_t model)
{
    switch (model) {
    case COLOR_MODEL_RGB: return COLOR_MODEL_RGBA;
    case COLOR_MODEL_BGR: return COLOR_MODEL_BGRA;
    case COLOR_MODEL_YUV: return COLOR_MODEL_YUVA;
    case COLOR_MODEL_HSV: return COLOR_MODEL_HSVA;
    default: return model;
    }
}

// The alpha-last models without their alpha; any other model with an alpha
// channel added where it can take one.
constexpr std::int32_t ToggleColorModelAlpha(std::int32_t model)
{
    switch (model) {
    case COLOR_MODEL_BGRA: return COLOR_MODEL_BGR;
    case COLOR_MODEL_RGBA: return COLOR_MODEL_RGB;
    case COLOR_MODEL_YUVA: return COLOR_MODEL_YUV;
    case COLOR_MODEL_HSVA: return COLOR_MODEL_HSV;
    default: return GetColorModelWithAlpha(model);
    }
}

// The fields that every image init info has. Setters store their argument
// unchecked: an image checks the values when it is initialised.
class QEV_EXPORT IBaseImageInitInfo : public IDatatypeInitInfo {
public:
    virtual std::int32_t GetColorModel() const = 0;
    virtual void SetColorModel(std::int32_t model) = 0;
    virtual std::int32_t GetPixelModel() const = 0;
    virtual void SetPixelModel(std::int32_t model) = 0;
    virtual std::int32_t GetWidth() const = 0;
    virtual void SetWidth(std::int32_t width) = 0;
    virtual std::int32_t GetHeight() const = 0;
    virtual void SetHeight(std::int32_t height) = 0;
    // Requested bytes per row; 0 or less lets the image choose.
    virtual std::int32_t GetStepSize() const = 0;
    virtual void SetStepSize(std::int32_t step) = 0;
    // True: the image sets every pixel to 0 when it is initialised.
    virtual bool GetClear() const = 0;
    virtual void SetClear(bool clear) = 0;
    // Two integers for the caller's own use; no comparison, copy or stored
    // form takes them.
    virtual void SetPair(std::int32_t first, std::int32_t second) = 0;
    virtual std::int32_t GetPairFirst() const = 0;
    virtual std::int32_t GetPairSecond() const = 0;

    // Whether the colour model has an alpha channel last; setting it turns
    // RGB, BGR, YUV and HSV into their alpha forms and back.
    bool GetHasAlpha() const { return IsColorModelAlphaLast(GetColorModel()); }
    void SetHasAlpha(bool hasAlpha)
    {
        const std::int32_t model = GetColorModel();
        if (hasAlpha != IsColorModelAlphaLast(model))
            SetColorModel(hasAlpha ? GetColorModelWithAlpha(model) : ToggleColorModelAlpha(model));
    }

protected:
    ~IBaseImageInitInfo() = default;
};

class QEV_EXPORT IImageInitInfo : public IBaseImageInitInfo {
protected:
    ~IImageInitInfo() = default;
};

}  // namespace Qev
