#pragma once
// EllipsoidSphericity3D ("EllipsoidSphericity"): how close an ellipsoid is to
// a sphere, the sphericity pi^(1/3) (6 V)^(2/3) / S of its volume V and of its
// surface S by Thomsen's approximation (p = 1.6075) from the three semi-axes
// a, b, c:
//   S = 4 pi ((a^p b^p + a^p c^p + b^p c^p) / 3)^(1/p),  V = 4/3 pi a b c,
// with 4 pi, 4/3 pi and pi taken as 12.5664, 4.1888 and 3.1416, so that a
// sphere of any size gives 1 up to their rounding.
//
// Input:  InputEllispoid (base base_geometric_ellipse_3d_double, the id spelt
//         as patches store it; activates)
// Output: Sphericity (double)
//
// One zero semi-axis gives 0, two or three not a number (0 / 0).
#include "qev/IGeometric3D.h"
#include "qev/IScalarDatatypes.h"
#include "catalogs/gesture/gesture_block.h"

namespace Qev {

double EllipsoidSphericity(double a, double b, double c);

class CEllipsoidSphericityImpl final : public CGestureProcessingBlock {
public:
    explicit CEllipsoidSphericityImpl(const OBJECT_CREATIONCTX* context);

    static constexpr double kThomsenExponent = 1.6075;
    static constexpr double kFourPi = 12.5664;
    static constexpr double kFourThirdsPi = 4.1888;
    static constexpr double kPi = 3.1416;

protected:
    void InitSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IGeometricEllipse3DDouble* m_ellipsoid = nullptr;
    IDouble* m_sphericity = nullptr;
};

}  // namespace Qev
