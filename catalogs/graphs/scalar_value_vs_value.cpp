#include "catalogs/graphs/scalar_value_vs_value.h"

#include <cstring>

namespace Qev {

namespace {

constexpr const char* kVisible = "num_visible_samples";

}  // namespace

CScalarValueVsValue::CScalarValueVsValue(const OBJECT_CREATIONCTX* context) : CBaseScalarGraph(context)
{
    m_graph_info->GetXAxis().SetMarkerVisible(false);
    m_has_x_axis_range = true;
}

void CScalarValueVsValue::InitSignature()
{
    RegisterInput(pin_info(kReferenceInput)
                      .name("Reference Input")
                      .description("The reference input will be used as the x axis value for the input values (used "
                                   "as the y axis values)")
                      .double_type());
    RegisterSampleCounts(1, "Number visible of samples", m_num_visible_samples, m_num_invisible_samples);
    CBaseScalarGraph::InitSignature();
}

void CScalarValueVsValue::CheckSignature()
{
    CBaseScalarGraph::CheckSignature();
    GetInputSignature(kReferenceInput);
    CheckSampleCounts(m_num_visible_samples, m_num_invisible_samples);
}

void CScalarValueVsValue::DoneSignature()
{
    CBaseScalarGraph::DoneSignature();
    m_num_visible_samples.reset();
    m_num_invisible_samples.reset();
}

std::int32_t CScalarValueVsValue::Visible() const
{
    return m_num_visible_samples ? m_num_visible_samples->GetValue() : kDefaultSampleCount;
}

std::int32_t CScalarValueVsValue::Invisible() const
{
    return m_num_invisible_samples ? m_num_invisible_samples->GetValue() : kDefaultSampleCount;
}

void CScalarValueVsValue::OnChangedParameter(const std::string& id)
{
    if (!(id == kVisible && ResetIfInitialized()))
        CBaseScalarGraph::OnChangedParameter(id);
}

void CScalarValueVsValue::OnInputValue(IInputPinSignature* input, IDatatype* value)
{
    if (!input || std::strcmp(input->GetID(), kReferenceInput) != 0) {
        CBaseScalarGraph::OnInputValue(input, value);
        return;
    }
    const std::lock_guard lock(m_sample_mutex);
    if (!IsAccepting())
        return;
    m_reference_value = interface_cast<IDouble>(value)->GetValue();
}

bool CScalarValueVsValue::OnInit()
{
    if (!CBaseScalarGraph::OnInit())
        return false;
    {
        const std::lock_guard samples(m_sample_mutex);
        m_reference_value = 0.0;
        m_pending.resize(std::size_t(m_input_count));
    }
    GetInputSignature(kReferenceInput)->SetCallback(this);
    const std::lock_guard lock(m_mutex);
    Reset();
    return true;
}

void CScalarValueVsValue::OnDone()
{
    if (Signature().GetInputs()->Contains(kReferenceInput))
        GetInputSignature(kReferenceInput)->SetCallback(nullptr);
    {
        const std::lock_guard samples(m_sample_mutex);
        m_pending.clear();
    }
    CBaseScalarGraph::OnDone();
}

void CScalarValueVsValue::Reset()
{
    CBaseScalarGraph::Reset();
    for (CGraphPlot& plot : m_graph_info->GetPlots()) {
        plot.SetNumStrokes(2);
        plot.GetStroke(1).visible = false;
    }
}

void CScalarValueVsValue::AddSample(std::int32_t index, IDouble* value)
{
    const std::size_t i = std::size_t(index);
    if (value && i < m_pending.size())
        m_pending[i].push_back({m_reference_value, value->GetValue()});
}

bool CScalarValueVsValue::OnExecute()
{
    if (!CBaseScalarGraph::OnExecute())
        return false;
    const std::lock_guard graph(m_mutex);
    const std::lock_guard samples(m_sample_mutex);
    const std::size_t visible = std::size_t(Visible()), invisible = std::size_t(Invisible());
    for (std::size_t i = 0; i < m_pending.size() && i < m_graph_info->GetNumPlots(); ++i) {
        CGraphPlot& plot = m_graph_info->GetPlot(i);
        if (plot.GetNumStrokes() < 2) {
            m_pending[i].clear();
            continue;
        }
        auto& shown = plot.GetStroke(0).points;
        auto& hidden = plot.GetStroke(1).points;
        shown.insert(shown.end(), m_pending[i].begin(), m_pending[i].end());
        while (shown.size() > visible) {
            hidden.push_back(shown.front());
            shown.pop_front();
        }
        while (hidden.size() > invisible)
            hidden.pop_front();
        m_pending[i].clear();
    }
    if (m_graph_info->Autoscale())
        InvalidateRenderer();
    return true;
}

}  // namespace Qev
