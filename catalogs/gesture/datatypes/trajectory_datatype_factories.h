#pragma once
// The factories of the trajectory datatypes and their init infos, which the
// module's registration names; their code is in the implementation part.
#include "catalogs/gesture/datatypes/datatype_factories.h"

namespace Qev {

QEV_GESTURE_DATATYPE_FACTORIES(IntGeometricTrajectory2D)
QEV_GESTURE_DATATYPE_FACTORIES(DoubleGeometricTrajectory2D)
QEV_GESTURE_DATATYPE_FACTORIES(IntGeometricTrajectory3D)
QEV_GESTURE_DATATYPE_FACTORIES(DoubleGeometricTrajectory3D)
QEV_GESTURE_DATATYPE_FACTORIES(IntGraphicTrajectory2D)
QEV_GESTURE_DATATYPE_FACTORIES(DoubleGraphicTrajectory2D)

}  // namespace Qev
