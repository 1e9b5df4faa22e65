#include "catalogs/base_strings/extract_substring.h"

#include <algorithm>

#include "catalogs/base_strings/strings_messages.h"

namespace Qev {

using namespace strings;

std::string_view strings::ExtractSubstring(std::string_view text, std::int32_t first, std::int32_t last)
{
    std::int64_t from = first < 1 ? 0 : first;
    std::int64_t to = last;
    if (from > to && to >= 0)
        std::swap(from, to);
    const auto length = static_cast<std::int64_t>(text.size());
    from = std::min(from, length);
    if (to < 0)
        return text.substr(static_cast<std::size_t>(from));
    to = std::min(to, length);
    return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

CExtractSubstringImpl::CExtractSubstringImpl(const OBJECT_CREATIONCTX* context) : CStringsBlock(context)
{
    ActivateOn({"input_string"});
}

void CExtractSubstringImpl::InitSignature()
{
    m_first = RegisterIntParameter(
        pin_info("first_character").name(IDS_FIRST_CHARACTER).description(IDS_FIRST_CHARACTER_DESCRIPTION),
        kDefaultFirst);
    m_last = RegisterIntParameter(
        pin_info("last_character").name(IDS_LAST_CHARACTER).description(IDS_LAST_CHARACTER_DESCRIPTION),
        kDefaultLast);
    RegisterKernelInput(pin_info("input_string").name(IDS_INPUT_STRING).description(IDS_SUBSTRING_INPUT_DESCRIPTION),
                        "string");
    RegisterKernelOutput(pin_info("output_string")
                             .name(IDS_OUTPUT_SUBSTRING)
                             .description(IDS_OUTPUT_SUBSTRING_DESCRIPTION)
                             .inplace_id("input_string"),
                         "string");
}

void CExtractSubstringImpl::CheckSignature()
{
    m_first = GetParameterDatatype<IInt>("first_character");
    m_last = GetParameterDatatype<IInt>("last_character");
    GetInputSignature("input_string");
    GetInPlaceOutputSignature("output_string", "input_string");
}

void CExtractSubstringImpl::DoneSignature()
{
    m_first = nullptr;
    m_last = nullptr;
}

bool CExtractSubstringImpl::OnInit()
{
    return GuardInit([&] {
        m_input = GetInputDatatype<IString>("input_string");
        return true;
    });
}

bool CExtractSubstringImpl::OnExecute()
{
    return GuardExecuteAll([&] {
        const TIME now = GetClock()->GetTime();
        const std::string result(ExtractSubstring(m_input->GetValue(), m_first->GetValue(), m_last->GetValue()));
        m_input->SetValue(result.c_str());
        m_input->SetCreationTime(now);
        return true;
    });
}

void CExtractSubstringImpl::OnDone() { m_input = nullptr; }

}  // namespace Qev
