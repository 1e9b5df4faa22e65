#include "catalogs/gesture/datatypes/graphic_contour_2d_datatype.h"

#include "catalogs/gesture/datatypes/contour_datatype_factories.h"
#include "sdk/catalog_module.h"

namespace Qev {

namespace contour_detail {

GraphicValues GraphicValuesOf(const KRLibs::CKRGraphicShape2D& shape)
{
    const KRLibs::IKRStrokeProperties& stroke = shape.Stroke();
    const KRLibs::IKRFillingProperties& fill = shape.Fill();
    return {stroke.GetRed(),   stroke.GetGreen(), stroke.GetBlue(), stroke.GetAlpha(), stroke.GetWidth(),
            fill.IsFilled() ? 1.0 : 0.0, fill.GetRed(), fill.GetGreen(), fill.GetBlue(), fill.GetAlpha()};
}

void SetGraphicValues(KRLibs::CKRGraphicShape2D& shape, const GraphicValues& values)
{
    KRLibs::IKRStrokeProperties& stroke = shape.Stroke();
    KRLibs::IKRFillingProperties& fill = shape.Fill();
    stroke.SetRed(values[0]);
    stroke.SetGreen(values[1]);
    stroke.SetBlue(values[2]);
    stroke.SetAlpha(values[3]);
    stroke.SetWidth(values[4]);
    fill.SetFilled(values[5] != 0.0);
    fill.SetColor(values[6], values[7], values[8], values[9]);
}

}  // namespace contour_detail

template class CGraphicContour2DImpl_T<IIntGraphicContour2D, IIntGraphicContour2DInitInfo, std::int32_t,
                                       IGraphicPoint2DInt>;
template class CGraphicContour2DImpl_T<IDoubleGraphicContour2D, IDoubleGraphicContour2DInitInfo, double,
                                       IGraphicPoint2DDouble>;

IObject* CreateIntGraphicContour(const OBJECT_CREATIONCTX* context)
{
    return CreateClassInstance<CIntGraphicContour2DImpl>(context);
}
IDatatypeInitInfo* CreateIntGraphicContourInitInfo(const OBJECT_CREATIONCTX* context)
{
    return CreateInitInfoInstance<CContourInitInfoImpl_T<IIntGraphicContour2DInitInfo>>(context);
}
IObject* CreateDoubleGraphicContour(const OBJECT_CREATIONCTX* context)
{
    return CreateClassInstance<CDoubleGraphicContour2DImpl>(context);
}
IDatatypeInitInfo* CreateDoubleGraphicContourInitInfo(const OBJECT_CREATIONCTX* context)
{
    return CreateInitInfoInstance<CContourInitInfoImpl_T<IDoubleGraphicContour2DInitInfo>>(context);
}

}  // namespace Qev
