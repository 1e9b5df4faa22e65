#include "catalogs/gesture/library/geometric_trajectory_3d.h"

namespace KRLibs {

template class CKRGeometricTrajectory3D_T<int>;
template class CKRGeometricTrajectory3D_T<double>;

}  // namespace KRLibs
