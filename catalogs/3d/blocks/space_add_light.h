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
#include <array>
#include <string>

#include "catalogs/3d/blocks/composition.h"

namespace Qev {

class CSpaceAddLight final : public C3DCompositionBlock {
public:
    static constexpr std::int32_t kLightInputs = 4;

    explicit CSpaceAddLight(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    ISpace3D* m_input = nullptr;
    std::array<ILight3D*, kLightInputs> m_lights{};
    ISpace3D* m_output = nullptr;
};

}  // namespace Qev
