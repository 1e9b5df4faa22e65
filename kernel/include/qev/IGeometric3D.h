#pragma once
// The geometric 3D datatypes of catalog "base": points, sizes, lines,
// rectangles (boxes), triangles and ellipsoids, int and double, each with
// three orientation angles (radians about X, Y and Z; the rotation matrix is
// Rz Ry Rx), and the faces they share: conversion to 2D by plane (0 YZ, 1 XZ,
// 2 XY), rotation, scaling, translation, rescaling into ranges, axis
// remapping and a short string form. Every face begins with Destroy, which is
// the object's. Operations keep this order: modules call them by position.
#include <cstdint>

#include "common/base/export.h"
#include "qev/IDatatype.h"

namespace Qev {

// Datatype interface ids of these faces, in catalog "base" (spelled as patches
// and peers spell them).
namespace geometric_3d_interface_ids {
constexpr const char* kGeometric3DInt = "base_geometric_3d_int";
constexpr const char* kGeometric3DDouble = "base_geometric_3d_double";
constexpr const char* kConversion2D = "3d_conversion_2d";
constexpr const char* kRotate = "3d_rotate";
constexpr const char* kRemapAxis = "3d_reamp_axis";
constexpr const char* kScale = "3d_scle";
constexpr const char* kTranslateInt = "3d_translate_int";
constexpr const char* kTranslateDouble = "3d_translate_double";
constexpr const char* kRescaleInRangeInt = "3d_rescale_in_range_int";
constexpr const char* kRescaleInRangeDouble = "3d_rescale_in_range_double";
constexpr const char* kStringConversion = "string_conversion";
}  // namespace geometric_3d_interface_ids

class QEV_EXPORT I3DConversion2D {
public:
    virtual void Destroy() = 0;
    // A new 2D datatype projected onto the plane (0 YZ, 1 XZ, 2 XY; another
    // plane gives it as made); the caller owns it.
    virtual IDatatype* ConvertTo2D(std::int32_t plane) = 0;

protected:
    ~I3DConversion2D() = default;
};

class QEV_EXPORT I3DRotate {
public:
    virtual void Destroy() = 0;
    // Turns the value about the origin and adds the angle to the stored one.
    virtual void RotateX(double angle) = 0;
    virtual void RotateY(double angle) = 0;
    virtual void RotateZ(double angle) = 0;
    // Set the stored angle only.
    virtual void SetAngleX(double angle) = 0;
    virtual void SetAngleY(double angle) = 0;
    virtual void SetAngleZ(double angle) = 0;
    // Angle X, Y, Z into the caller's three doubles.
    virtual void GetAngles(double* angles) = 0;

protected:
    ~I3DRotate() = default;
};

class QEV_EXPORT I3DScale {
public:
    virtual void Destroy() = 0;
    virtual void Scale(double sx, double sy, double sz) = 0;

protected:
    ~I3DScale() = default;
};

template <class T>
class I3DTranslate_T {
public:
    virtual void Destroy() = 0;
    virtual void Translate(T dx, T dy, T dz) = 0;

protected:
    ~I3DTranslate_T() = default;
};

// Maps each axis linearly from (from start, from end) onto (to start, to end),
// clamped outside the source range; the values come X, then Y, then Z.
template <class R>
class I3DRescaleInRange {
public:
    virtual void Destroy() = 0;
    virtual void RescaleInRange(R xFrom0, R xFrom1, R xTo0, R xTo1, R yFrom0, R yFrom1, R yTo0, R yTo1, R zFrom0,
                                R zFrom1, R zTo0, R zTo1) = 0;

protected:
    ~I3DRescaleInRange() = default;
};

class QEV_EXPORT I3DRemapAxis {
public:
    virtual void Destroy() = 0;
    // Positions become M p; extents and angles sum with |M|. Row-major.
    virtual void RemapAxis(const std::int32_t matrix[9]) = 0;

protected:
    ~I3DRemapAxis() = default;
};

// The double 3D points of a 3D labelled set read and written in one call
// each, item k being the set's k-th in label order (as ILabelledItemArrays
// gives them): its x, y and z at xyz[3k], xyz[3k + 1] and xyz[3k + 2], its
// angles about X, Y and Z at the same places of `angles`.
class QEV_EXPORT I3DPointArrayDouble {
public:
    virtual void Destroy() = 0;
    // Reads the first `count` items (at most the set's); an item that is no
    // double 3D point leaves its places as they were, and a null `angles`
    // reads no angles. Returns the number of items in the set.
    virtual std::int32_t GetPoints(double* xyz, double* angles, std::int32_t count) const = 0;
    // Writes the first `count` items the same way; items that are no double
    // 3D point keep their values. Returns the number of items in the set.
    virtual std::int32_t SetPoints(const double* xyz, const double* angles, std::int32_t count) = 0;

protected:
    ~I3DPointArrayDouble() = default;
};

// Size of the caller's buffer of ConvertToString, terminator included.
constexpr int kStringConversionBufferSize = 1024;

class QEV_EXPORT IStringConversion {
public:
    virtual void Destroy() = 0;
    // At most kStringConversionBufferSize bytes, terminator included.
    virtual void ConvertToString(bool withKeyword, char* buffer) = 0;

protected:
    ~IStringConversion() = default;
};

template <class T>
class IGeometric3D_T : public I3DConversion2D,
                       public I3DRotate,
                       public I3DScale,
                       public I3DTranslate_T<T>,
                       public I3DRescaleInRange<std::int32_t>,
                       public I3DRescaleInRange<double>,
                       public I3DRemapAxis,
                       public IStringConversion {
public:
    void Destroy() override = 0;
    virtual void GetCentre(T* centre) = 0;
    // R = Rz(angle Z) Ry(angle Y) Rx(angle X), row by row.
    virtual void GetRotationMatrix(double* matrix) = 0;

protected:
    ~IGeometric3D_T() = default;
};

// ---- The main interfaces of the shapes --------------------------------------------------

template <class T>
class IGeometricPoint3D_T : public IDatatype {
public:
    virtual void GetPoint(T* xyz) const = 0;
    virtual T GetX() const = 0;
    virtual T GetY() const = 0;
    virtual T GetZ() const = 0;
    virtual void SetPoint(T x, T y, T z) = 0;
    virtual std::int32_t GetComponentCount() const = 0;
    // 0 x, 1 y, 2 z; another index raises a logic exception.
    virtual T GetComponent(std::int32_t index) const = 0;
    virtual void SetComponent(std::int32_t index, T value) = 0;

protected:
    ~IGeometricPoint3D_T() = default;
};

// Extents along X, Y and Z.
template <class T>
class IGeometricSize3D_T : public IDatatype {
public:
    virtual void GetSize(T* xyz) const = 0;
    virtual T GetX() const = 0;
    virtual T GetY() const = 0;
    virtual T GetZ() const = 0;
    virtual void SetSize(T x, T y, T z) = 0;

protected:
    ~IGeometricSize3D_T() = default;
};

template <class T>
class IGeometricLine3D_T : public IDatatype {
public:
    // x1, y1, z1, x2, y2, z2.
    virtual void GetLine(T* ends) const = 0;
    virtual T GetX1() const = 0;
    virtual T GetY1() const = 0;
    virtual T GetZ1() const = 0;
    virtual T GetX2() const = 0;
    virtual T GetY2() const = 0;
    virtual T GetZ2() const = 0;
    virtual void SetLine(T x1, T y1, T z1, T x2, T y2, T z2) = 0;

protected:
    ~IGeometricLine3D_T() = default;
};

// A box: a reference point and extents along X, Y and Z.
template <class T>
class IGeometricRectangle3D_T : public IDatatype {
public:
    // x, y, z, width, height, depth.
    virtual void GetRectangle(T* values) const = 0;
    virtual T GetX() const = 0;
    virtual T GetY() const = 0;
    virtual T GetZ() const = 0;
    virtual T GetWidth() const = 0;
    virtual T GetHeight() const = 0;
    virtual T GetDepth() const = 0;
    virtual void SetRectangle(T x, T y, T z, T width, T height, T depth) = 0;
    // The eight corners about the reference point as centre, rotated, three
    // doubles each.
    virtual void GetVertices(double* corners) const = 0;

protected:
    ~IGeometricRectangle3D_T() = default;
};

template <class T>
class IGeometricTriangle3D_T : public IDatatype {
public:
    // x1, y1, z1, x2, y2, z2, x3, y3, z3.
    virtual void GetTriangle(T* vertices) const = 0;
    virtual T GetX1() const = 0;
    virtual T GetY1() const = 0;
    virtual T GetZ1() const = 0;
    virtual T GetX2() const = 0;
    virtual T GetY2() const = 0;
    virtual T GetZ2() const = 0;
    virtual T GetX3() const = 0;
    virtual T GetY3() const = 0;
    virtual T GetZ3() const = 0;
    virtual void SetTriangle(T x1, T y1, T z1, T x2, T y2, T z2, T x3, T y3, T z3) = 0;

protected:
    ~IGeometricTriangle3D_T() = default;
};

// An ellipsoid: centre and one radius per axis.
template <class T>
class IGeometricEllipse3D_T : public IDatatype {
public:
    // x, y, z, radius X, radius Y, radius Z.
    virtual void GetEllipse(T* values) const = 0;
    virtual T GetX() const = 0;
    virtual T GetY() const = 0;
    virtual T GetZ() const = 0;
    virtual T GetRadiusX() const = 0;
    virtual T GetRadiusY() const = 0;
    virtual T GetRadiusZ() const = 0;
    virtual void SetEllipse(T x, T y, T z, T radiusX, T radiusY, T radiusZ) = 0;

protected:
    ~IGeometricEllipse3D_T() = default;
};

#define QEV_GEOMETRIC_3D_INTERFACES(Shape)                                              \
    class QEV_EXPORT IGeometric##Shape##3DInt : public IGeometric##Shape##3D_T<std::int32_t> { \
    protected:                                                                          \
        ~IGeometric##Shape##3DInt() = default;                                          \
    };                                                                                  \
    class QEV_EXPORT IGeometric##Shape##3DDouble : public IGeometric##Shape##3D_T<double> { \
    protected:                                                                          \
        ~IGeometric##Shape##3DDouble() = default;                                       \
    };
QEV_GEOMETRIC_3D_INTERFACES(Point)
QEV_GEOMETRIC_3D_INTERFACES(Size)
QEV_GEOMETRIC_3D_INTERFACES(Line)
QEV_GEOMETRIC_3D_INTERFACES(Rectangle)
QEV_GEOMETRIC_3D_INTERFACES(Triangle)
QEV_GEOMETRIC_3D_INTERFACES(Ellipse)
#undef QEV_GEOMETRIC_3D_INTERFACES

}  // namespace Qev
