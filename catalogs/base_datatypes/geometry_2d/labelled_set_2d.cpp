#include "catalogs/base_datatypes/geometry_2d/labelled_set_2d.h"

#include "catalogs/base_datatypes/base_messages.h"

namespace Qev {

void CGeometricLabelledSetImpl::Init(IDatatypeInitInfo* initInfo)
{
    datatypes::RefuseInitInfo(initInfo, base::MSG_GEOMETRIC_NO_INIT_INFO);
}

void CGeometricLabelledSetImpl::Swap(IDatatype* other)
{
    CheckDatatypesCompatible(this, other);
    SwapElements(datatypes::CastToSameClass<CGeometricLabelledSetImpl>(other));
}

void CGraphicLabelledSetImpl::Draw(void* buffer, std::int32_t width, std::int32_t height, std::int32_t step,
                                   std::int32_t format, std::int32_t quality)
{
    for (auto& [label, element] : Elements())
        if (auto* drawing = dynamic_cast<IDrawing*>(element.get()))
            drawing->Draw(buffer, width, height, step, format, quality);
}

}  // namespace Qev
