#pragma once
// FormatTimeAsString ("format_time_as_string"): a kernel time (100-ns ticks)
// as text, by one of nine preset formats or a custom one.
//
// Input:      time (time)
// Output:     string (string), with the input's time attributes
// Parameters: string_format (combo of ten items, default 0 "hh:mm:ss.ms";
//             9 is the custom format), custom_format_string (string, empty)
//
// Stored signatures whose format combo has another number of items are
// rebuilt; a stored custom selection (value 5 there) becomes 9.
#include <cstdint>

#include "catalogs/base_strings/strings_block.h"

namespace Qev {

namespace strings {
inline constexpr std::int32_t kCustomTimeFormat = 9;
inline constexpr std::int32_t kTimeFormatCount = 10;
// The format of a preset, the custom text for kCustomTimeFormat, else empty.
const char* TimeFormatOf(std::int32_t selection, const char* custom);
}  // namespace strings

class CFormatTimeAsStringImpl final : public strings::CStringsBlock {
public:
    explicit CFormatTimeAsStringImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    // The custom item of the signatures with six items.
    static constexpr std::int32_t kOlderCustomFormat = 5;

    IString* m_output = nullptr;
    IString* m_custom = nullptr;
    ITime* m_input = nullptr;
    IInt* m_selection = nullptr;
    std::int32_t m_selectionDefault = 0;
};

}  // namespace Qev
