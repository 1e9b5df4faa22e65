#include "catalogs/3d/blocks/obj_add_light.h"

namespace Qev {

namespace {

const SAddLightsTexts kTexts{"InputObj",
                             "tridimensional space",
                             "tridimensional space",
                             catalog_3d::kObjectClassID,
                             "Enable or disable the adding of lights.",
                             "OutputObj",
                             "tridimensional space",
                             "tridimensional space",
                             false};

}  // namespace

CObjAddLight::CObjAddLight(const OBJECT_CREATIONCTX* context) : CAddLightsBlock<IObj3D>(context, kTexts) {}

}  // namespace Qev
