#include "catalogs/gesture/library/graphic_contour_2d.h"

namespace KRLibs {

template class CKRGeometricContour2D_T<CKRGraphicPoint2D<int>>;
template class CKRGeometricContour2D_T<CKRGraphicPoint2D<double>>;
template class CKRGraphicContour2D_T<CKRGraphicPoint2D<int>>;
template class CKRGraphicContour2D_T<CKRGraphicPoint2D<double>>;

}  // namespace KRLibs
