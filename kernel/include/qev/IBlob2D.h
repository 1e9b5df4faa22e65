#pragma once
// The blob ("base", "blob2d"): a byte mask over the blob's bounding rectangle
// (255 on blob pixels, 0 elsewhere), placed at a position in an image (the
// origin) whose size the blob's init info holds. The blob also offers the
// faces of IGeometric2D.h: IShape2DInt, IShape2DDouble, IGraphicShape2D,
// IStrokeProperties and IDrawing. The order of the operations is fixed, since
// modules call them by position.
#include <cstdint>

#include "qev/IDatatype.h"

namespace Qev {

// The size of the image the blob belongs to.
class QEV_EXPORT IBlob2DInitInfo : public IDatatypeInitInfo {
public:
    virtual std::int32_t GetImageWidth() const = 0;
    virtual void SetImageWidth(std::int32_t width) = 0;
    virtual std::int32_t GetImageHeight() const = 0;
    virtual void SetImageHeight(std::int32_t height) = 0;

    // The same under the names some callers use.
    std::int32_t GetOriginWidth() const { return GetImageWidth(); }
    void SetOriginWidth(std::int32_t width) { SetImageWidth(width); }
    std::int32_t GetOriginHeight() const { return GetImageHeight(); }
    void SetOriginHeight(std::int32_t height) { SetImageHeight(height); }

protected:
    ~IBlob2DInitInfo() = default;
};

class QEV_EXPORT IBlob2D : public IDatatype {
public:
    // The origin image's size from the init info (0, 0 before Init).
    virtual void GetImageSize(std::int32_t* width, std::int32_t* height) const = 0;
    // The position of the mask's top-left pixel in the origin image.
    virtual void SetPosition(std::int32_t x, std::int32_t y) = 0;
    // Replaces the mask by a zeroed mask of that size (a negative size or one
    // past 1 GiB is refused).
    virtual void SetSize(std::int32_t width, std::int32_t height) = 0;
    // Every mask byte 0.
    virtual void Clear() = 0;
    // Copies `length` bytes into mask row `row` from column x; a run outside
    // the mask is refused with a logic exception.
    virtual void SetRow(std::int32_t x, std::int32_t row, std::int32_t length, const std::uint8_t* source) = 0;
    // The first mask byte, null without a mask; the bytes per mask row.
    virtual std::uint8_t* GetData() = 0;
    virtual std::int32_t GetStep() const = 0;
    // The mask's size.
    virtual std::int32_t GetWidth() const = 0;
    virtual std::int32_t GetHeight() const = 0;
    // x, y of the mask's top-left pixel in the origin image, mask width, height.
    virtual void GetBoundingRect(std::int32_t rect[4]) const = 0;
    // The same divided by the origin width (x, width) and height (y, height).
    virtual void GetNormalizedBoundingBox(double rect[4]) const = 0;
    // The pixel count: ResetPixelCount sets it to 0 and marks it valid,
    // AddPixelCount adds to it, CountPixels recomputes it from the mask (sum of
    // the bytes / 255); GetPixelCount counts when it is not valid.
    virtual void ResetPixelCount() = 0;
    virtual void AddPixelCount(std::int32_t count) = 0;
    virtual void CountPixels() = 0;
    virtual std::int32_t GetPixelCount() = 0;
    // Raw moment sums of the non-zero mask bytes (mask coordinates); the
    // getters below compute them when they are out of date.
    virtual void ComputeMoments() = 0;
    // Pixel count / (mask width x mask height); 0 for an empty mask.
    virtual double GetContractionIndex() = 0;
    // Centroid: ((x + m10 / m00) / W, (y + m01 / m00) / H) normalised, and in
    // origin pixels truncated toward zero; (0, 0) for an empty mask.
    virtual void GetCentroidNormalized(double* x, double* y) = 0;
    virtual void GetCentroid(std::int32_t* x, std::int32_t* y) = 0;
    // Centre of mass of the mask values in origin coordinates divided by W and
    // H; in mask pixels, truncated toward zero. (0, 0) for an empty mask.
    virtual void GetBarycenterNormalized(double* x, double* y) = 0;
    virtual void GetBarycenter(std::int32_t* x, std::int32_t* y) = 0;
    // Axes of the ellipse of equal second moments, the larger first, and its
    // orientation in radians.
    virtual void GetEllipseAxes(double* major, double* minor) = 0;
    virtual double GetOrientation() = 0;
    // Marks the cached pixel count, moments and ellipse out of date.
    virtual void MarkChanged() = 0;

    // The same under the names some callers use.
    void GetOriginSize(std::int32_t* width, std::int32_t* height) const { GetImageSize(width, height); }
    std::uint8_t* GetMask() { return GetData(); }
    std::uint8_t* GetMaskBuffer() { return GetData(); }
    std::int32_t GetMaskStep() const { return GetStep(); }
    void GetBoundingBox(std::int32_t rect[4]) const { GetBoundingRect(rect); }

protected:
    ~IBlob2D() = default;
};

}  // namespace Qev
