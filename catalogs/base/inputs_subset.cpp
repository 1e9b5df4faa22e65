#include "catalogs/base/inputs_subset.h"
#include "sdk/block_limits.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace Qev {

using namespace base;

namespace {

std::string Formatted(const char* format, std::int32_t index)
{
    char text[48];
    std::snprintf(text, sizeof text, format, index);
    return text;
}

}  // namespace

std::vector<std::string> base::SubsetTokens(const std::string& text)
{
    std::vector<std::string> tokens;
    if (text.empty())
        return tokens;
    std::string token;
    bool quoted = false;
    for (char c : text) {
        if (c == '\'' || c == '"')
            quoted = !quoted;
        else if (c == ' ' && !quoted)
            tokens.push_back(std::exchange(token, {}));
        else
            token += c;
    }
    tokens.push_back(token);
    return tokens;
}

CInputsSubset::CInputsSubset(const OBJECT_CREATIONCTX* context) : CBaseBlock(context)
{
    GetSchedulingInfo()->SetEventBasedActivation(true);
}

void CInputsSubset::AddInput(std::int32_t index)
{
    const std::string id = Formatted("input_%02d", index);
    RegisterInput(pin_info(id)
                      .name(Formatted("Input%02d", index))
                      .description(Formatted("Input %02d.", index))
                      .double_type());
    SetActivatingInput(id.c_str(), true);
}

void CInputsSubset::AddOutput(std::int32_t index)
{
    RegisterOutput(pin_info(Formatted("output_%02d", index))
                       .name(Formatted("Output%02d", index))
                       .description(Formatted("Output %02d.", index))
                       .double_type());
}

void CInputsSubset::InitSignature()
{
    m_n = kDefaultInputs;
    pin_info inputs("input_num");
    inputs.name("num_inputs").description("number of inputs").run_time(false);
    inputs.int_domain(true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_inputCount = RegisterIntParameter(inputs, m_n);
    m_m = kDefaultOutputs;
    pin_info outputs("output_num");
    outputs.name("num_outputs").description("number of outputs").run_time(false);
    outputs.int_domain(true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_outputCount = RegisterIntParameter(outputs, m_m);
    m_subset = RegisterStringParameter(pin_info("output").name("subsetstring").description("subsetstring"), "");
    for (std::int32_t i = 0; i < m_n; ++i)
        AddInput(i);
    for (std::int32_t i = 0; i < m_m; ++i)
        AddOutput(i);
    m_inputs.assign(static_cast<std::size_t>(m_n), nullptr);
    m_outputs.assign(static_cast<std::size_t>(m_m), nullptr);
}

void CInputsSubset::CheckSignature()
{
    m_inputCount = GetParameterDatatype<IInt>("input_num");
    m_outputCount = GetParameterDatatype<IInt>("output_num");
    m_subset = GetParameterDatatype<IString>("output");
    m_n = m_inputCount->GetValue();
    m_m = m_outputCount->GetValue();
    for (std::int32_t i = 0; i < m_n; ++i) {
        const std::string id = Formatted("input_%02d", i);
        GetInputSignature(id.c_str());
        SetActivatingInput(id.c_str(), true);
    }
    for (std::int32_t i = 0; i < m_m; ++i)
        GetOutputSignature(Formatted("output_%02d", i).c_str());
    m_inputs.assign(static_cast<std::size_t>(std::max(m_n, 0)), nullptr);
    m_outputs.assign(static_cast<std::size_t>(std::max(m_m, 0)), nullptr);
}

void CInputsSubset::OnChangedParameter(const std::string& id)
{
    if (IsRunning())
        return;
    try {
        if (id == "input_num") {
            const std::int32_t n = m_inputCount->GetValue();
            if (m_outputCount->GetValue() >= n)
                return;
            for (std::int32_t i = 0; i < m_n; ++i)
                Signature().RemoveInput(Formatted("input_%02d", i).c_str());
            m_n = n;
            for (std::int32_t i = 0; i < m_n; ++i)
                AddInput(i);
            m_inputs.assign(static_cast<std::size_t>(m_n), nullptr);
            FireSignatureChanged();
        } else if (id == "output_num") {
            const std::int32_t m = m_outputCount->GetValue();
            if (m >= m_inputCount->GetValue())
                return;
            m_subset->SetValue("");
            for (std::int32_t i = 0; i < m_m; ++i)
                Signature().RemoveOutput(Formatted("output_%02d", i).c_str());
            m_m = m;
            for (std::int32_t i = 0; i < m_m; ++i)
                AddOutput(i);
            m_outputs.assign(static_cast<std::size_t>(std::max(m_m, 0)), nullptr);
            FireSignatureChanged();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CInputsSubset::OnInit()
{
    for (std::int32_t i = 0; i < m_n; ++i)
        m_inputs[static_cast<std::size_t>(i)] = GetInputDatatype<IDouble>(Formatted("input_%02d", i).c_str());
    for (std::int32_t i = 0; i < m_m; ++i)
        m_outputs[static_cast<std::size_t>(i)] = GetOutputDatatype<IDouble>(Formatted("output_%02d", i).c_str());
    return true;
}

bool CInputsSubset::OnExecute()
{
    try {
        const std::vector<std::string> tokens = SubsetTokens(m_subset->GetValue());
        if (static_cast<std::int32_t>(tokens.size()) != m_m)
            return true;
        std::vector<std::int32_t> indices;
        for (const std::string& token : tokens) {
            const long index = std::strtol(token.c_str(), nullptr, 10);
            if (index < 0 || index >= m_n) {
                NotifyWarning("The subset string names input %ld, which the block does not have.", index);
                return true;
            }
            indices.push_back(static_cast<std::int32_t>(index));
        }
        for (std::size_t k = 0; k < indices.size(); ++k) {
            m_outputs[k]->SetValue(m_inputs[static_cast<std::size_t>(indices[k])]->GetValue());
            Stamp(m_outputs[k]);
        }
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

}  // namespace Qev
