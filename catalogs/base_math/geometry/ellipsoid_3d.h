#pragma once
// Ellipsoid3D ("ellipsoid_3d"): the minimum-volume ellipsoid around the 3D
// double points of a labelled set (other items are skipped), approximated by
// Khachiyan's algorithm (ellipsoid_fit.h) with the weights carried from one
// activation to the next while the number of points stays the same.
//
// Input:      input (base base_geometric_labelled_set_3d_double)
// Output:     output (base base_geometric_ellipse_3d_double: centre, radii, angles)
// Parameters: epsilon (> 0; 0.01), max-iterations (>= 1; 20)
//
// Points that do not span 3D space fail the activation with a logic
// exception, a set without a 3D point with a warning; the output keeps its
// value.
#include <array>
#include <vector>

#include "catalogs/base_math/geometry/ellipsoid_fit.h"
#include "catalogs/base_math/geometry/geometry_block.h"
#include "qev/IGeometric3D.h"
#include "qev/ILabelledSet.h"

namespace Qev {

class CEllipsoid3D final : public math::CGeometryBlock {
public:
    explicit CEllipsoid3D(const OBJECT_CREATIONCTX* context);

    static constexpr double kDefaultEpsilon = 0.01;
    static constexpr std::int32_t kDefaultMaxIterations = 20;

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    math::held<ILabelledSet> m_input;
    math::held<IGeometricEllipse3DDouble> m_output;
    IDouble* m_epsilon = nullptr;
    IInt* m_maxIterations = nullptr;
    std::vector<std::array<double, 3>> m_points;
    math::EllipsoidFit m_fit;
};

}  // namespace Qev
