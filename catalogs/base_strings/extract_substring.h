#pragma once
// ExtractSubstring ("extract_substring"): the bytes of the input string from
// a first index up to, not including, a last index.
//
// Parameters: first_character (int, default 0): negative counts as 0
//             last_character (int, default -1): one past the last byte taken;
//             any negative value means the end of the text
// Input:      input_string (string)
// Output:     output_string (string, in place on input_string)
//
// Indices count bytes; swapped indices are exchanged and both are clamped to
// the text.
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogs/base_strings/strings_block.h"

namespace Qev {

namespace strings {
// The substring the block outputs for the indices.
std::string_view ExtractSubstring(std::string_view text, std::int32_t first, std::int32_t last);
}  // namespace strings

class CExtractSubstringImpl final : public strings::CStringsBlock {
public:
    explicit CExtractSubstringImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    static constexpr std::int32_t kDefaultFirst = 0;
    static constexpr std::int32_t kDefaultLast = -1;

    IString* m_input = nullptr;
    IInt* m_first = nullptr;
    IInt* m_last = nullptr;
};

}  // namespace Qev
