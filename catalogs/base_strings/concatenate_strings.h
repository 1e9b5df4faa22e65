#pragma once
// ConcatenateStrings ("concatenate_strings"): joins the texts of its inputs,
// input 1 first, with nothing between them.
//
// Parameter: num_inputs (int >= 0, default 2, design time only): the inputs
//            input_1 .. input_n follow it (none of them required, each one
//            activates the block)
// Output:    output (string)
//
// Check fails with "All inputs must be available\n" while an input is unlinked.
#include <cstdint>
#include <vector>

#include "catalogs/base_strings/strings_block.h"

namespace Qev {

class CConcatenateStringsImpl final : public strings::CStringsBlock {
public:
    explicit CConcatenateStringsImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnCheck() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    static constexpr std::int32_t kDefaultInputCount = 2;
    void DeclareInput(std::int32_t k);

    IInt* m_count = nullptr;
    std::int32_t m_declaredCount = 0;
    IString* m_output = nullptr;
    std::vector<IString*> m_inputs;
};

}  // namespace Qev
