#include "catalogs/gesture/library/graphic_trajectory_2d.h"

namespace KRLibs {

template class CKRGeometricTrajectory2D_T<int, CKRGraphicPoint2D<int>>;
template class CKRGeometricTrajectory2D_T<double, CKRGraphicPoint2D<double>>;
template class CKRGraphicTrajectory2D_T<int>;
template class CKRGraphicTrajectory2D_T<double>;

}  // namespace KRLibs
