#include "catalogs/base_strings/tokenize_string.h"

#include <boost/tokenizer.hpp>

#include "sdk/typed_access.h"

namespace Qev {

using namespace strings;

std::vector<std::string> strings::Tokenize(const std::string& text, const std::string& delimiters)
{
    const boost::char_separator<char> separator(delimiters.c_str(), "", boost::drop_empty_tokens);
    const boost::tokenizer<boost::char_separator<char>> tokens(text, separator);
    return {tokens.begin(), tokens.end()};
}

CTokenizeString::CTokenizeString(const OBJECT_CREATIONCTX* context) : CStringsBlock(context)
{
    ActivateOn({"input_string"}, true);
}

void CTokenizeString::InitSignature()
{
    RegisterKernelInput(pin_info("input_string").name("InputString").description("String that will be tokenized."),
                        "string");
    RegisterKernelOutput(pin_info("output_list").name("OutputList").description("List of substrings."), "list");
    m_separator = RegisterStringParameter(
        pin_info("separator_string")
            .name("Separator")
            .description("Character that separate InputString into substrings."),
        kDefaultSeparator);
    m_newline = RegisterBoolParameter(
        pin_info("newline_as_separator")
            .name("Is NewLine Separator")
            .description("Whether the newline character is included in the separators."),
        false);
    m_tab = RegisterBoolParameter(pin_info("tab_as_separator")
                                      .name("Is Tab Separator")
                                      .description("Whether the tab character is included in the separators."),
                                  false);
}

void CTokenizeString::DoneSignature()
{
    m_separator = nullptr;
    m_newline = nullptr;
    m_tab = nullptr;
}

void CTokenizeString::CheckSignature()
{
    m_separator = GetParameterDatatype<IString>("separator_string");
    m_newline = GetParameterDatatype<IBool>("newline_as_separator");
    m_tab = GetParameterDatatype<IBool>("tab_as_separator");
    GetOutputSignature("output_list");
    GetInputSignature("input_string");
}

bool CTokenizeString::OnInit()
{
    return GuardInit([&] {
        m_output = GetOutputDatatype<IList>("output_list");
        m_input = GetInputDatatype<IString>("input_string");
        auto* list = static_cast<IDatatype*>(m_output);
        list->Done();
        list->Init(StringListInitInfo().get());
        m_item = NewString();
        return true;
    });
}

bool CTokenizeString::OnExecute()
{
    return GuardExecute([&] {
        m_output->Clear();
        const std::string text = m_input->GetValue();
        if (!text.empty()) {
            std::string delimiters = m_separator->GetValue();
            if (m_newline->GetValue())
                delimiters += '\n';
            if (m_tab->GetValue())
                delimiters += '\t';
            for (const std::string& token : Tokenize(text, delimiters)) {
                m_item->SetValue(token.c_str());
                m_output->PushBack(m_item.get());
            }
        }
        Stamp(m_output);
        return true;
    });
}

void CTokenizeString::OnDone()
{
    m_item.reset();
    m_output = nullptr;
    m_input = nullptr;
}

}  // namespace Qev
