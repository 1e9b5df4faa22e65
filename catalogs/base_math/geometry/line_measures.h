#pragma once
// Measures of a line against a second object, in 2D and in 3D, with integer
// or double coordinates (Domain). The Domain bound at Init stays the one
// computed in until the next Init, whatever the parameter says meanwhile.
//
// ComputeAngleBetweenLines-2D ("AngleBetweenLines-2D"): the signed angle in
// degrees from line A to line B, not wrapped (-360 .. 360).
//   Inputs:  Input_line (2D line A), Input_point (2D line B) (base line_2d_double or _int)
//   Output:  AngleBetweenLines (double)
// ComputePointLineDistance-2D ("PointToLineDistance2D"): the distance from a
// point to the infinite line (NaN for a line of two equal points).
//   Inputs:  Input_line (line 2D), Input_point (point 2D: base point_2d_double or _int)
//   Output:  PointToLineDistance (double)
// ComputeAngleBetweenLines-3D ("AngleBetweenLines"): the angle in degrees
// between the directed lines and the axis of the turn from the first to the
// second (their directions' cross product; (0, 0, 1) for parallel lines).
//   Inputs:  Input_line (3D line A), Input_point (3D Line B) (base
//            base_geometric_line_3d_double or _int)
//   Outputs: AngleBetweenLines (double), Axis (base vector_3d_double)
// ComputePointLineDistance-3D ("PointToLineDistance"): the distance from a
// point to the infinite line.
//   Inputs:  Input_line (line 3D), Input_point (point 3D: base
//            base_geometric_point_3d_double or _int)
//   Output:  PointToLineDistance (double)
//
// Parameter of all four: Domain (combo Integer, Double; default Double)
#include <array>
#include <cstdint>

#include "catalogs/base_math/geometry/geometry_block.h"
#include "qev/IGeometric3D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IShapes2D.h"
#include "qev/IShapes3D.h"

namespace Qev {

namespace math {

// The lines and points of each dimension: their classes, interfaces and the
// differences of their coordinates.
struct Lines2D {
    static constexpr int kAxes = 2;
    using Vector = std::array<double, 2>;
    using LineInt = ILine2DInt;
    using LineDouble = ILine2DDouble;
    using PointInt = IPoint2DInt;
    using PointDouble = IPoint2DDouble;
    static constexpr const char* kLineClasses[2] = {"line_2d_int", "line_2d_double"};
    static constexpr const char* kPointClasses[2] = {"point_2d_int", "point_2d_double"};
    template <class L>
    static Vector Direction(const L& l)
    {
        return {Difference(l.GetX2(), l.GetX1()), Difference(l.GetY2(), l.GetY1())};
    }
    template <class L, class P>
    static Vector FromStart(const L& l, const P& p)
    {
        return {Difference(p.GetX(), l.GetX1()), Difference(p.GetY(), l.GetY1())};
    }
};
struct Lines3D {
    static constexpr int kAxes = 3;
    using Vector = std::array<double, 3>;
    using LineInt = IGeometricLine3DInt;
    using LineDouble = IGeometricLine3DDouble;
    using PointInt = IGeometricPoint3DInt;
    using PointDouble = IGeometricPoint3DDouble;
    static constexpr const char* kLineClasses[2] = {"base_geometric_line_3d_int", "base_geometric_line_3d_double"};
    static constexpr const char* kPointClasses[2] = {"base_geometric_point_3d_int", "base_geometric_point_3d_double"};
    template <class L>
    static Vector Direction(const L& l)
    {
        return {Difference(l.GetX2(), l.GetX1()), Difference(l.GetY2(), l.GetY1()), Difference(l.GetZ2(), l.GetZ1())};
    }
    template <class L, class P>
    static Vector FromStart(const L& l, const P& p)
    {
        return {Difference(p.GetX(), l.GetX1()), Difference(p.GetY(), l.GetY1()), Difference(p.GetZ(), l.GetZ1())};
    }
};

// The block of the measures: a line on "Input_line", a line or a point on
// "Input_point".
template <class Lines>
class CLineMeasure : public CGeometryBlock {
public:
    using Vector = typename Lines::Vector;
    struct Pins {
        const char* lineName;
        const char* lineDescription;
        // The description of Input_line when a Domain change declares it again.
        const char* redeclaredLineDescription;
        const char* secondName;
        const char* secondDescription;
        bool secondIsLine;
    };
    CLineMeasure(const OBJECT_CREATIONCTX* context, const Pins& pins);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;

