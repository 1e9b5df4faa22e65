#pragma once
// ComputeROIArea ("Area"): width times height of a double region, whatever
// their signs.
//
// Input:  Input (base roi2d_double)
// Output: Output (double)
#include "catalogs/base_math/geometry/geometry_block.h"
#include "qev/IRoi2D.h"

namespace Qev {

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
