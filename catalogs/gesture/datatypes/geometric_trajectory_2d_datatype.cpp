#include "catalogs/gesture/datatypes/geometric_trajectory_2d_datatype.h"

#include "catalogs/gesture/datatypes/trajectory_datatype_factories.h"
#include "sdk/catalog_module.h"

namespace Qev {

template class CGeometricTrajectory2DImpl_T<IIntGeometricTrajectory2D, IIntGeometricTrajectory2DInitInfo,
                                            std::int32_t, IPoint2DInt, IVector2DInt>;
template class CGeometricTrajectory2DImpl_T<IDoubleGeometricTrajectory2D, IDoubleGeometricTrajectory2DInitInfo,
                                            double, IPoint2DDouble, IVector2DDouble>;

IObject* CreateIntGeometricTrajectory2D(const OBJECT_CREATIONCTX* context)
{
    return CreateClassInstance<CIntGeometricTrajectory2DImpl>(context);
}
IDatatypeInitInfo* CreateIntGeometricTrajectory2DInitInfo(const OBJECT_CREATIONCTX* context)
{
    return CreateInitInfoInstance<CTrajectoryInitInfoImpl_T<IIntGeometricTrajectory2DInitInfo>>(context);
}
IObject* CreateDoubleGeometricTrajectory2D(const OBJECT_CREATIONCTX* context)
{
    return CreateClassInstance<CDoubleGeometricTrajectory2DImpl>(context);
}
IDatatypeInitInfo* CreateDoubleGeometricTrajectory2DInitInfo(const OBJECT_CREATIONCTX* context)
{
    return CreateInitInfoInstance<CTrajectoryInitInfoImpl_T<IDoubleGeometricTrajectory2DInitInfo>>(context);
}

}  // namespace Qev
