#pragma once
// FormatDateAsString ("format_date_as_string"): a date-time as text.
//
// Input:      time (datetime)
// Output:     string (string), with the input's time attributes
// Parameters: format (combo: 0 Custom, 1 ISO, 2 Extended ISO; default 2),
//             format_mode (combo: 0 Boost syntax, 1 Qevra syntax; default 1),
//             custom_string (string, default "%Y-%m-%d %H:%M:%S%F%Q")
//
// An empty custom format gives the empty text whatever the format. Stored
// signatures without "format_mode" are rebuilt with mode 0 (Boost syntax),
// keeping their format and custom text.
#include <cstdint>
#include <string>

#include "catalogs/base_strings/strings_block.h"
#include "qev/IDateDatatypes.h"

namespace Qev {

namespace strings {
enum DateFormat : std::int32_t { kCustomDate = 0, kIsoDate = 1, kExtendedIsoDate = 2, kDateFormatCount = 3 };
enum DateSyntax : std::int32_t { kBoostSyntax = 0, kQevraSyntax = 1, kDateSyntaxCount = 2 };
// The ISO (extended when asked) text of the date-time; the calendar's exception for an impossible date.
std::string IsoDateText(const DATETIME_VALUE& value, bool extended);
// The date-time written through a Boost.DateTime facet of the format, in the classic locale.
std::string BoostDateText(const DATETIME_VALUE& value, const std::string& format);
}  // namespace strings

class CFormatDateAsStringImpl final : public strings::CStringsBlock {
public:
    explicit CFormatDateAsStringImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    static constexpr const char* kDefaultCustomFormat = "%Y-%m-%d %H:%M:%S%F%Q";

    IString* m_output = nullptr;
    IString* m_custom = nullptr;
    IDateTime* m_input = nullptr;
    IInt* m_format = nullptr;
    IInt* m_mode = nullptr;
    std::int32_t m_modeDefault = strings::kQevraSyntax;
};

}  // namespace Qev
