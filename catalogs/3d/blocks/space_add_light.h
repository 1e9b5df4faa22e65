#pragma once
// SpaceAddLight ("SpaceAddLight"): a copy of the input space with the linked
// lights in its light slots (light input k into slot k; a slot without a
// linked light stays as the input space has it). ParamEnable false gives an
// exact copy.
//
// Inputs: InputSpace ("3D", "3D_space"), InputLight0 to InputLight3 ("3D",
//   "3D_light", not required), each activating the block
// Output: OutputSpace ("3D", "3D_space")
// Parameter: ParamEnable (true)
#include "catalogs/3d/blocks/add_lights.h"

namespace Qev {

class CSpaceAddLight final : public CAddLightsBlock<ISpace3D> {
public:
    explicit CSpaceAddLight(const OBJECT_CREATIONCTX* context);
};

}  // namespace Qev
