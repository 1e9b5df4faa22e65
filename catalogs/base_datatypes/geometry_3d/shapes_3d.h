#pragma once
// The simple 3D shapes of catalog "base" over the lab library's 3D objects:
// "point_3d_*", "vector_3d_*", "line_3d_*", "rectangle_3d_*" and
// "ellipse_3d_*", int and double. Each holds one lab object and takes its
// forms (lab_object_datatype.h): the lab texts ("Geometric Point 3D" and the
// others, with the four matrix lines), the vector's binary form. Besides
// their own interface they offer ITransformations3D on the object's matrix and
// the arithmetic faces of lab_object_datatype.h.
#include <cstdint>

#include "catalogs/base_datatypes/lab_object_datatype.h"
#include "libs/lab_geometry/geometric_ellipse_3d.h"
#include "libs/lab_geometry/geometric_line_3d.h"
#include "libs/lab_geometry/geometric_point_3d.h"
#include "libs/lab_geometry/geometric_rectangle_3d.h"
#include "qev/IShapes3D.h"

namespace Qev {

template <class I, class Object, class T>
class CShape3DImpl_T : public CLabArithmeticDatatype_T<I, Object>, public ITransformations3D {
    using Base = CLabArithmeticDatatype_T<I, Object>;

public:
    using Coordinate = T;
    explicit CShape3DImpl_T(const OBJECT_CREATIONCTX* context) : Base(context) {}

    void Destroy() override { Base::Destroy(); }

    // ---- ITransformations3D ---------------------------------------------------------
    void RotateX(double angle) override { this->m_object.RotateX(angle); }
    void RotateY(double angle) override { this->m_object.RotateY(angle); }
    void RotateZ(double angle) override { this->m_object.RotateZ(angle); }
    void Translate(double dx, double dy, double dz) override { this->m_object.Translate(dx, dy, dz); }
    void Scale(double sx, double sy, double sz) override { this->m_object.Scale(sx, sy, sz); }
    void ApplyTransformation() override { this->m_object.ApplyTransformation(); }
    void GetTransformationMatrix(double* entries) const override
    {
        this->m_object.GetTransformationMatrix(std::span<double, 16>(entries, 16));
    }
    void SetTransformationMatrix(const double* entries) override
    {
        this->m_object.SetTransformationMatrix(std::span<const double, 16>(entries, 16));
    }
};

// ---- The accessor layers --------------------------------------------------------------

// x, y and z of points and vectors.
template <class Base>
class CComponents3DImpl_T : public Base {
    using T = typename Base::Coordinate;

public:
    using Base::Base;
    T GetX() const override { return this->m_object.GetComponent(0); }
    T GetY() const override { return this->m_object.GetComponent(1); }
    T GetZ() const override { return this->m_object.GetComponent(2); }
};

template <class Base>
class CPoint3DImpl_T : public CComponents3DImpl_T<Base> {
    using T = typename Base::Coordinate;

public:
    using CComponents3DImpl_T<Base>::CComponents3DImpl_T;
    void SetX(T x) override { this->m_object.SetComponent(0, x); }
    void SetY(T y) override { this->m_object.SetComponent(1, y); }
    void SetZ(T z) override { this->m_object.SetComponent(2, z); }
    void SetValue(T x, T y, T z) override
    {
        SetX(x);
        SetY(y);
        SetZ(z);
    }
};

template <class Base>
class CVector3DImpl_T : public CComponents3DImpl_T<Base> {
    using T = typename Base::Coordinate;

public:
    using CComponents3DImpl_T<Base>::CComponents3DImpl_T;
    void Set(T x, T y, T z) override { this->m_object.SetComponents(x, y, z); }
    T GetComponent(std::int32_t index) const override
    {
        if (index < 0 || index > 2)
            throw CLogicExceptionImpl("CVector3D_T<Interface>::GetComponent - out of bounds");
        return this->m_object.GetComponent(static_cast<unsigned>(index));
    }
    void SetComponent(std::int32_t index, T value) override
    {
        if (index < 0 || index > 2)
            throw CLogicExceptionImpl("CVector3D_T<Interface>::SetComponent - out of bounds");
        this->m_object.SetComponent(static_cast<unsigned>(index), value);
    }
    double GetLength() const override { return this->m_object.GetNorm(); }
};

template <class Base>
class CLine3DImpl_T : public Base {
    using T = typename Base::Coordinate;

public:
    using Base::Base;
    void GetLine(T* e) const override { this->m_object.GetLine(e[0], e[1], e[2], e[3], e[4], e[5]); }
    void SetLine(T x1, T y1, T z1, T x2, T y2, T z2) override { this->m_object.SetLine(x1, y1, z1, x2, y2, z2); }
};

template <class Base>
class CRectangle3DImpl_T : public Base {
    using T = typename Base::Coordinate;

public:
    using Base::Base;
    void GetRectangle(T* v) const override { this->m_object.GetRectangle(v[0], v[1], v[2], v[3], v[4]); }
    void SetRectangle(T x, T y, T z, T width, T height) override
    {
        this->m_object.SetRectangle(x, y, z, width, height);
    }
};

template <class Base>
class CEllipse3DImpl_T : public Base {
    using T = typename Base::Coordinate;

public:
    using Base::Base;
    void GetEllipsePoint(std::int32_t index, T* xyz) const override
    {
        this->m_object.GetVertex(Checked(index), xyz[0], xyz[1], xyz[2]);
    }
    void SetEllipsePoint(std::int32_t index, T x, T y, T z) override
    {
        this->m_object.SetVertex(Checked(index), x, y, z);
    }

