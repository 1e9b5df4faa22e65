#pragma once
// FormatDoubleAsString ("format_double_as_string"): a double as text.
//
// Input:      input (double)
// Output:     output (string)
// Parameters: string_format (combo: 0 Exponential, 1 Dotted; default 1),
//             precision (int >= 0, default 2): digits after the point when Dotted
//
// Exponential writes NaN as "Not A Number" and infinities as "Infinite";
// Dotted writes them as the stream does. Numbers always use the dot.
#include <cstdint>
#include <string>

#include "catalogs/base_strings/strings_block.h"

namespace Qev {

class CFormatDoubleAsStringImpl final : public strings::CStringsBlock {
public:
    explicit CFormatDoubleAsStringImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    enum Format : std::int32_t { kExponential = 0, kDotted = 1, kFormatCount = 2 };
    static constexpr std::int32_t kDefaultPrecision = 2;

    IString* m_output = nullptr;
    IDouble* m_input = nullptr;
    IInt* m_format = nullptr;
    IInt* m_precision = nullptr;
};

}  // namespace Qev
