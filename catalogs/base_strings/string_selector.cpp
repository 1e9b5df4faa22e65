#include "catalogs/base_strings/string_selector.h"
#include "sdk/block_limits.h"

#include <cstdio>
#include <string>

namespace Qev {

namespace {
std::string Printed(const char* format, std::int32_t index)
{
    char text[64];
    std::snprintf(text, sizeof text, format, index);
    return text;
}
std::string StringID(std::int32_t index) { return Printed("string_%02d", index); }
}  // namespace

CStringSelector::CStringSelector(const OBJECT_CREATIONCTX* context) : CStringsBlock(context)
{
    ActivateOn({"select"}, true);
}

void CStringSelector::AddStringParameters(std::int32_t count)
{
    m_strings.assign(static_cast<std::size_t>(count), nullptr);
    for (std::int32_t i = 0; i < count; ++i)
        m_strings[static_cast<std::size_t>(i)] = RegisterStringParameter(pin_info(StringID(i))
                                                                             .name(Printed("string%02d", i))
                                                                             .description(Printed("String %02d.", i))
                                                                             .design_time(true)
                                                                             .run_time(true),
                                                                         "");
}

void CStringSelector::InitSignature()
{
    RegisterKernelOutput(pin_info("output_string").name("SelectedString").description("String selected from parameters."),
                         "string");
    RegisterKernelInput(pin_info("select").name("Selector").description("Index of parameter string to select."), "int");
    pin_info count("num_string");
    count.name("StringNumber").description("Number of strings from which select the output one.").run_time(false);
    count.int_domain(true).lower_bound(kDefaultCount, true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_countParameter = RegisterIntParameter(count, kDefaultCount);
    m_count = kDefaultCount;
    AddStringParameters(m_count);
}

void CStringSelector::CheckSignature()
{
    m_countParameter = GetParameterDatatype<IInt>("num_string");
    m_count = m_countParameter->GetValue();
    m_strings.assign(static_cast<std::size_t>(std::max(m_count, 0)), nullptr);
    for (std::int32_t i = 0; i < m_count; ++i)
        m_strings[static_cast<std::size_t>(i)] = GetParameterDatatype<IString>(StringID(i).c_str());
    GetOutputSignature("output_string");
    GetInputSignature("select");
}

void CStringSelector::OnChangedParameter(const std::string& id)
{
    if (!IsRunning() && id == "num_string") {
        for (std::int32_t i = 0; i < m_count; ++i)
            RemoveParameter(StringID(i).c_str());
        m_count = m_countParameter->GetValue();
        AddStringParameters(m_count);
        FireSignatureChanged();
    }
    for (std::int32_t i = 0; i < m_count; ++i)
        if (id == StringID(i))
            RequestActivation();
}

bool CStringSelector::OnInit()
{
    return GuardInit([&] {
        m_output = GetOutputDatatype<IString>("output_string");
        m_select = GetInputDatatype<IInt>("select");
        RequestActivation();
        return true;
    });
}

bool CStringSelector::OnExecute()
{
    return GuardExecute([&] {
        m_index = m_select->GetValue();
        if (m_index < 0 || m_index >= m_count) {
            NotifyMessage(MESSAGE_LEVEL_WARNING, "Index out of range");
            return true;
        }
        m_output->SetValue(m_strings[static_cast<std::size_t>(m_index)]->GetValue());
        Stamp(m_output);
        return true;
    });
}

}  // namespace Qev
