#include "catalogs/base_strings/compare_with_string.h"

#include <boost/regex.hpp>

namespace Qev {

namespace {
// Any characters followed by any number of dots: matches every string.
constexpr const char* kMatchAll = ".*\\.*";
constexpr const char* kPatternDescription =
    "String for comaparison. (use regular expression syntax in Perl syntax: "
    "https://www.boost.org/doc/libs/release/libs/regex/doc/html/boost_regex/syntax/perl_syntax.html"
    "). For example, .* pattern matches any number of characters, thus behaving similarly to the * pattern.So "
    "if you need to find objects with label starting with 'point' substring, you can write (point).* nstead, if "
    "you need to find objects with label containing 'point' substring, you can write .*(point).* ";
}  // namespace

CCompareWithString::CCompareWithString(const OBJECT_CREATIONCTX* context) : CStringsBlock(context)
{
    ActivateOn({"input_string"});
}

void CCompareWithString::InitSignature()
{
    RegisterKernelInput(pin_info("input_string").name("InputString").description("Input string to compare"),
                        "string");
    RegisterKernelOutput(pin_info("output_comparison")
                             .name("CompareValue")
                             .description("If string are the same, output value is 1. Otherwise is 0. "),
                         "bool");
    m_pattern = RegisterStringParameter(
        pin_info("compare_string").name("Label").description(kPatternDescription).design_time(true).run_time(true),
        "");
}

void CCompareWithString::CheckSignature()
{
    m_pattern = GetParameterDatatype<IString>("compare_string");
    GetInputSignature("input_string");
    GetOutputSignature("output_comparison");
}

bool CCompareWithString::OnInit()
{
    return GuardInit([&] {
        m_input = GetInputDatatype<IString>("input_string");
        m_output = GetOutputDatatype<IBool>("output_comparison");
        return true;
    });
}

bool CCompareWithString::OnExecute()
{
    return GuardExecute([&] {
        std::string pattern = m_pattern->GetValue();
        if (pattern.empty())
            pattern = kMatchAll;
        // An invalid expression throws the library's error, reported by the block base.
        const boost::regex expression(pattern, boost::regex::perl);
        m_output->SetValue(boost::regex_match(std::string(m_input->GetValue()), expression));
        Stamp(m_output);
        return true;
    });
}

void CCompareWithString::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
