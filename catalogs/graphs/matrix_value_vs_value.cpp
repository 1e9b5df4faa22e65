#include "catalogs/graphs/matrix_value_vs_value.h"

#include <algorithm>

namespace Qev {

namespace {

constexpr const char* kXAxisIndex = "x_axis_sample_index";

}  // namespace

CMatrixValueVsValue::CMatrixValueVsValue(const OBJECT_CREATIONCTX* context) : CBaseMatrixGraph(context)
{
    m_graph_info->GetXAxis().SetMarkerVisible(false);
    m_has_x_axis_range = true;
    m_has_x_axis_scale = true;
}

void CMatrixValueVsValue::InitSignature()
{
    pin_info index(kXAxisIndex);
    index.name("X Axis Index")
        .description("Specify the matrix row/column index of the entries that will be used as the values for the x "
                     "axis of all the plots")
        .int_domain(true)
        .lower_bound(0, true);
    m_x_axis_index.reset(RegisterIntParameter(index, 0));
    CBaseMatrixGraph::InitSignature();
}

void CMatrixValueVsValue::CheckSignature()
{
    CBaseMatrixGraph::CheckSignature();
    m_x_axis_index.reset(GetParameterDatatype<IInt>(kXAxisIndex));
}

void CMatrixValueVsValue::DoneSignature()
{
    CBaseMatrixGraph::DoneSignature();
    m_x_axis_index.reset();
}

bool CMatrixValueVsValue::OnInit()
{
    if (!CBaseMatrixGraph::OnInit())
        return false;
    const MatrixData data = GetMatrixData();
    if (data.rows < 2 || data.columns < 2) {
        NotifyError("Insufficient number of rows/columns for the input matrix\n");
        return false;
    }
    const std::lock_guard lock(m_mutex);
    Reset();
    return true;
}

void CMatrixValueVsValue::Reset()
{
    CBaseMatrixGraph::Reset();
    const MatrixData data = GetMatrixData();
    ApplyPlotSettings(std::max(0, (m_by_row ? data.rows : data.columns) - 1));
    for (CGraphPlot& plot : m_graph_info->GetPlots())
        plot.SetNumStrokes(1);
}

bool CMatrixValueVsValue::OnExecute()
{
    if (!CBaseMatrixGraph::OnExecute())
        return false;
    const std::lock_guard lock(m_mutex);
    FollowInputShape();
    const MatrixData data = GetMatrixData();
    const std::int32_t a = m_x_axis_index ? m_x_axis_index->GetValue() : 0;
    const std::int32_t lines = m_by_row ? data.rows : data.columns;
    if (a >= lines) {
        for (CGraphPlot& plot : m_graph_info->GetPlots())
            plot.GetStroke(0).points.clear();
        NotifyWarning("The x axis sample index is out of range\n");
        return true;
    }
    const std::int32_t sx = XAxisScale(), sy = YAxisScale();
    const std::int32_t points = m_by_row ? data.columns : data.rows;
    const auto entry = [&](std::int32_t line, std::int32_t position) {
        return m_by_row ? data.At(line, position) : data.At(position, line);
    };
    for (std::size_t i = 0; i < m_graph_info->GetNumPlots(); ++i) {
        const std::int32_t source = std::int32_t(i) < a ? std::int32_t(i) : std::int32_t(i) + 1;
        auto& stroke = m_graph_info->GetPlot(i).GetStroke(0).points;
        stroke.clear();
        if (source >= lines)
            continue;
        for (std::int32_t j = 0; j < points; ++j)
            stroke.push_back({ScaleValue(entry(a, j), sx), ScaleValue(entry(source, j), sy)});
    }
    if (m_graph_info->Autoscale())
        InvalidateRenderer();
    return true;
}

}  // namespace Qev
