#pragma once
// Two measures of a 2D line against a second object, in integer or double
// coordinates (Domain). The Domain bound at Init stays the one computed in
// until the next Init, whatever the parameter says meanwhile.
//
// ComputeAngleBetweenLines-2D ("AngleBetweenLines-2D"): the signed angle in
// degrees from line A to line B, not wrapped (-360 .. 360).
//   Inputs:    Input_line (2D line A), Input_point (2D line B) (base line_2d_double
//              or line_2d_int)
//   Output:    AngleBetweenLines (double)
//
// ComputePointLineDistance-2D ("PointToLineDistance2D"): the distance from a
// point to the infinite line (NaN for a line of two equal points).
//   Inputs:    Input_line (line 2D), Input_point (point 2D) (base point_2d_double
//              or point_2d_int)
//   Output:    PointToLineDistance (double)
//
// Parameter of both: Domain (combo Integer, Double; default Double)
#include <cstdint>

#include "catalogs/base_math/geometry/geometry_block.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IShapes2D.h"

namespace Qev {

namespace math {

// The block of the two measures: a line on "Input_line", a line or a point on
// "Input_point".
class CLineMeasure2D : public CGeometryBlock {
public:
    struct Pins {
        const char* lineName;
        const char* lineDescription;
        const char* secondName;
        const char* secondDescription;
        bool secondIsLine;
        const char* output;
        const char* outputDescription;
    };
    CLineMeasure2D(const OBJECT_CREATIONCTX* context, const Pins& pins);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    // The measure from the line's direction u and the second object's vector
    // w (the second line's direction, or the point minus the line's first point).
    virtual double Measure(double ux, double uy, double wx, double wy) const = 0;
    // Whether every parameter change fires the signature-changed event (else
    // only a Domain change).
    virtual bool FiresOnEveryParameter() const = 0;

private:
    void RegisterInputs(std::int32_t domain);
    template <class Line, class Second>
    double Compute(Line& line, Second& second) const;

    const Pins& m_pins;
    IInt* m_domain = nullptr;
    std::int32_t m_bound = kDoubleDomain;
    held<ILine2DDouble> m_lineDouble;
    held<ILine2DInt> m_lineInt;
    held<ILine2DDouble> m_secondLineDouble;
    held<ILine2DInt> m_secondLineInt;
    held<IPoint2DDouble> m_pointDouble;
    held<IPoint2DInt> m_pointInt;
    IDouble* m_result = nullptr;
};

}  // namespace math

class CAngleBetweenLines_2D final : public math::CLineMeasure2D {
public:
    explicit CAngleBetweenLines_2D(const OBJECT_CREATIONCTX* context);
    // Degrees from direction a to direction b (pi taken as 3.14159265359).
    static double Angle(double ax, double ay, double bx, double by);

protected:
    double Measure(double ux, double uy, double wx, double wy) const override { return Angle(ux, uy, wx, wy); }
    bool FiresOnEveryParameter() const override { return true; }
};

class CPointToLineDistance2D final : public math::CLineMeasure2D {
public:
    explicit CPointToLineDistance2D(const OBJECT_CREATIONCTX* context);

protected:
    double Measure(double ux, double uy, double wx, double wy) const override;
    bool FiresOnEveryParameter() const override { return false; }
};

}  // namespace Qev
