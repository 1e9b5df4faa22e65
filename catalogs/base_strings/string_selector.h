#pragma once
// StringSelector ("string_selector"): outputs the string parameter whose index
// arrives on its input.
//
// Input:      select (int)
// Output:     output_string (string)
// Parameters: num_string (int >= 2, default 2, design time only);
//             string_00 .. string_NN (string, empty), one per index
//
// An index outside the parameters posts the warning "Index out of range" and
// leaves the output as it was. Editing a string parameter while the patch runs
// executes the block, so that the edit reaches the output at once.
#include <cstdint>
#include <vector>

#include "catalogs/base_strings/strings_block.h"

namespace Qev {

class CStringSelector final : public strings::CStringsBlock {
public:
    explicit CStringSelector(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    static constexpr std::int32_t kDefaultCount = 2;
    void AddStringParameters(std::int32_t count);

    IString* m_output = nullptr;
    IInt* m_select = nullptr;
    std::int32_t m_index = 0;
    IInt* m_countParameter = nullptr;
    std::int32_t m_count = 0;
    std::vector<IString*> m_strings;
};

}  // namespace Qev
