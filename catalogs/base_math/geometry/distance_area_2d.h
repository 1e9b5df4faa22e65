#pragma once
// ComputeDistance-2D ("Distance"): the distance between two 2D points and
// their differences along x and y, A minus B, signed or absolute.
//
// Inputs:    Input X (point 2D A), Input Y (point 2D B) (base point_2d_double;
//            a stored point_2d_int loads but fails Init)
// Outputs:   Distance, X Distance, Y Distance (double)
// Parameter: Type (combo Signed distance, Absolute distance; default Signed)
//
// ComputeROIArea ("Area"): width times height of a double region.
//
// Input:  Input (base roi2d_double)
// Output: Output (double)
#include <cstdint>

#include "catalogs/base_math/geometry/geometry_block.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IRoi2D.h"

namespace Qev {

class CDistance final : public math::CGeometryBlock {
public:
    explicit CDistance(const OBJECT_CREATIONCTX* context);

    enum Type : std::int32_t { kSigned = 0, kAbsolute = 1 };
    static constexpr Type kDefaultType = kSigned;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    math::held<IPoint2DDouble> m_a;
    math::held<IPoint2DDouble> m_b;
    IDouble* m_distance = nullptr;
    IDouble* m_xDistance = nullptr;
    IDouble* m_yDistance = nullptr;
    IInt* m_type = nullptr;
};

class CArea final : public math::CGeometryBlock {
public:
    explicit CArea(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    math::held<IRoi2DDouble> m_region;
    IDouble* m_area = nullptr;
};

}  // namespace Qev
