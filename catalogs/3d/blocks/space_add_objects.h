#pragma once
// SpaceAddObjs ("SpaceAddObjs"): a copy of the input space with a copy of
// each linked object appended, in input order. ParamEnable false gives an
// exact copy; the objects never pile up across activations.
//
// Inputs: InputSpace ("3D", "3D_space"), InputObject0 to InputObject<n - 1>
//   ("3D", "3D_object", not required), each activating the block
// Output: OutputSpace ("3D", "3D_space")
// Parameters: ParamEnable (true), ParamEntries (n, 1 to 100; design time)
#include <string>
#include <vector>

#include "catalogs/3d/blocks/composition.h"

namespace Qev {

class CSpaceAddObj final : public C3DCompositionBlock {
public:
    static constexpr std::int32_t kDefaultEntries = 1;
    static constexpr std::int32_t kMaxEntries = 100;

    explicit CSpaceAddObj(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareObjectInputs();
    void RemoveObjectInputs();

    std::int32_t m_count = kDefaultEntries;
    ISpace3D* m_input = nullptr;
    std::vector<IObj3D*> m_objects;
    ISpace3D* m_output = nullptr;
};

}  // namespace Qev
