#pragma once
// The factories of the contour datatypes and their init infos, which the
// module's registration names; their code is in the implementation part.
#include "catalogs/gesture/datatypes/datatype_factories.h"

namespace Qev {

QEV_GESTURE_DATATYPE_FACTORIES(IntGeometricContour)
QEV_GESTURE_DATATYPE_FACTORIES(DoubleGeometricContour)
QEV_GESTURE_DATATYPE_FACTORIES(IntGraphicContour)
QEV_GESTURE_DATATYPE_FACTORIES(DoubleGraphicContour)

}  // namespace Qev
