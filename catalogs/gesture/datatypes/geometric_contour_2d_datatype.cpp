#include "catalogs/gesture/datatypes/geometric_contour_2d_datatype.h"

#include "catalogs/gesture/datatypes/contour_datatype_factories.h"
#include "sdk/catalog_module.h"

namespace Qev {

template class CGeometricContour2DImpl_T<IIntGeometricContour2D, IIntGeometricContour2DInitInfo, std::int32_t,
                                         IPoint2DInt>;
template class CGeometricContour2DImpl_T<IDoubleGeometricContour2D, IDoubleGeometricContour2DInitInfo, double,
                                         IPoint2DDouble>;

IObject* CreateIntGeometricContour(const OBJECT_CREATIONCTX* context)
{
    return CreateClassInstance<CIntGeometricContour2DImpl>(context);
}
IDatatypeInitInfo* CreateIntGeometricContourInitInfo(const OBJECT_CREATIONCTX* context)
{
    return CreateInitInfoInstance<CContourInitInfoImpl_T<IIntGeometricContour2DInitInfo>>(context);
}
IObject* CreateDoubleGeometricContour(const OBJECT_CREATIONCTX* context)
{
    return CreateClassInstance<CDoubleGeometricContour2DImpl>(context);
}
IDatatypeInitInfo* CreateDoubleGeometricContourInitInfo(const OBJECT_CREATIONCTX* context)
{
    return CreateInitInfoInstance<CContourInitInfoImpl_T<IDoubleGeometricContour2DInitInfo>>(context);
}

}  // namespace Qev
