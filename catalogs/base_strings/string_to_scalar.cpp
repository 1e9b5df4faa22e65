#include "catalogs/base_strings/string_to_scalar.h"

#include "catalogs/base_strings/string_to_int.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <optional>

namespace Qev {

using namespace strings;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<double> WholeDouble(const std::string& text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

std::string strings::ExtractNumberText(std::string_view text)
{
    std::string number;
    bool digitSeen = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            number += c;
            digitSeen = true;
        } else if (c == '.') {
            if (i + 1 < text.size() && IsDigit(text[i + 1]))
                number += c;
        } else if (digitSeen) {
            break;
        }
    }
    return number;
}

std::int32_t strings::ScaleAfterSemicolon(std::string_view text)
{
    const std::size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos)
        return 0;
    // atoi in the C locale, without its undefined overflow: held to the int range.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string rest(text.substr(semicolon + 1));
    const long long value = strtoll_l(rest.c_str(), nullptr, 10, cLocale);
    constexpr long long kMin = std::numeric_limits<std::int32_t>::min();
    constexpr long long kMax = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value < kMin ? kMin : value > kMax ? kMax : value);
}

CStringToScalar::CStringToScalar(const OBJECT_CREATIONCTX* context) : CStringsBlock(context)
{
    ActivateOn({"input"});
}

void CStringToScalar::DeclareOutput(std::int32_t mode)
{
    pin_info output("output");
    if (mode == kDouble)
        output.name("Double").description("String converted to double").type_class_id("double");
    else if (mode == kInt)
        output.name("Integer").description("String converted to integer").type_class_id("int");
    else
        output.name("PhysicalDouble").description("String converted to physical double").type_class_id("physical_double");
    RegisterOutput(output.type_catalog_id(kKernel));
}

void CStringToScalar::InitSignature()
{
    RegisterKernelInput(pin_info("input").name("InputString").description(
                            "The input string should contain only digits (optionally an initial sign) to be "
                            "convertible to int."),
                        "string");
    DeclareOutput(kDouble);
    pin_info mode("mode");
    mode.name("Mode").description("Mode").run_time(false);
    mode.combo(kModeCount, true, true).item(kDouble, "Double").item(kInt, "Int").item(kPhysicalDouble, "PhysicalDouble");
    m_mode = RegisterIntParameter(mode, kDouble);
}

void CStringToScalar::CheckSignature()
{
    GetInputSignature("input");
    GetOutputSignature("output");
    m_mode = GetParameterDatatype<IInt>("mode");
}

void CStringToScalar::OnChangedParameter(const std::string& id)
{
    if (IsRunning() || id != "mode")
        return;
    Signature().RemoveOutput("output");
    DeclareOutput(m_mode->GetValue());
    FireSignatureChanged();
}

bool CStringToScalar::OnInit()
{
    return GuardPlain<ILogicException>(
        [&] {
            m_input = GetInputDatatype<IString>("input");
            m_intOutput = nullptr;
            m_doubleOutput = nullptr;
            m_physicalOutput = nullptr;
            const std::int32_t mode = m_mode->GetValue();
            if (mode == kDouble)
                m_doubleOutput = GetOutputDatatype<IDouble>("output");
            else if (mode == kInt)
                m_intOutput = GetOutputDatatype<IInt>("output");
            else
                m_physicalOutput = GetOutputDatatype<IPhysicalDouble>("output");
            return true;
        },
        false);
}

bool CStringToScalar::OnExecute()
{
    const std::string text = m_input->GetValue();
    const std::string number = ExtractNumberText(text);
    if (m_doubleOutput) {
        if (const std::optional<double> value = WholeDouble(number)) {
            m_doubleOutput->SetValue(*value);
            Stamp(m_doubleOutput);
        }
    } else if (m_intOutput) {
        if (const std::optional<std::int32_t> value = ParseWholeInt(number)) {
            m_intOutput->SetValue(*value);
            Stamp(m_intOutput);
        }
    } else if (m_physicalOutput) {
        if (const std::optional<double> value = WholeDouble(number)) {
            m_physicalOutput->SetValue(*value);
            m_physicalOutput->SetScale(ScaleAfterSemicolon(text));
            Stamp(m_physicalOutput);
        }
    }
    return true;
}

}  // namespace Qev
