#pragma once
// Light3DGenerator ("Light3DGenerator"): one light made of its parameters,
// written when the patch starts and after each change while it runs.
//
// Output: OutputLight ("3D", "3D_light")
// Parameters: Enable (true), Ambient (0, 0, 0), Diffuse (1, 1, 1), Specular
//   (1, 1, 1), Type (combo Direction, Positional, Spotlight; design time),
//   Pos ((1, 1, 1)); for a spotlight SpotDir ((0, 0, -1)), SpotExp (0) and
//   SpotCut (180); for positional lights and spotlights Attenuation1 (1),
//   Attenuation2 (0) and Attenuation3 (0). The type's parameters come back
//   with the values they had when the type is chosen again.
#include <string>

#include "catalogs/3d/blocks/generator_base.h"
#include "catalogs/3d/datatypes/interfaces_3d.h"

namespace Qev {

class CLight3DGenerator final : public C3DGeneratorBlock {
public:
    explicit CLight3DGenerator(const OBJECT_CREATIONCTX* context) : C3DGeneratorBlock(context) {}

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    std::int32_t Type() const;
    void RememberTypeValues();
    void RemoveTypeParameters();
    void DeclareTypeParameters();

    // The type's parameters' values while they are not declared.
    double m_spotDirection[3] = {0, 0, -1};
    double m_spotExponent = 0;
    double m_spotCutoff = 180;
    double m_attenuation[3] = {1, 0, 0};
    ILight3D* m_output = nullptr;
};

}  // namespace Qev
