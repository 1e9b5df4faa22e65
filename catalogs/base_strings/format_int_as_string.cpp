#include "catalogs/base_strings/format_int_as_string.h"

#include <charconv>

namespace Qev {

using namespace strings;

std::string strings::FormatFilledInt(std::int32_t value, std::int32_t width, const std::string& fill,
                                     std::size_t maxBytes)
{
    char digits[16];
    const std::size_t length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    std::string text;
    if (width > 0 && static_cast<std::size_t>(width) > length) {
        const std::size_t count = static_cast<std::size_t>(width) - length;
        // count < 2^31 and a fill's size < 2^63: the product stays in 64 bits
        // unless the fill alone passes the bound.
        if (length > maxBytes || fill.size() > maxBytes || count * fill.size() > maxBytes - length)
            throw CLogicExceptionImpl("FormatIntAsString: the width %d with the fill of %zu byte(s) makes a text "
                                      "longer than %zu bytes\n",
                                      static_cast<int>(width), fill.size(), maxBytes);
        text.reserve(count * fill.size() + length);
        for (std::size_t i = 0; i < count; ++i)
            text += fill;
    }
    text.append(digits, length);
    return text;
}

CFormatIntAsStringImpl::CFormatIntAsStringImpl(const OBJECT_CREATIONCTX* context) : CStringsBlock(context)
{
    ActivateOn({"input"});
}

void CFormatIntAsStringImpl::InitSignature()
{
    pin_info width("num_character");
    width.name("NumCharacter").description("Number of character");
    // The width of the text made, in fill characters of a byte at least.
    width.int_domain(true).lower_bound(0, true);
    width.bounds(BOUNDED_MEMORY, static_cast<double>(kMaxOutputBytes));
    m_width = RegisterIntParameter(width, kDefaultWidth);
    m_fill = RegisterStringParameter(pin_info("format_string").name("FormatString").description("Specifies character to add"),
                                     kDefaultFill);
    RegisterKernelInput(pin_info("input").name("Input").description("Input"), "int");
    RegisterKernelOutput(pin_info("output").name("Output").description("Output"), "string");
}

void CFormatIntAsStringImpl::CheckSignature()
{
    m_fill = GetParameterDatatype<IString>("format_string");
    m_width = GetParameterDatatype<IInt>("num_character");
    GetInputSignature("input");
    GetOutputSignature("output");
}

bool CFormatIntAsStringImpl::OnInit()
{
    return GuardPlain<ILogicException>(
        [&] {
            m_input = GetInputDatatype<IInt>("input");
            m_output = GetOutputDatatype<IString>("output");
            return true;
        },
        false);
}

bool CFormatIntAsStringImpl::OnExecute()
{
    return GuardPlain<IException>(
        [&] {
            m_output->SetValue(FormatFilledInt(m_input->GetValue(), m_width->GetValue(), m_fill->GetValue()).c_str());
            Stamp(m_output);
            return true;
        },
        true);
}

}  // namespace Qev
