#pragma once
// ReplaceString ("replace_string"): the input string with every occurrence, or
// the first one, of a search text replaced.
//
// Input:      input_string (string)
// Output:     output_string (string)
// Parameters: find (string), replace_with (string), replace_mode (combo:
//             0 AllOccurences, 1 FirstOccurence)
//
// Mode 0 repeats until no occurrence is left, also of occurrences that a
// replacement forms with the bytes around it (aab, ab -> b gives b). When the
// replacement holds the search text, the search goes on after the inserted
// text. The block stops after kMaxReplacements replacements, or before the
// text would grow past kMaxOutputBytes, keeps the text replaced so far and
// posts a warning. Parameter changes while the patch runs execute the block.
#include <cstddef>
#include <string>
#include <string_view>

#include "catalogs/base_strings/strings_block.h"

namespace Qev {

namespace strings {
inline constexpr std::size_t kMaxReplacements = 1'000'000;

struct Replacement {
    std::string text;
    bool stopped = false;  // a limit ended the replacing
};
// Mode 0 on the text; the limits are arguments so that tests can make them small.
Replacement ReplaceAll(std::string_view text, std::string_view find, std::string_view with,
                       std::size_t maxReplacements = kMaxReplacements, std::size_t maxBytes = kMaxOutputBytes);
}  // namespace strings

class CReplaceString final : public strings::CStringsBlock {
public:
    explicit CReplaceString(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    enum Mode : std::int32_t { kAllOccurrences = 0, kFirstOccurrence = 1, kModeCount = 2 };

    IString* m_input = nullptr;
    IString* m_find = nullptr;
    IString* m_with = nullptr;
    IString* m_output = nullptr;
    IInt* m_mode = nullptr;
};

}  // namespace Qev
