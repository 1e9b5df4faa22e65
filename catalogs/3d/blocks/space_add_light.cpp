#include "catalogs/3d/blocks/space_add_light.h"

namespace Qev {

namespace {

const SAddLightsTexts kTexts{"InputSpace",
                             "tridimensional space",
                             "tridimensional space",
                             catalog_3d::kSpaceClassID,
                             "Enable or disable the light adding",
                             "OutputSpace",
                             "tridimensional space",
                             "tridimensional space",
                             true};

}  // namespace

CSpaceAddLight::CSpaceAddLight(const OBJECT_CREATIONCTX* context) : CAddLightsBlock<ISpace3D>(context, kTexts) {}

}  // namespace Qev
