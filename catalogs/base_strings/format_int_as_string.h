#pragma once
// FormatIntAsString ("format_int_as_string"): an int as decimal text, filled
// on the left up to a width.
//
// Input:      input (int)
// Output:     output (string)
// Parameters: num_character (int >= 0, default 0): the width;
//             format_string (string, default "0"): the fill, appended whole
//             once for every missing character (so "ab" fills twice as fast)
//
// The fill goes before the sign: -42 at width 5 with fill 0 gives 00-42.
// A text that would pass the catalog's kMaxOutputBytes is refused with an
// error, and the output keeps its last value.
#include <cstdint>
#include <string>

#include "catalogs/base_strings/strings_block.h"

namespace Qev {

namespace strings {
// Throws a logic error past maxBytes (an argument, so that tests can make it small).
std::string FormatFilledInt(std::int32_t value, std::int32_t width, const std::string& fill,
                            std::size_t maxBytes = kMaxOutputBytes);
}  // namespace strings

class CFormatIntAsStringImpl final : public strings::CStringsBlock {
public:
    explicit CFormatIntAsStringImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    static constexpr std::int32_t kDefaultWidth = 0;
    static constexpr const char* kDefaultFill = "0";

    IString* m_output = nullptr;
    IInt* m_input = nullptr;
    IString* m_fill = nullptr;
    IInt* m_width = nullptr;
};

}  // namespace Qev
