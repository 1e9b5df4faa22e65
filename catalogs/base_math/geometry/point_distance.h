#pragma once
// ComputeDistance-2D ("Distance") and ComputeDistance-3D ("Distance3D"): the
// distance between two points and their differences along each axis, A
// minus B, signed or absolute.
//
// Inputs:    Input X (point A), Input Y (point B) (base point_2d_double, or
//            base_geometric_point_3d_double; a stored int point loads but
//            fails Init)
// Outputs:   Distance, X Distance, Y Distance (and Z Distance in 3D) (double)
// Parameter: Type (combo Signed distance, Absolute distance; default Signed)
#include <array>
#include <cstdint>

#include "catalogs/base_math/geometry/geometry_block.h"
#include "qev/IGeometric3D.h"
#include "qev/IPoint2DDouble.h"

namespace Qev {

namespace math {

// The points of each dimension: their classes, texts and coordinates.
struct Points2D {
    using Point = IPoint2DDouble;
    static constexpr int kAxes = 2;
    static constexpr const char* kIntClass = "point_2d_int";
    static constexpr const char* kDoubleClass = "point_2d_double";
    static constexpr const char* kNames[2] = {"Point 2D A", "Point 2D B"};
    static constexpr const char* kDescriptions[2] = {"A Point 2D Coordinates", "B Point 2D Coordinates"};
    static std::array<double, 2> Read(const Point& p) { return {p.GetX(), p.GetY()}; }
};
struct Points3D {
    using Point = IGeometricPoint3DDouble;
    static constexpr int kAxes = 3;
    static constexpr const char* kIntClass = "base_geometric_point_3d_int";
    static constexpr const char* kDoubleClass = "base_geometric_point_3d_double";
    static constexpr const char* kNames[2] = {"Point 3D A", "Point 3D B"};
    static constexpr const char* kDescriptions[2] = {"A Point 3D Coordinates", "B Point 3D Coordinates"};
    static std::array<double, 3> Read(const Point& p) { return {p.GetX(), p.GetY(), p.GetZ()}; }
};

template <class Points>
class CPointDistance final : public CGeometryBlock {
public:
    explicit CPointDistance(const OBJECT_CREATIONCTX* context) : CGeometryBlock(context) { ActivateOn({}); }

    enum Type : std::int32_t { kSigned = 0, kAbsolute = 1 };
    static constexpr Type kDefaultType = kSigned;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    static constexpr int kOutputs = Points::kAxes + 1;

    held<typename Points::Point> m_a;
    held<typename Points::Point> m_b;
    IDouble* m_outputs[kOutputs] = {};  // the distance, then one per axis
    IInt* m_type = nullptr;
};

extern template class CPointDistance<Points2D>;
extern template class CPointDistance<Points3D>;

}  // namespace math

using CDistance = math::CPointDistance<math::Points2D>;
using CDistance3D = math::CPointDistance<math::Points3D>;

}  // namespace Qev
