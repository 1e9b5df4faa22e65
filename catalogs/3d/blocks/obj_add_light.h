#pragma once
// ObjAddLight ("ObjAddLight"): a copy of the input object with the linked
// lights in its own light slots (light input k into slot k; a slot without a
// linked light stays as the input object has it). ParamEnable false gives an
// exact copy.
//
// Inputs: InputObj ("3D", "3D_object"), InputLight0 to InputLight3 ("3D",
//   "3D_light", not required), each activating the block
// Output: OutputObj ("3D", "3D_object")
// Parameter: ParamEnable (true)
#include <array>
#include <string>

#include "catalogs/3d/blocks/composition.h"

namespace Qev {

class CObjAddLight final : public C3DCompositionBlock {
public:
    static constexpr std::int32_t kLightInputs = 4;

    explicit CObjAddLight(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IObj3D* m_input = nullptr;
    std::array<ILight3D*, kLightInputs> m_lights{};
    IObj3D* m_output = nullptr;
};

}  // namespace Qev
