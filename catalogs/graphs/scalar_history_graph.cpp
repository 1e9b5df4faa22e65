#include "catalogs/graphs/scalar_history_graph.h"

namespace Qev {

namespace {

constexpr const char* kXAxisMode = "x_axis_mode";
constexpr const char* kWrapMarkerVisible = "wrap_marker_visible";
constexpr const char* kWrapMarker = "wrap_marker";

}  // namespace

CScalarHistoryGraph::CScalarHistoryGraph(const OBJECT_CREATIONCTX* context) : CBaseScalarGraph(context)
{
    // The kind drives the X range itself: no autoscale, no range parameters.
    m_graph_info->GetXAxis().SetMarkerVisible(true);
    m_graph_info->GetXAxis().SetRangeMode(RANGE_FIXED);
}

bool CScalarHistoryGraph::OnInit()
{
    if (!CBaseScalarGraph::OnInit())
        return false;
    const std::lock_guard samples(m_sample_mutex);
    m_last_values.assign(std::size_t(m_input_count), 0.0);
    return true;
}

void CScalarHistoryGraph::OnDone()
{
    {
        const std::lock_guard samples(m_sample_mutex);
        m_last_values.clear();
    }
    CBaseScalarGraph::OnDone();
}

void CScalarHistoryGraph::RegisterModeParameters()
{
    pin_info mode(kXAxisMode);
    mode.name("X axis mode")
        .description("Determine the data behaviour along the X axis:\n  - Fixed: the samples scroll but the grid is "
                     "fixed\n  - Scrolling: the samples scroll along with the grid\n  - Wrap Around: the data wraps "
                     "around, no scrolling at all")
        .combo({"Fixed", "Scrolling", "Wrap Around"}, true, true);
    m_x_axis_mode.reset(RegisterIntParameter(mode, X_AXIS_FIXED));
    m_wrap_marker_visible.reset(RegisterBoolParameter(
        pin_info(kWrapMarkerVisible)
            .name("Wrap Marker Visible")
            .description("When the x axis is in Wrap Around mode, show/hide the last sample marker"),
        m_graph_info->GetXAxis().GetMarkerVisible()));
    RegisterLineParameters(kWrapMarker, "Wrap Marker");
    SetLineParameters(kWrapMarker, m_graph_info->GetXAxis().GetMarkerLine());
}

void CScalarHistoryGraph::CheckModeParameters()
{
    m_x_axis_mode.reset(GetParameterDatatype<IInt>(kXAxisMode));
    m_wrap_marker_visible.reset(GetParameterDatatype<IBool>(kWrapMarkerVisible));
    m_graph_info->GetXAxis().SetMarkerVisible(m_wrap_marker_visible->GetValue());
    m_graph_info->GetXAxis().SetMarkerLine(GetLineParameters(kWrapMarker));
}

void CScalarHistoryGraph::ReleaseModeParameters()
{
    m_x_axis_mode.reset();
    m_wrap_marker_visible.reset();
}

bool CScalarHistoryGraph::ApplyMarkerParameter(const std::string& id)
{
    if (id == kWrapMarkerVisible && m_wrap_marker_visible) {
        const std::lock_guard lock(m_mutex);
        m_graph_info->GetXAxis().SetMarkerVisible(m_wrap_marker_visible->GetValue());
        return true;
    }
    if (IsLineParameter(kWrapMarker, id)) {
        const std::lock_guard lock(m_mutex);
        m_graph_info->GetXAxis().SetMarkerLine(GetLineParameters(kWrapMarker));
        return true;
    }
    return false;
}

void CScalarHistoryGraph::SetStrokesForMode()
{
    const std::int32_t mode = Mode();
    if (mode != X_AXIS_FIXED && mode != X_AXIS_SCROLLING && mode != X_AXIS_WRAP_AROUND)
        return;
    for (CGraphPlot& plot : m_graph_info->GetPlots())
        plot.SetNumStrokes(mode == X_AXIS_WRAP_AROUND ? 3 : 1);
}

std::vector<StrokePtr>* CScalarHistoryGraph::StrokesOf(std::size_t plot, std::size_t count)
{
    if (plot >= m_graph_info->GetNumPlots())
        return nullptr;
    std::vector<StrokePtr>& strokes = m_graph_info->GetPlot(plot).GetStrokes();
    return strokes.size() >= count ? &strokes : nullptr;
}

}  // namespace Qev
