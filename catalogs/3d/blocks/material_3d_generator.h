#pragma once
// Material3DGenerator ("Material3DGenerator"): one material made of its
// parameters, or of one of 19 preset materials, written when the patch
// starts and after each change while it runs. Choosing a preset fills the
// colours and the shininess (the combo keeps the preset); changing one of
// them afterwards sets the combo back to "Custom".
//
// Output: OutputMaterial ("3D", "3D_material")
// Parameters: PreloadedMaterials (combo Custom and the presets, 0), Ambient
//   (0, 0, 0), Diffuse (1, 1, 1), Specular (1, 1, 1), Shininess (32, 0 to
//   180), Emissive (0, 0, 0)
#include <cstdint>
#include <string>

#include "catalogs/3d/blocks/generator_base.h"
#include "catalogs/3d/datatypes/interfaces_3d.h"

namespace Qev {

struct SPresetMaterial {
    const char* name;
    float ambient[3];
    float diffuse[3];
    float specular[3];
    float shininess;
    float emission[3];
};
// Index k of the combo is row k - 1; "Custom" (0) is none.
extern const SPresetMaterial kPresetMaterials[19];

class CMaterial3DGenerator final : public C3DGeneratorBlock {
public:
    static constexpr double kDefaultShininess = 32;
    static constexpr double kMaxShininess = 180;

    explicit CMaterial3DGenerator(const OBJECT_CREATIONCTX* context) : C3DGeneratorBlock(context) {}

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void ApplyPreset(std::int32_t index);

    IMaterial3D* m_output = nullptr;
};

}  // namespace Qev
