#include "catalogs/base_strings/string_to_int.h"

#include <charconv>

namespace Qev {

using namespace strings;

std::optional<std::int32_t> strings::ParseWholeInt(std::string_view text)
{
    // from_chars takes a minus sign but no plus sign.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

CStringToIntImpl::CStringToIntImpl(const OBJECT_CREATIONCTX* context) : CStringsBlock(context)
{
    ActivateOn({"input"});
}

void CStringToIntImpl::InitSignature()
{
    RegisterKernelInput(pin_info("input").name("InputString").description(
                            "The input string should contain only digits (optionally an initial sign) to be "
                            "convertible to int."),
                        "string");
    RegisterKernelOutput(pin_info("output").name("OutputInt").description("The integer number"), "int");
}

void CStringToIntImpl::CheckSignature()
{
    GetInputSignature("input");
    GetOutputSignature("output");
}

bool CStringToIntImpl::OnInit()
{
    return GuardPlain<ILogicException>(
        [&] {
            m_input = GetInputDatatype<IString>("input");
            m_output = GetOutputDatatype<IInt>("output");
            return true;
        },
        false);
}

bool CStringToIntImpl::OnExecute()
{
    if (const std::optional<std::int32_t> value = ParseWholeInt(m_input->GetValue())) {
        m_output->SetValue(*value);
        Stamp(m_output);
    }
    return true;
}

}  // namespace Qev
