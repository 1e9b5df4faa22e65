#pragma once
// The 2D geometric datatypes of catalog "base" over the lab library's 2D
// objects: points, vectors, lines, rectangles, ellipses, polylines and polygons,
// int and double, and their graphic variants.
//
// CGeometric2DImpl_T gives every one, beside the lab object's forms
// (lab_object_datatype.h):
// - ITransformations2D on the object's pending matrix;
// - IShape2D_T of its coordinate type: the bounding box of the vertices held
//   (of centre and radii for an ellipse), its centre (width and height halved
//   toward zero for int), and the area: 0 for points, vectors, lines and
//   polylines, |width x height| for rectangles, pi rx ry for ellipses and the
//   enclosed area (shoelace) for polygons, truncated for int; all as the
//   vertices lie, without the pending matrix;
// - the arithmetic faces of lab_object_datatype.h.
// CGraphic2DImpl_T adds IStrokeProperties and IDrawing; CGraphicShape2DImpl_T
// also IGraphicShape2D (rectangles, ellipses, polygons). The accessor layers
// (CPoint2DImpl_T and the others) give each class its own interface.
#include <cstdint>
#include <type_traits>

#include "catalogs/base_datatypes/lab_object_datatype.h"
#include "common/graphics/truncation.h"
#include "libs/lab_geometry/geometric_ellipse_2d.h"
#include "libs/lab_geometry/geometric_line_2d.h"
#include "libs/lab_geometry/geometric_point_2d.h"
#include "libs/lab_geometry/geometric_polyline_2d.h"
#include "libs/lab_geometry/geometric_rectangle_2d.h"
#include "libs/lab_geometry/graphic_ellipse_2d.h"
#include "libs/lab_geometry/graphic_line_2d.h"
#include "libs/lab_geometry/graphic_point_2d.h"
#include "libs/lab_geometry/graphic_polygon_2d.h"
#include "libs/lab_geometry/graphic_polyline_2d.h"
#include "libs/lab_geometry/graphic_rectangle_2d.h"
#include "qev/IGeometric2D.h"
#include "qev/IOperators.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IShapes2D.h"

namespace Qev {

namespace geometry_2d {
// Centre, box and area of a lab object as IShape2D_T gives them.
template <class T>
struct Shape {
    T centreX = 0, centreY = 0, x = 0, y = 0, width = 0, height = 0, area = 0;
};
template <class T>
Shape<T> ShapeOf(const KRLibs::CKRGeometricObject2D<T>& object);
template <class T>
Shape<T> ShapeOf(const KRLibs::CKRGeometricRectangle2D<T>& rectangle);
template <class T>
Shape<T> ShapeOf(const KRLibs::CKRGeometricEllipse2D<T>& ellipse);
template <class T>
Shape<T> ShapeOf(const KRLibs::CKRGeometricPolygon2D<T>& polygon);
}  // namespace geometry_2d

template <class I, class Object, class T>
class CGeometric2DImpl_T : public CLabArithmeticDatatype_T<I, Object>,
                           public ITransformations2D,
                           public IShape2D_T<T> {
    using Base = CLabArithmeticDatatype_T<I, Object>;

public:
    using Coordinate = T;
    explicit CGeometric2DImpl_T(const OBJECT_CREATIONCTX* context) : Base(context) {}

    void Destroy() override { Base::Destroy(); }
    // ---- ITransformations2D -----------------------------------------------------
    void Rotate(double angle) override { this->m_object.Rotate(angle); }
    void Translate(double dx, double dy) override { this->m_object.Translate(dx, dy); }
    void Scale(double sx, double sy) override { this->m_object.Scale(sx, sy); }
    void ApplyTransformation() override { this->m_object.ApplyTransformation(); }
    void ResetTransformation() override { this->m_object.ResetTransformation(); }
    void SetTransformationMatrix(const double m[6]) override
    {
        this->m_object.SetTransformationMatrix({m[0], m[1], m[2], m[3], m[4], m[5]});
    }
    double* GetTransformationMatrix(double m[6]) const override
    {
        const KRLibs::TransformationMatrix2D matrix = this->m_object.GetTransformationMatrix();
        m[0] = matrix.m11, m[1] = matrix.m12, m[2] = matrix.m21, m[3] = matrix.m22, m[4] = matrix.dx, m[5] = matrix.dy;
        return m;
    }

    // ---- IShape2D_T ---------------------------------------------------------------
    void GetCenter(T* x, T* y) override
    {
        const auto shape = geometry_2d::ShapeOf(this->m_object);
        *x = shape.centreX;
        *y = shape.centreY;
    }
    void GetBoundingBox(T* x, T* y, T* width, T* height) override
    {
        const auto shape = geometry_2d::ShapeOf(this->m_object);
        *x = shape.x, *y = shape.y, *width = shape.width, *height = shape.height;
    }
    void GetArea(T* area) override { *area = geometry_2d::ShapeOf(this->m_object).area; }
};

template <class I, class Object, class T>
class CGraphic2DImpl_T : public CGeometric2DImpl_T<I, Object, T>, public IStrokeProperties, public IDrawing {
    using Base = CGeometric2DImpl_T<I, Object, T>;

public:
    explicit CGraphic2DImpl_T(const OBJECT_CREATIONCTX* context) : Base(context) {}

