#pragma once
// StringToInt ("string_to_int"): the whole input text as a 32-bit integer.
//
// Input:  input (string): an optional sign and decimal digits, nothing else
// Output: output (int)
//
// A text that is not such a number (empty, spaces, letters, out of range)
// leaves the output as it was, without a message.
#include <cstdint>
#include <optional>
#include <string_view>

#include "catalogs/base_strings/strings_block.h"

namespace Qev {

namespace strings {
// The text as an int when it is exactly an optional sign and decimal digits that fit.
std::optional<std::int32_t> ParseWholeInt(std::string_view text);
}  // namespace strings

class CStringToIntImpl final : public strings::CStringsBlock {
public:
    explicit CStringToIntImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    IString* m_input = nullptr;
    IInt* m_output = nullptr;
};

}  // namespace Qev