    virtual void DeclareOutputs() = 0;
    virtual void LookUpOutputs() = 0;
    virtual void TakeOutputs() = 0;
    // Writes the outputs from the line's direction u and the second object's
    // vector w (the second line's direction, or the point minus the line's
    // first point).
    virtual void Measure(const Vector& u, const Vector& w) = 0;
    // Whether every parameter change fires the signature-changed event (else
    // only a Domain change).
    virtual bool FiresOnEveryParameter() const = 0;

private:
    void RegisterInputs(std::int32_t domain, const char* lineDescription);
    template <class Line, class Second>
    void Compute(const Line& line, const Second& second);

    const Pins& m_pins;
    IInt* m_domain = nullptr;
    std::int32_t m_bound = kDoubleDomain;
    held<typename Lines::LineDouble> m_lineDouble;
    held<typename Lines::LineInt> m_lineInt;
    held<typename Lines::LineDouble> m_secondLineDouble;
    held<typename Lines::LineInt> m_secondLineInt;
    held<typename Lines::PointDouble> m_pointDouble;
    held<typename Lines::PointInt> m_pointInt;
};

extern template class CLineMeasure<Lines2D>;
extern template class CLineMeasure<Lines3D>;

// One double result on an output of its own.
template <class Lines>
class CScalarLineMeasure : public CLineMeasure<Lines> {
public:
    CScalarLineMeasure(const OBJECT_CREATIONCTX* context, const typename CLineMeasure<Lines>::Pins& pins,
                       const char* output, const char* name, const char* description)
        : CLineMeasure<Lines>(context, pins), m_id(output), m_name(name), m_description(description)
    {
    }

protected:
    void DeclareOutputs() override
    {
        this->RegisterKernelOutput(pin_info(m_id).name(m_name).description(m_description), "double");
    }
    void LookUpOutputs() override { this->GetOutputSignature(m_id); }
    void TakeOutputs() override { m_result = this->template GetOutputDatatype<IDouble>(m_id); }
    void Write(double value)
    {
        m_result->SetValue(value);
        this->Stamp(m_result);
    }

private:
    const char* m_id;
    const char* m_name;
    const char* m_description;
    IDouble* m_result = nullptr;
};

}  // namespace math

class CAngleBetweenLines_2D final : public math::CScalarLineMeasure<math::Lines2D> {
public:
    explicit CAngleBetweenLines_2D(const OBJECT_CREATIONCTX* context);
    // Degrees from direction a to direction b (pi taken as 3.14159265359).
    static double Angle(double ax, double ay, double bx, double by);

protected:
    void Measure(const Vector& u, const Vector& w) override { Write(Angle(u[0], u[1], w[0], w[1])); }
    bool FiresOnEveryParameter() const override { return true; }
};

class CPointToLineDistance2D final : public math::CScalarLineMeasure<math::Lines2D> {
public:
    explicit CPointToLineDistance2D(const OBJECT_CREATIONCTX* context);

protected:
    void Measure(const Vector& u, const Vector& w) override;
    bool FiresOnEveryParameter() const override { return false; }
};

class CAngleBetweenLines_3D final : public math::CLineMeasure<math::Lines3D> {
public:
    explicit CAngleBetweenLines_3D(const OBJECT_CREATIONCTX* context);

protected:
    void DeclareOutputs() override;
    void LookUpOutputs() override;
    void TakeOutputs() override;
    void Measure(const Vector& u, const Vector& w) override;
    bool FiresOnEveryParameter() const override { return true; }
    void OnDone() override;

private:
    // The direction turned by the angle about Y, as a 3D point of the base
    // catalog turns.
    Vector RotatedAboutY(const Vector& d, double angle);

    IDouble* m_angle = nullptr;
    math::held<IVector3DDouble> m_axis;
};

class CPointToLineDistance final : public math::CScalarLineMeasure<math::Lines3D> {
public:
    explicit CPointToLineDistance(const OBJECT_CREATIONCTX* context);

protected:
    void Measure(const Vector& u, const Vector& w) override;
    bool FiresOnEveryParameter() const override { return false; }
};

}  // namespace Qev
