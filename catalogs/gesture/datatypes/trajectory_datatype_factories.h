#pragma once
// The factories of the trajectory datatypes and their init infos, which the
// module's registration names; their code is in the implementation part.
#include "qev/IDatatype.h"
#include "qev/IObject.h"

namespace Qev {

#define QEV_TRAJECTORY_FACTORIES(Class)                                   \
    IObject* Create##Class(const OBJECT_CREATIONCTX* context);           \
    IDatatypeInitInfo* Create##Class##InitInfo(const OBJECT_CREATIONCTX* context);
QEV_TRAJECTORY_FACTORIES(IntGeometricTrajectory2D)
QEV_TRAJECTORY_FACTORIES(DoubleGeometricTrajectory2D)
QEV_TRAJECTORY_FACTORIES(IntGeometricTrajectory3D)
QEV_TRAJECTORY_FACTORIES(DoubleGeometricTrajectory3D)
#undef QEV_TRAJECTORY_FACTORIES

}  // namespace Qev
