#pragma once
// The base of the blocks that put lights into an object's or a space's four
// light slots: each activation copies the input into the output and puts
// the light of each linked light input k into slot k (a slot without a
// linked light stays as the input has it); ParamEnable false gives an exact
// copy. The input, the light inputs InputLight0 to InputLight3 and the
// output are declared from the texts the block gives.
#include <array>
#include <string>

#include "catalogs/3d/blocks/composition.h"

namespace Qev {

struct SAddLightsTexts {
    const char* input;
    const char* inputName;
    const char* inputDescription;
    const char* classID;  // of the input and the output
    const char* enableDescription;
    const char* output;
    const char* outputName;
    const char* outputDescription;
    // Whether switching ParamEnable off asks for an activation too (else the
    // next input change shows it).
    bool activateWhenDisabled;
};

template <class Target>
class CAddLightsBlock : public C3DCompositionBlock {
public:
    static constexpr std::int32_t kLightInputs = 4;

protected:
    CAddLightsBlock(const OBJECT_CREATIONCTX* context, const SAddLightsTexts& texts);

    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    static constexpr const char* kLightPrefix = "InputLight";
    static constexpr const char* kEnable = "ParamEnable";

    const SAddLightsTexts& m_texts;
    Target* m_input = nullptr;
    std::array<ILight3D*, kLightInputs> m_lights{};
    Target* m_output = nullptr;
};

}  // namespace Qev
