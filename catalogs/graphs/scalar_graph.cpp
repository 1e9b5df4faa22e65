#include "catalogs/graphs/scalar_graph.h"

#include <algorithm>
#include <stdexcept>

#include "sdk/block_limits.h"

namespace Qev {

namespace {

constexpr const char* kNumInputs = "num_inputs";
constexpr const char* kVisibleSamples = "num_visible_samples";
constexpr const char* kInvisibleSamples = "num_invisible_samples";
constexpr std::int32_t kDefaultInputs = 1;

}  // namespace

void CBaseScalarGraph::InitSignature()
{
    CBaseGraphBlock::InitSignature();
    pin_info inputs(kNumInputs);
    inputs.name("Number of inputs")
        .description("Number of input data series. Each serie is drawn as a separate plot")
        .run_time(false)
        .int_domain(true)
        .lower_bound(1, true)
        .upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_num_inputs.reset(RegisterIntParameter(inputs, kDefaultInputs));
    OnChangedParameter(kNumInputs);
}

void CBaseScalarGraph::RegisterSampleCounts(std::int32_t visibleMinimum, const char* visibleDescription,
                                            counted<IInt>& visible, counted<IInt>& invisible)
{
    pin_info shown(kVisibleSamples);
    shown.bounds(BOUNDED_HISTORY, limits::kMaxWindowLength);
    shown.name("Visible samples").description(visibleDescription).int_domain(true).lower_bound(visibleMinimum, true);
    visible.reset(RegisterIntParameter(shown, kDefaultSampleCount));
    OnChangedParameter(kVisibleSamples);
    pin_info kept(kInvisibleSamples);
    kept.bounds(BOUNDED_HISTORY, limits::kMaxWindowLength);
    kept.name("Invisible samples")
        .description("Number of invisible samples, used for autoscale")
        .int_domain(true)
        .lower_bound(0, true);
    invisible.reset(RegisterIntParameter(kept, kDefaultSampleCount));
}

void CBaseScalarGraph::CheckSampleCounts(counted<IInt>& visible, counted<IInt>& invisible)
{
    visible.reset(GetParameterDatatype<IInt>(kVisibleSamples));
    OnChangedParameter(kVisibleSamples);
    invisible.reset(GetParameterDatatype<IInt>(kInvisibleSamples));
}

void CBaseScalarGraph::AddPlotInput(std::size_t index)
{
    const std::string id = InputId(index);
    RegisterInput(pin_info(id)
                      .name("Input " + std::to_string(index + 1))
                      .description("The scalar data of this input will be drawn in Plot " + std::to_string(index + 1))
                      .double_type());
    OnInputAdded(id);
    AddPlotParameters(index);
}

void CBaseScalarGraph::RemovePlotInput(std::size_t index)
{
    const std::string id = InputId(index);
    OnInputRemoved(id);
    RemoveInput(id.c_str());
    RemovePlotParameters(index);
}

void CBaseScalarGraph::CheckSignature()
{
    CBaseGraphBlock::CheckSignature();
    m_num_inputs.reset(GetParameterDatatype<IInt>(kNumInputs));
    m_input_count = m_num_inputs->GetValue();
    m_graph_info->SetNumPlots(m_input_count);
    for (std::int32_t i = 0; i < m_input_count; ++i) {
        const std::string id = InputId(std::size_t(i));
        GetInputSignature(id.c_str());
        ReadPlotParameters(std::size_t(i));
        OnInputAdded(id);
    }
}

void CBaseScalarGraph::DoneSignature()
{
    CBaseGraphBlock::DoneSignature();
    m_num_inputs.reset();
    m_input_count = 0;
}

void CBaseScalarGraph::OnChangedParameter(const std::string& id)
{
    if (id == kNumInputs) {
        // Design time only: nothing runs or draws.
        ChangePlotCount(
            m_input_count, m_num_inputs->GetValue(), [this](std::size_t i) { AddPlotInput(i); },
            [this](std::size_t i) { RemovePlotInput(i); });
        return;
    }
    const std::lock_guard lock(m_mutex);
    if (!ApplyPlotParameters(m_input_count, id))
        CBaseGraphBlock::OnChangedParameter(id);
}

bool CBaseScalarGraph::OnInit()
{
    if (!CBaseGraphBlock::OnInit())
        return false;
    m_input_count = m_num_inputs->GetValue();
    std::vector<counted<IDouble>> inputs;
    for (std::int32_t i = 0; i < m_input_count; ++i)
        inputs.emplace_back(GetInputDatatype<IDouble>(InputId(std::size_t(i)).c_str()));
    {
        const std::lock_guard graph(m_mutex);
        for (std::int32_t i = 0; i < m_input_count && std::size_t(i) < m_graph_info->GetNumPlots(); ++i)
            m_graph_info->GetPlot(std::size_t(i)).SetNumStrokes(1);
    }
    const std::lock_guard samples(m_sample_mutex);
    m_inputs = std::move(inputs);
    m_input_index.clear();
    for (std::int32_t i = 0; i < m_input_count; ++i) {
        const std::string id = InputId(std::size_t(i));
        m_input_index[id] = i;
        GetInputSignature(id.c_str())->SetCallback(this);
    }
    m_accepting = true;
    return true;
}

void CBaseScalarGraph::OnInputValue(IInputPinSignature* input, IDatatype* value)
{
    const std::lock_guard lock(m_sample_mutex);
    if (!m_accepting)
        return;
    const auto found = m_input_index.find(input ? input->GetID() : "");
    if (found == m_input_index.end())
        throw std::invalid_argument(std::string("No input \"") + (input ? input->GetID() : "") + "\" is plotted");
    AddSample(found->second, interface_cast<IDouble>(value));
}

void CBaseScalarGraph::OnDone()
{
    {
        const std::lock_guard lock(m_sample_mutex);
        m_accepting = false;
        auto* inputs = Signature().GetInputs();
        for (std::int32_t i = 0; i < m_input_count; ++i) {
            const std::string id = InputId(std::size_t(i));
            if (inputs->Contains(id.c_str()))
                inputs->GetItem(id.c_str())->SetCallback(nullptr);
        }
        m_input_index.clear();
        m_inputs.clear();
    }
    CBaseGraphBlock::OnDone();
}

}  // namespace Qev
