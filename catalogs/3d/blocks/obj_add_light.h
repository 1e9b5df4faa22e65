#pragma once
// ObjAddLight ("ObjAddLight"): a copy of the input object with the linked
// lights in its own light slots (light input k into slot k; a slot without a
// linked light stays as the input object has it). ParamEnable false gives an
// exact copy; switching it off shows at the next input change.
//
// Inputs: InputObj ("3D", "3D_object"), InputLight0 to InputLight3 ("3D",
//   "3D_light", not required), each activating the block
// Output: OutputObj ("3D", "3D_object")
// Parameter: ParamEnable (true)
#include "catalogs/3d/blocks/add_lights.h"

namespace Qev {

class CObjAddLight final : public CAddLightsBlock<IObj3D> {
public:
    explicit CObjAddLight(const OBJECT_CREATIONCTX* context);
};

}  // namespace Qev
