#include "catalogs/gesture/datatypes/graphic_trajectory_2d_datatype.h"

#include "catalogs/gesture/datatypes/trajectory_datatype_factories.h"
#include "sdk/catalog_module.h"

namespace Qev {

namespace trajectory_detail {

StrokeValues StrokeValuesOf(const KRLibs::CKRGraphicObject2D& object)
{
    const KRLibs::IKRStrokeProperties& stroke = object.Stroke();
    return {stroke.GetRed(), stroke.GetGreen(), stroke.GetBlue(), stroke.GetAlpha(), stroke.GetWidth()};
}

void SetStrokeValues(KRLibs::CKRGraphicObject2D& object, const StrokeValues& values)
{
    object.SetColor(values[0], values[1], values[2], values[3]);
    object.SetWidth(values[4]);
}

}  // namespace trajectory_detail

template class CGraphicTrajectory2DImpl_T<IIntGraphicTrajectory2D, IIntGraphicTrajectory2DInitInfo, std::int32_t,
                                          IGraphicPoint2DInt, IVector2DInt>;
template class CGraphicTrajectory2DImpl_T<IDoubleGraphicTrajectory2D, IDoubleGraphicTrajectory2DInitInfo, double,
                                          IGraphicPoint2DDouble, IVector2DDouble>;

IObject* CreateIntGraphicTrajectory2D(const OBJECT_CREATIONCTX* context)
{
    return CreateClassInstance<CIntGraphicTrajectory2DImpl>(context);
}
IDatatypeInitInfo* CreateIntGraphicTrajectory2DInitInfo(const OBJECT_CREATIONCTX* context)
{
    return CreateInitInfoInstance<CTrajectoryInitInfoImpl_T<IIntGraphicTrajectory2DInitInfo>>(context);
}
IObject* CreateDoubleGraphicTrajectory2D(const OBJECT_CREATIONCTX* context)
{
    return CreateClassInstance<CDoubleGraphicTrajectory2DImpl>(context);
}
IDatatypeInitInfo* CreateDoubleGraphicTrajectory2DInitInfo(const OBJECT_CREATIONCTX* context)
{
    return CreateInitInfoInstance<CTrajectoryInitInfoImpl_T<IDoubleGraphicTrajectory2DInitInfo>>(context);
}

}  // namespace Qev