    // The lab ellipse's own copy leaves out the axis points; these take them too.
    void CopyFrom(ISerialize* other) override
    {
        Base::CopyFrom(other);
        if (auto* same = dynamic_cast<CEllipse3DImpl_T*>(other); same && same != this)
            AxisPointsFrom(same->AxisPoints());
    }
    void Swap(IDatatype* other) override
    {
        Base::Swap(other);
        auto& that = dynamic_cast<CEllipse3DImpl_T&>(*other);
        const AxisPointValues mine = AxisPoints();
        AxisPointsFrom(that.AxisPoints());
        that.AxisPointsFrom(mine);
    }

private:
    struct AxisPointValues {
        T values[2][3];
    };
    AxisPointValues AxisPoints() const
    {
        AxisPointValues points;
        for (int i = 0; i < 2; ++i)
            this->m_object.GetVertex(i + 1, points.values[i][0], points.values[i][1], points.values[i][2]);
        return points;
    }
    void AxisPointsFrom(const AxisPointValues& points)
    {
        for (int i = 0; i < 2; ++i)
            this->m_object.SetVertex(i + 1, points.values[i][0], points.values[i][1], points.values[i][2]);
    }
    static int Checked(std::int32_t index)
    {
        if (index < 0 || index > 2)
            throw CLogicExceptionImpl("CEllipse3D_T<Interface>::EllipsePoint - out of bounds");
        return index;
    }
};

// ---- The classes ---------------------------------------------------------------------

#define QEV_SHAPES_3D_CLASSES(Shape)                                                                          \
    using C##Shape##3DIntImpl =                                                                               \
        C##Shape##3DImpl_T<CShape3DImpl_T<I##Shape##3DInt, KRLibs::CKRGeometric##Shape##3D<int>, std::int32_t>>; \
    using C##Shape##3DDoubleImpl =                                                                            \
        C##Shape##3DImpl_T<CShape3DImpl_T<I##Shape##3DDouble, KRLibs::CKRGeometric##Shape##3D<double>, double>>;
QEV_SHAPES_3D_CLASSES(Point)
QEV_SHAPES_3D_CLASSES(Vector)
QEV_SHAPES_3D_CLASSES(Line)
QEV_SHAPES_3D_CLASSES(Rectangle)
QEV_SHAPES_3D_CLASSES(Ellipse)
#undef QEV_SHAPES_3D_CLASSES

}  // namespace Qev
