#pragma once
// ObjAddMaterial ("ObjAddMaterial"): a copy of the input object with the
// input material (an unlinked input gives a new material's values).
// ParamEnable false gives an exact copy.
//
// Inputs: InputObj ("3D", "3D_object"), InputMaterial ("3D", "3D_material",
//   not required), both activating the block
// Output: OutputObj ("3D", "3D_object")
// Parameter: ParamEnable (true)
#include <string>

#include "catalogs/3d/blocks/composition.h"
#include "kernel/patch/counted.h"

namespace Qev {

class CObjAddMaterial final : public C3DCompositionBlock {
public:
    explicit CObjAddMaterial(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IObj3D* m_input = nullptr;
    IMaterial3D* m_material = nullptr;
    // The material of an input without a link.
    counted<IMaterial3D> m_initialMaterial;
    IObj3D* m_output = nullptr;
};

}  // namespace Qev
