#pragma once
// What the 3D generators share: they run when the patch starts and again
// when a parameter they read changes while it runs, and they read colour and
// point parameters as the light and material colours take them.
#include <cstdint>

#include "catalogs/3d/datatypes/records_3d.h"
#include "qev/IShapes3D.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class C3DGeneratorBlock : public CCatalogBlock {
public:
    explicit C3DGeneratorBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
    {
        ActivateOn({}, true);
        GetSchedulingInfo()->GetEventBasedActivationInfo()->AddKernelEvent("kernel", "patch-start");
    }

protected:
    IRGBColor* RegisterColorParameter(const char* id, const char* name, const char* description, double r, double g,
                                      double b)
    {
        RegisterParameter(pin_info(id).name(name).description(description).rgbcolor_type());
        auto* color = GetParameterDatatype<IRGBColor>(id);
        const RGB_COLOR_VALUE value{r, g, b};
        color->SetValue(&value);
        return color;
    }
    IPoint3DDouble* RegisterPointParameter(const char* id, const char* name, const char* description, double x,
                                           double y, double z)
    {
        RegisterParameter(pin_info(id).name(name).description(description).type_catalog_id("base").type_class_id(
            "point_3d_double"));
        auto* point = GetParameterDatatype<IPoint3DDouble>(id);
        point->SetValue(x, y, z);
        return point;
    }
    // A colour parameter as single-precision (r, g, b, 1).
    static Color4f ColorOf(const IRGBColor* color)
    {
        const RGB_COLOR_VALUE* v = color->GetValue();
        return {float(v->red), float(v->green), float(v->blue), 1.0f};
    }
};

}  // namespace Qev
