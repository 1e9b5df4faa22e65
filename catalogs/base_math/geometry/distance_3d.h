#pragma once
// ComputeDistance-3D ("Distance3D"): the distance between two 3D points and
// their differences along x, y and z, A minus B, signed or absolute.
//
// Inputs:    Input X (point 3D A), Input Y (point 3D B) (base
//            base_geometric_point_3d_double; a stored _int point loads but
//            fails Init)
// Outputs:   Distance, X Distance, Y Distance, Z Distance (double)
// Parameter: Type (combo Signed distance, Absolute distance; default Signed)
#include <cstdint>

#include "catalogs/base_math/geometry/geometry_block.h"
#include "qev/IGeometric3D.h"

namespace Qev {

class CDistance3D final : public math::CGeometryBlock {
public:
    explicit CDistance3D(const OBJECT_CREATIONCTX* context);

    enum Type : std::int32_t { kSigned = 0, kAbsolute = 1 };
    static constexpr Type kDefaultType = kSigned;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    math::held<IGeometricPoint3DDouble> m_a;
    math::held<IGeometricPoint3DDouble> m_b;
    IDouble* m_outputs[4] = {};  // distance, then x, y and z
    IInt* m_type = nullptr;
};

}  // namespace Qev
