#pragma once
// The simple 3D shapes of catalog "base" over the lab library's 3D objects:
// points ("base", "point_3d_int"/"_double"), vectors ("vector_3d_*"), lines
// ("line_3d_*"), rectangles ("rectangle_3d_*", a corner and a width and height)
// and ellipses ("ellipse_3d_*"). Each also offers ITransformations3D and the
// kernel's arithmetic faces. The order of the operations is fixed, since
// modules call them by position.
#include <cstdint>

#include "common/base/export.h"
#include "qev/IDatatype.h"

namespace Qev {

// Datatype interface id of ITransformations3D in catalog "base" (spelled as
// patches and modules spell it).
namespace shapes_3d_interface_ids {
constexpr const char* kTransformations3D = "trasformation_3D";
}  // namespace shapes_3d_interface_ids

// The pending transformation of a 3D shape: sixteen entries, four rows of four
// stored row by row, the identity at first. ApplyTransformation maps the
// vertices through it.
class QEV_EXPORT ITransformations3D {
public:
    virtual void Destroy() = 0;
    virtual void RotateX(double angle) = 0;
    virtual void RotateY(double angle) = 0;
    virtual void RotateZ(double angle) = 0;
    virtual void Translate(double dx, double dy, double dz) = 0;
    virtual void Scale(double sx, double sy, double sz) = 0;
    virtual void ApplyTransformation() = 0;
    virtual void GetTransformationMatrix(double* entries) const = 0;
    virtual void SetTransformationMatrix(const double* entries) = 0;

protected:
    ~ITransformations3D() = default;
};

template <class T>
class IPoint3D_T : public IDatatype {
public:
    virtual T GetX() const = 0;
    virtual T GetY() const = 0;
    virtual T GetZ() const = 0;
    virtual void SetX(T x) = 0;
    virtual void SetY(T y) = 0;
    virtual void SetZ(T z) = 0;
    virtual void SetValue(T x, T y, T z) = 0;

    // x, y, z into the caller's three.
    void GetValue(T* xyz) const
    {
        xyz[0] = GetX();
        xyz[1] = GetY();
        xyz[2] = GetZ();
    }

protected:
    ~IPoint3D_T() = default;
};

template <class T>
class IVector3D_T : public IDatatype {
public:
    virtual T GetX() const = 0;
    virtual T GetY() const = 0;
    virtual T GetZ() const = 0;
    virtual void Set(T x, T y, T z) = 0;
    // 0 x, 1 y, 2 z; another index raises a logic exception.
    virtual T GetComponent(std::int32_t index) const = 0;
    virtual void SetComponent(std::int32_t index, T value) = 0;
    // sqrt(x^2 + y^2 + z^2).
    virtual double GetLength() const = 0;

protected:
    ~IVector3D_T() = default;
};

template <class T>
class ILine3D_T : public IDatatype {
public:
    // x1, y1, z1, x2, y2, z2.
    virtual void GetLine(T* ends) const = 0;
    virtual void SetLine(T x1, T y1, T z1, T x2, T y2, T z2) = 0;

protected:
    ~ILine3D_T() = default;
};

// A corner and a width and height in the plane of constant z.
template <class T>
class IRectangle3D_T : public IDatatype {
public:
    // x, y, z, width, height.
    virtual void GetRectangle(T* values) const = 0;
    virtual void SetRectangle(T x, T y, T z, T width, T height) = 0;

protected:
    ~IRectangle3D_T() = default;
};

// Centre, the end of the first axis and the end of the second axis.
template <class T>
class IEllipse3D_T : public IDatatype {
public:
    // Point 0 the centre, 1 the first axis's end, 2 the second's: x, y, z.
    virtual void GetEllipsePoint(std::int32_t index, T* xyz) const = 0;
    virtual void SetEllipsePoint(std::int32_t index, T x, T y, T z) = 0;

protected:
    ~IEllipse3D_T() = default;
};

#define QEV_SHAPES_3D_INTERFACES(Shape)                                               \
    class QEV_EXPORT I##Shape##3DInt : public I##Shape##3D_T<std::int32_t> {          \
    protected:                                                                        \
        ~I##Shape##3DInt() = default;                                                 \
    };                                                                                \
    class QEV_EXPORT I##Shape##3DDouble : public I##Shape##3D_T<double> {             \
    protected:                                                                        \
        ~I##Shape##3DDouble() = default;                                              \
    };
QEV_SHAPES_3D_INTERFACES(Point)
QEV_SHAPES_3D_INTERFACES(Vector)
QEV_SHAPES_3D_INTERFACES(Line)
QEV_SHAPES_3D_INTERFACES(Rectangle)
QEV_SHAPES_3D_INTERFACES(Ellipse)
#undef QEV_SHAPES_3D_INTERFACES

}  // namespace Qev
