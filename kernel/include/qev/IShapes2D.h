#pragma once
// The 2D geometric shapes of catalog "base" besides the point (IPoint2D.h):
// vectors, lines, rectangles, ellipses, polylines and polygons, int and
// double, and the graphic variants of lines, rectangles, ellipses, polylines
// and polygons, which add the stroke, fill and drawing faces of
// IGeometric2D.h. Every one also offers ITransformations2D and IShape2D_T of
// its coordinate type. The order of the operations is fixed, since modules
// call them by position.
#include <cstdint>

#include "qev/IDatatype.h"

namespace Qev {

// A vector from the origin to (x, y).
template <class T>
class IVector2D_T : public IDatatype {
public:
    virtual T GetX() const = 0;
    virtual T GetY() const = 0;
    // Index 0 is x, 1 is y; any other index raises a logic exception.
    virtual T GetComponent(std::int32_t index) const = 0;
    virtual void SetComponent(std::int32_t index, T value) = 0;
    virtual void SetComponents(T x, T y) = 0;
    virtual double GetNorm() const = 0;
    // atan2 of the unit components, radians.
    virtual double GetAngle() const = 0;

protected:
    ~IVector2D_T() = default;
};

// The segment from (x1, y1) to (x2, y2).
template <class T>
class ILine2D_T : public IDatatype {
public:
    virtual T GetX1() const = 0;
    virtual T GetY1() const = 0;
    virtual T GetX2() const = 0;
    virtual T GetY2() const = 0;
    virtual void SetLine(T x1, T y1, T x2, T y2) = 0;

    void SetPoints(T x1, T y1, T x2, T y2) { SetLine(x1, y1, x2, y2); }

protected:
    ~ILine2D_T() = default;
};

// An axis-aligned rectangle: the corners (x1, y1) and (x2, y2), or the
// origin with width |x2 - x1| and height |y2 - y1|.
template <class T>
class IRectangle2D_T : public IDatatype {
public:
    virtual void SetCorners(T x1, T y1, T x2, T y2) = 0;
    virtual void GetCorners(T* x1, T* y1, T* x2, T* y2) const = 0;
    virtual void SetRectangle(T x, T y, T width, T height) = 0;
    virtual void GetRectangle(T* x, T* y, T* width, T* height) const = 0;

protected:
    ~IRectangle2D_T() = default;
};

// An ellipse: centre, the radii along x and y, and its rotation.
template <class T>
class IEllipse2D_T : public IDatatype {
public:
    virtual void SetEllipse(T centreX, T centreY, T radiusX, T radiusY) = 0;
    virtual T GetCenterX() const = 0;
    virtual T GetCenterY() const = 0;
    virtual T GetRadiusX() const = 0;
    virtual T GetRadiusY() const = 0;
    virtual void SetCenterX(T x) = 0;
    virtual void SetCenterY(T y) = 0;
    virtual void SetRadiusX(T radius) = 0;
    virtual void SetRadiusY(T radius) = 0;
    // Sets the pending transformation to a turn by the angle (radians).
    virtual void SetAngle(double angle) = 0;

protected:
    ~IEllipse2D_T() = default;
};

// An open chain of vertices (a polygon closes it).
template <class T>
class IPolyline2D_T : public IDatatype {
public:
    virtual std::int32_t GetVertexCount() const = 0;
    // Vertex `index` of the list; an index outside it raises a logic exception.
    virtual void GetVertex(std::int32_t index, T* x, T* y) const = 0;
    // Appends after the last vertex, without limit.
    virtual void AddVertex(T x, T y) = 0;
    virtual void RemoveAllVertices() = 0;

protected:
    ~IPolyline2D_T() = default;
};

#define QEV_SHAPE_2D_INTERFACE(Name, Base, Type) \
    class QEV_EXPORT Name : public Base<Type> {  \
    protected:                                   \
        ~Name() = default;                       \
    };
#define QEV_SHAPE_2D_INTERFACES(Shape, Base)                         \
    QEV_SHAPE_2D_INTERFACE(I##Shape##2DInt, Base, std::int32_t)      \
    QEV_SHAPE_2D_INTERFACE(I##Shape##2DDouble, Base, double)         \
    QEV_SHAPE_2D_INTERFACE(IGraphic##Shape##2DInt, Base, std::int32_t) \
    QEV_SHAPE_2D_INTERFACE(IGraphic##Shape##2DDouble, Base, double)

QEV_SHAPE_2D_INTERFACE(IVector2DInt, IVector2D_T, std::int32_t)
QEV_SHAPE_2D_INTERFACE(IVector2DDouble, IVector2D_T, double)
QEV_SHAPE_2D_INTERFACES(Line, ILine2D_T)
QEV_SHAPE_2D_INTERFACES(Rectangle, IRectangle2D_T)
QEV_SHAPE_2D_INTERFACES(Ellipse, IEllipse2D_T)
QEV_SHAPE_2D_INTERFACES(Polyline, IPolyline2D_T)
QEV_SHAPE_2D_INTERFACES(Polygon, IPolyline2D_T)

#undef QEV_SHAPE_2D_INTERFACES
#undef QEV_SHAPE_2D_INTERFACE

}  // namespace Qev
