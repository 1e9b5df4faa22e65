#pragma once
// Two measures of a 3D line against a second object, in integer or double
// coordinates (Domain). The Domain bound at Init stays the one computed in
// until the next Init, whatever the parameter says meanwhile.
//
// ComputeAngleBetweenLines-3D ("AngleBetweenLines"): the angle in degrees
// between the directed lines and the axis of the turn from the first to the
// second (their directions' cross product; (0, 0, 1) for parallel lines).
//   Inputs:  Input_line (3D line A), Input_point (3D Line B) (base
//            base_geometric_line_3d_double or _int)
//   Outputs: AngleBetweenLines (double), Axis (base vector_3d_double)
//
// ComputePointLineDistance-3D ("PointToLineDistance"): the distance from a
// point to the infinite line (NaN for a line of two equal points).
//   Inputs:  Input_line (line 3D), Input_point (point 3D: base
//            base_geometric_point_3d_double or _int)
//   Output:  PointToLineDistance (double)
//
// Parameter of both: Domain (combo Integer, Double; default Double)
#include <array>
#include <cstdint>

#include "catalogs/base_math/geometry/geometry_block.h"
#include "qev/IGeometric3D.h"
#include "qev/IShapes3D.h"

namespace Qev {

namespace math {

using Vector3 = std::array<double, 3>;

inline Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

class CLineMeasure3D : public CGeometryBlock {
public:
    struct Pins {
        const char* lineName;
        const char* lineDescription;
        // The description of Input_line when a Domain change declares it again.
        const char* redeclaredLineDescription;
        const char* secondName;
        const char* secondDescription;
        bool secondIsLine;
    };
    CLineMeasure3D(const OBJECT_CREATIONCTX* context, const Pins& pins);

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
    virtual void Measure(const Vector3& u, const Vector3& w) = 0;
    virtual bool FiresOnEveryParameter() const = 0;

private:
    void RegisterInputs(std::int32_t domain, const char* lineDescription);
    template <class Line, class Second>
    void Compute(const Line& line, const Second& second);

    const Pins& m_pins;
    IInt* m_domain = nullptr;
    std::int32_t m_bound = kDoubleDomain;
    held<IGeometricLine3DDouble> m_lineDouble;
    held<IGeometricLine3DInt> m_lineInt;
    held<IGeometricLine3DDouble> m_secondLineDouble;
    held<IGeometricLine3DInt> m_secondLineInt;
    held<IGeometricPoint3DDouble> m_pointDouble;
    held<IGeometricPoint3DInt> m_pointInt;
};

}  // namespace math

class CAngleBetweenLines_3D final : public math::CLineMeasure3D {
public:
    explicit CAngleBetweenLines_3D(const OBJECT_CREATIONCTX* context);

protected:
    void DeclareOutputs() override;
    void LookUpOutputs() override;
    void TakeOutputs() override;
    void Measure(const math::Vector3& u, const math::Vector3& w) override;
    bool FiresOnEveryParameter() const override { return true; }
    void OnDone() override;

private:
    // The direction turned by the angle about Y, as a 3D point of the base
    // catalog turns.
    math::Vector3 RotatedAboutY(const math::Vector3& d, double angle);

    IDouble* m_angle = nullptr;
    math::held<IVector3DDouble> m_axis;
};

class CPointToLineDistance final : public math::CLineMeasure3D {
public:
    explicit CPointToLineDistance(const OBJECT_CREATIONCTX* context);

protected:
    void DeclareOutputs() override;
    void LookUpOutputs() override;
    void TakeOutputs() override;
    void Measure(const math::Vector3& u, const math::Vector3& w) override;
    bool FiresOnEveryParameter() const override { return false; }

private:
    IDouble* m_distance = nullptr;
};

}  // namespace Qev