    void Destroy() override { Base::Destroy(); }

    // ---- IStrokeProperties --------------------------------------------------------
    double GetRed() const override { return this->m_object.Stroke().GetRed(); }
    double GetGreen() const override { return this->m_object.Stroke().GetGreen(); }
    double GetBlue() const override { return this->m_object.Stroke().GetBlue(); }
    double GetAlpha() const override { return this->m_object.Stroke().GetAlpha(); }
    void SetRed(double value) override { this->m_object.Stroke().SetRed(value); }
    void SetGreen(double value) override { this->m_object.Stroke().SetGreen(value); }
    void SetBlue(double value) override { this->m_object.Stroke().SetBlue(value); }
    void SetAlpha(double value) override { this->m_object.Stroke().SetAlpha(value); }
    double GetThickness() const override { return this->m_object.Stroke().GetWidth(); }
    void SetThickness(double value) override { this->m_object.Stroke().SetWidth(value); }

protected:
    bool HoldsTheSameBeyondTheForms(const CLabObjectDatatype_T<I, Object>& other) const override
    {
        const auto& mine = this->m_object.Stroke();
        const auto& theirs = other.LabObject().Stroke();
        return mine.GetRed() == theirs.GetRed() && mine.GetGreen() == theirs.GetGreen() &&
               mine.GetBlue() == theirs.GetBlue() && mine.GetAlpha() == theirs.GetAlpha() &&
               mine.GetWidth() == theirs.GetWidth();
    }

public:
    // ---- IDrawing: the lab object draws itself (graphic_object_2d.h) ---------------
    void Draw(void* buffer, std::int32_t width, std::int32_t height, std::int32_t step, std::int32_t format,
              std::int32_t quality) override
    {
        this->m_object.Draw(buffer, width, height, step, static_cast<unsigned>(format),
                            static_cast<unsigned>(quality));
    }
};

template <class I, class Object, class T>
class CGraphicShape2DImpl_T : public CGraphic2DImpl_T<I, Object, T>, public IGraphicShape2D {
    using Base = CGraphic2DImpl_T<I, Object, T>;

public:
    explicit CGraphicShape2DImpl_T(const OBJECT_CREATIONCTX* context) : Base(context) {}

