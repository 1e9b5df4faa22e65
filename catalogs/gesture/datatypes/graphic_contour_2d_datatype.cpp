#include "catalogs/gesture/datatypes/graphic_contour_2d_datatype.h"

#include "catalogs/gesture/datatypes/contour_datatype_factories.h"
#include "kernel/datatypes/number_texts.h"
#include "sdk/catalog_module.h"

namespace Qev {

namespace contour_detail {

std::string GraphicValuesText(const KRLibs::CKRGraphicShape2D& shape)
{
    const KRLibs::IKRStrokeProperties& stroke = shape.Stroke();
    const KRLibs::IKRFillingProperties& fill = shape.Fill();
    const double values[] = {stroke.GetRed(),  stroke.GetGreen(), stroke.GetBlue(), stroke.GetAlpha(),
                             stroke.GetWidth(), fill.IsFilled() ? 1.0 : 0.0, fill.GetRed(), fill.GetGreen(),
                             fill.GetBlue(),    fill.GetAlpha()};
    std::string text;
    for (const double value : values) {
        if (!text.empty())
            text += ' ';
        text += datatypes::FormatFixed(static_cast<double>(static_cast<float>(value)), 6);
    }
    return text;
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
