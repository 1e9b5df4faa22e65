#include "catalogs/gesture/library/geometric_trajectory_2d.h"

namespace KRLibs {

template class CKRGeometricTrajectory2D_T<int>;
template class CKRGeometricTrajectory2D_T<double>;

}  // namespace KRLibs