    void Destroy() override { Base::Destroy(); }
    using Base::SetAlpha;
    using Base::SetBlue;
    using Base::SetGreen;
    using Base::SetRed;

protected:
    bool HoldsTheSameBeyondTheForms(const CLabObjectDatatype_T<I, Object>& other) const override
    {
        const auto& mine = this->m_object.Fill();
        const auto& theirs = other.LabObject().Fill();
        return Base::HoldsTheSameBeyondTheForms(other) && mine.IsFilled() == theirs.IsFilled() &&
               mine.GetRed() == theirs.GetRed() && mine.GetGreen() == theirs.GetGreen() &&
               mine.GetBlue() == theirs.GetBlue() && mine.GetAlpha() == theirs.GetAlpha();
    }

public:
    // ---- IGraphicShape2D ----------------------------------------------------------
    bool IsFilled() const override { return this->m_object.Fill().IsFilled(); }
    void SetFilled(bool filled) override { this->m_object.Fill().SetFilled(filled); }
    double GetFillRed() const override { return this->m_object.Fill().GetRed(); }
    double GetFillGreen() const override { return this->m_object.Fill().GetGreen(); }
    double GetFillBlue() const override { return this->m_object.Fill().GetBlue(); }
    double GetFillAlpha() const override { return this->m_object.Fill().GetAlpha(); }
    void SetFillRed(double value) override { this->m_object.Fill().SetRed(value); }
    void SetFillGreen(double value) override { this->m_object.Fill().SetGreen(value); }
    void SetFillBlue(double value) override { this->m_object.Fill().SetBlue(value); }
    void SetFillAlpha(double value) override { this->m_object.Fill().SetAlpha(value); }
};

// ---- The accessor layers --------------------------------------------------------------

// The coordinates by name and by index, of points and vectors.
template <class Base>
class CComponents2DImpl_T : public Base {
    using T = typename Base::Coordinate;

public:
    using Base::Base;
    T GetX() const override { return this->m_object.GetComponent(0); }
    T GetY() const override { return this->m_object.GetComponent(1); }
    T GetComponent(std::int32_t index) const override
    {
        return CallLab([&] { return this->m_object.GetComponent(static_cast<unsigned>(index)); });
    }
    void SetComponent(std::int32_t index, T value) override
    {
        CallLab([&] { this->m_object.SetComponent(static_cast<unsigned>(index), value); });
    }
};

template <class Base>
class CPoint2DImpl_T : public CComponents2DImpl_T<Base> {
    using T = typename Base::Coordinate;

public:
    using CComponents2DImpl_T<Base>::CComponents2DImpl_T;
    void SetX(T x) override { this->m_object.SetComponent(0, x); }
    void SetY(T y) override { this->m_object.SetComponent(1, y); }
    void SetPoint(T x, T y) override
    {
        this->m_object.SetComponent(0, x);
        this->m_object.SetComponent(1, y);
    }
    void SetPointFromDoubles(double x, double y) override
    {
        if constexpr (std::is_same_v<T, std::int32_t>)
            SetPoint(detail::TruncateToInt32(x), detail::TruncateToInt32(y));
        else
            SetPoint(x, y);
    }
};

template <class Base>
class CVector2DImpl_T : public CComponents2DImpl_T<Base> {
    using T = typename Base::Coordinate;

public:
    using CComponents2DImpl_T<Base>::CComponents2DImpl_T;
    void SetComponents(T x, T y) override { this->m_object.SetComponents(x, y); }
    double GetNorm() const override { return this->m_object.GetNorm(); }
    double GetAngle() const override { return this->m_object.GetAngle(); }
};

template <class Base>
class CLine2DImpl_T : public Base {
    using T = typename Base::Coordinate;

public:
    using Base::Base;
    T GetX1() const override { return Ends()[0]; }
    T GetY1() const override { return Ends()[1]; }
    T GetX2() const override { return Ends()[2]; }
    T GetY2() const override { return Ends()[3]; }
    void SetLine(T x1, T y1, T x2, T y2) override { this->m_object.SetLine(x1, y1, x2, y2); }

private:
    struct Four {
        T values[4];
        T operator[](int i) const { return values[i]; }
    };
    Four Ends() const
    {
        Four ends;
        this->m_object.GetLine(ends.values[0], ends.values[1], ends.values[2], ends.values[3]);
        return ends;
    }
};

template <class Base>
class CRectangle2DImpl_T : public Base {
    using T = typename Base::Coordinate;

public:
    using Base::Base;
    void SetCorners(T x1, T y1, T x2, T y2) override { this->m_object.SetCorners(x1, y1, x2, y2); }
    void GetCorners(T* x1, T* y1, T* x2, T* y2) const override { this->m_object.GetCorners(*x1, *y1, *x2, *y2); }
    void SetRectangle(T x, T y, T width, T height) override { this->m_object.SetRectangle(x, y, width, height); }
    void GetRectangle(T* x, T* y, T* width, T* height) const override
    {
        this->m_object.GetRectangle(*x, *y, *width, *height);
    }
};

template <class Base>
class CEllipse2DImpl_T : public Base {
    using T = typename Base::Coordinate;

public:
    using Base::Base;
    void SetEllipse(T centreX, T centreY, T radiusX, T radiusY) override
    {
        this->m_object.SetCentre(centreX, centreY);
        this->m_object.SetRX(radiusX);
        this->m_object.SetRY(radiusY);
    }
    T GetCenterX() const override { return Centre(0); }
    T GetCenterY() const override { return Centre(1); }
    T GetRadiusX() const override { return this->m_object.GetRX(); }
    T GetRadiusY() const override { return this->m_object.GetRY(); }
    void SetCenterX(T x) override { this->m_object.SetCentreX(x); }
    void SetCenterY(T y) override { this->m_object.SetCentreY(y); }
    void SetRadiusX(T radius) override { this->m_object.SetRX(radius); }
    void SetRadiusY(T radius) override { this->m_object.SetRY(radius); }
    void SetAngle(double angle) override { this->m_object.SetRotation(angle); }

private:
    T Centre(int index) const
    {
        T x = 0, y = 0;
        this->m_object.GetCentre(x, y);
        return index == 0 ? x : y;
    }
};

template <class Base>
class CPolyline2DImpl_T : public Base {
    using T = typename Base::Coordinate;

public:
    using Base::Base;
    std::int32_t GetVertexCount() const override { return this->m_object.GetListedVertexCount(); }
    void GetVertex(std::int32_t index, T* x, T* y) const override
    {
        CallLab([&] { this->m_object.GetVertex(index, *x, *y); });
    }
    void AddVertex(T x, T y) override
    {
        this->m_object.AddVertex(KRLibs::CKRGeometricPoint2D<T>(x, y));
        this->m_object.SetNumberOfVertices(this->m_object.GetListedVertexCount());
    }
    void RemoveAllVertices() override
    {
        this->m_object.RemoveAllVertices();
        this->m_object.SetNumberOfVertices(0);
    }
};

// ---- The classes ---------------------------------------------------------------------

#define QEV_GEOMETRIC_2D_CLASSES(Layer, Shape, GraphicTemplate)                                                    \
    using C##Shape##2DIntImpl =                                                                                    \
        Layer<CGeometric2DImpl_T<I##Shape##2DInt, KRLibs::CKRGeometric##Shape##2D<int>, std::int32_t>>;            \
    using C##Shape##2DDoubleImpl =                                                                                 \
        Layer<CGeometric2DImpl_T<I##Shape##2DDouble, KRLibs::CKRGeometric##Shape##2D<double>, double>>;            \
    using CGraphic##Shape##2DIntImpl =                                                                             \
        Layer<GraphicTemplate<IGraphic##Shape##2DInt, KRLibs::CKRGraphic##Shape##2D<int>, std::int32_t>>;          \
    using CGraphic##Shape##2DDoubleImpl =                                                                          \
        Layer<GraphicTemplate<IGraphic##Shape##2DDouble, KRLibs::CKRGraphic##Shape##2D<double>, double>>;

QEV_GEOMETRIC_2D_CLASSES(CPoint2DImpl_T, Point, CGraphic2DImpl_T)
QEV_GEOMETRIC_2D_CLASSES(CLine2DImpl_T, Line, CGraphic2DImpl_T)
QEV_GEOMETRIC_2D_CLASSES(CRectangle2DImpl_T, Rectangle, CGraphicShape2DImpl_T)
QEV_GEOMETRIC_2D_CLASSES(CEllipse2DImpl_T, Ellipse, CGraphicShape2DImpl_T)
QEV_GEOMETRIC_2D_CLASSES(CPolyline2DImpl_T, Polyline, CGraphic2DImpl_T)
QEV_GEOMETRIC_2D_CLASSES(CPolyline2DImpl_T, Polygon, CGraphicShape2DImpl_T)
#undef QEV_GEOMETRIC_2D_CLASSES

using CVector2DIntImpl =
    CVector2DImpl_T<CGeometric2DImpl_T<IVector2DInt, KRLibs::CKRGeometricVector2D<int>, std::int32_t>>;
using CVector2DDoubleImpl =
    CVector2DImpl_T<CGeometric2DImpl_T<IVector2DDouble, KRLibs::CKRGeometricVector2D<double>, double>>;

}  // namespace Qev
