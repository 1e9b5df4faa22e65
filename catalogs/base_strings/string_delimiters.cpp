#include "catalogs/base_strings/string_delimiters.h"

#include <string>

namespace Qev {

CStringDelimiters::CStringDelimiters(const OBJECT_CREATIONCTX* context) : CStringsBlock(context)
{
    ActivateOn({"input_string"});
}

void CStringDelimiters::InitSignature()
{
    RegisterKernelInput(pin_info("input_string").name("InputString").description("Input string to delimit"), "string");
    RegisterKernelOutput(pin_info("output_string").name("OutputString").description("Output string delimited"),
                         "string");
    m_begin = RegisterStringParameter(pin_info("begin").name("Begin").description("First delimiter"), kDefaultDelimiter);
    m_end = RegisterStringParameter(pin_info("end").name("End").description("Second delimiter"), kDefaultDelimiter);
}

void CStringDelimiters::CheckSignature()
{
    m_begin = GetParameterDatatype<IString>("begin");
    m_end = GetParameterDatatype<IString>("end");
    GetInputSignature("input_string");
    GetOutputSignature("output_string");
}

bool CStringDelimiters::OnInit()
{
    return GuardInit([&] {
        m_input = GetInputDatatype<IString>("input_string");
        m_output = GetOutputDatatype<IString>("output_string");
        return true;
    });
}

bool CStringDelimiters::OnExecute()
{
    return GuardExecute([&] {
        const std::string text = std::string(m_begin->GetValue()) + m_input->GetValue() + m_end->GetValue();
        m_output->SetValue(text.c_str());
        Stamp(m_output);
        return true;
    });
}

void CStringDelimiters::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
