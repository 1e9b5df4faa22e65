#include "catalogs/gesture/library/geometric_contour_2d.h"

namespace KRLibs {

template class CKRGeometricContour2D_T<CKRGeometricPoint2D<int>>;
template class CKRGeometricContour2D_T<CKRGeometricPoint2D<double>>;

}  // namespace KRLibs
