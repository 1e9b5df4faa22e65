#include "catalogs/base_strings/concatenate_strings_to_multiple_lines.h"

#include "catalogs/base_strings/strings_messages.h"

namespace Qev {

using namespace strings;

CConcatenateStringsToMultipleLines::CConcatenateStringsToMultipleLines(const OBJECT_CREATIONCTX* context)
    : CStringsBlock(context)
{
    ActivateOn({"input_string"});
}

void CConcatenateStringsToMultipleLines::InitSignature()
{
    pin_info lines("first_character");
    lines.name("Number of lines").description("Maximum number of lines to use");
    lines.int_domain(true).lower_bound(1, true);
    m_lineCount = RegisterIntParameter(lines, kDefaultLineCount);
    RegisterKernelInput(pin_info("input_string")
                            .name(IDS_INPUT_STRING)
                            .description("The line to add at the bottom of the page."),
                        "string");
    RegisterKernelOutput(pin_info("output_string")
                             .name("Output page")
                             .description("The last lines received, oldest first, joined by line feeds.")
                             .inplace_id("input_string"),
                         "string");
}

void CConcatenateStringsToMultipleLines::CheckSignature()
{
    m_lineCount = GetParameterDatatype<IInt>("first_character");
    GetInputSignature("input_string");
    GetInPlaceOutputSignature("output_string", "input_string");
}

void CConcatenateStringsToMultipleLines::DoneSignature() { m_lineCount = nullptr; }

bool CConcatenateStringsToMultipleLines::OnInit()
{
    return GuardInit([&] {
        m_input = GetInputDatatype<IString>("input_string");
        m_page.clear();
        return true;
    });
}

bool CConcatenateStringsToMultipleLines::OnExecute()
{
    return GuardExecuteAll([&] {
        const TIME now = GetClock()->GetTime();
        std::string line = m_input->GetValue();
        const std::int32_t lineCount = m_lineCount->GetValue();
        if (lineCount < 1)
            return true;
        if (m_page.size() >= static_cast<std::size_t>(lineCount))
            m_page.pop_front();
        m_page.push_back(std::move(line));
        std::string page;
        for (const std::string& kept : m_page) {
            if (!page.empty())
                page += '\n';
            page += kept;
        }
        m_input->SetValue(page.c_str());
        m_input->SetCreationTime(now);
        return true;
    });
}

void CConcatenateStringsToMultipleLines::OnDone()
{
    m_input = nullptr;
    m_page.clear();
}

}  // namespace Qev
