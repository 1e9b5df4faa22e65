#pragma once
// The faces of the 2D shapes of catalog "base" (geometric and graphic shapes,
// blobs): transformations, centre/box/area, stroke and fill properties and
// drawing into a pixel buffer. Each is a secondary base of the datatype object;
// its Destroy is the object's. Operations keep this order: modules call them by
// position.
#include <cstdint>

#include "common/base/export.h"

namespace Qev {

// Datatype interface ids of these faces, in catalog "base" (the spelling of the
// transformation id is the one patches and modules use).
namespace geometric_interface_ids {
constexpr const char* kTransformations2D = "trasformation_2d";
constexpr const char* kShape2DInt = "shape_2d_int";
constexpr const char* kShape2DDouble = "shape_2d_double";
constexpr const char* kDrawing = "drawing";
}  // namespace geometric_interface_ids

// The pending transformation of a shape: (x, y) maps to
// (m11 x + m21 y + dx, m12 x + m22 y + dy). Transformations compose after the
// matrix; ApplyTransformation moves the vertices and resets the matrix;
// ResetTransformation makes it the identity without moving anything. Angles
// are radians.
class QEV_EXPORT ITransformations2D {
public:
    virtual void Destroy() = 0;
    virtual void Rotate(double angle) = 0;
    virtual void Translate(double dx, double dy) = 0;
    virtual void Scale(double sx, double sy) = 0;
    virtual void ApplyTransformation() = 0;
    virtual void ResetTransformation() = 0;
    // m11, m12, m21, m22, dx, dy.
    virtual void SetTransformationMatrix(const double matrix[6]) = 0;
    // The same six into the caller's array, which is returned.
    virtual double* GetTransformationMatrix(double matrix[6]) const = 0;

protected:
    ~ITransformations2D() = default;
};

template <class T>
class IShape2D_T {
public:
    virtual void Destroy() = 0;
    // The centre of the shape (the centroid for a blob).
    virtual void GetCenter(T* x, T* y) = 0;
    virtual void GetBoundingBox(T* x, T* y, T* width, T* height) = 0;
    virtual void GetArea(T* area) = 0;

protected:
    ~IShape2D_T() = default;
};
using IShape2DInt = IShape2D_T<std::int32_t>;
using IShape2DDouble = IShape2D_T<double>;

// Contour colour (components 0 to 1), its alpha and the contour width.
class QEV_EXPORT IStrokeProperties {
public:
    virtual void Destroy() = 0;
    virtual double GetRed() const = 0;
    virtual double GetGreen() const = 0;
    virtual double GetBlue() const = 0;
    virtual double GetAlpha() const = 0;
    virtual void SetRed(double value) = 0;
    virtual void SetGreen(double value) = 0;
    virtual void SetBlue(double value) = 0;
    virtual void SetAlpha(double value) = 0;
    virtual double GetThickness() const = 0;
    virtual void SetThickness(double value) = 0;

    // The contour width under the name some callers use.
    double GetWidth() const { return GetThickness(); }
    void SetWidth(double value) { SetThickness(value); }

protected:
    ~IStrokeProperties() = default;
};

// Whether the shape is filled, and its fill colour (components 0 to 1) and alpha.
class QEV_EXPORT IGraphicShape2D {
public:
    virtual void Destroy() = 0;
    virtual bool IsFilled() const = 0;
    virtual void SetFilled(bool filled) = 0;
    virtual double GetFillRed() const = 0;
    virtual double GetFillGreen() const = 0;
    virtual double GetFillBlue() const = 0;
    virtual double GetFillAlpha() const = 0;
    virtual void SetFillRed(double value) = 0;
    virtual void SetFillGreen(double value) = 0;
    virtual void SetFillBlue(double value) = 0;
    virtual void SetFillAlpha(double value) = 0;

    // The fill setters under the names some callers use.
    void SetRed(double value) { SetFillRed(value); }
    void SetGreen(double value) { SetFillGreen(value); }
    void SetBlue(double value) { SetFillBlue(value); }
    void SetAlpha(double value) { SetFillAlpha(value); }

protected:
    ~IGraphicShape2D() = default;
};

// Pixel layouts of IDrawing::Draw (bytes per pixel).
enum EDrawingFormat : std::int32_t {
    DRAWING_FORMAT_BGRA = 0,  // 4
    DRAWING_FORMAT_BGR = 1,   // 3
    DRAWING_FORMAT_GREY = 2,  // 1
    DRAWING_FORMAT_RGB = 3,   // 3
    DRAWING_FORMAT_RGBA = 4,  // 4
};

class QEV_EXPORT IDrawing {
public:
    virtual void Destroy() = 0;
    // Draws the object into a buffer of width x height pixels, `step` bytes a
    // row, in one of the layouts above; `quality` 0 is the library's own
    // rasteriser, 1 and 2 the smoothed and the fast canvas.
    virtual void Draw(void* buffer, std::int32_t width, std::int32_t height, std::int32_t step,
                      std::int32_t format, std::int32_t quality) = 0;

protected:
    ~IDrawing() = default;
};

}  // namespace Qev
