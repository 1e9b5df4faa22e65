#include "catalogs/graphs/matrix_value_vs_index.h"

namespace Qev {

CMatrixValueVsIndex::CMatrixValueVsIndex(const OBJECT_CREATIONCTX* context) : CBaseMatrixGraph(context)
{
    m_graph_info->GetXAxis().SetMarkerVisible(false);
}

bool CMatrixValueVsIndex::OnInit()
{
    if (!CBaseMatrixGraph::OnInit())
        return false;
    const std::lock_guard lock(m_mutex);
    Reset();
    return true;
}

void CMatrixValueVsIndex::Reset()
{
    CBaseMatrixGraph::Reset();
    const MatrixData data = GetMatrixData();
    m_graph_info->GetXAxis().SetRange(0, m_by_row ? data.columns : data.rows);
    ApplyPlotSettings(m_by_row ? data.rows : data.columns);
    for (CGraphPlot& plot : m_graph_info->GetPlots())
        plot.SetNumStrokes(1);
}

bool CMatrixValueVsIndex::OnExecute()
{
    if (!CBaseMatrixGraph::OnExecute())
        return false;
    const std::lock_guard lock(m_mutex);
    FollowInputShape();
    const MatrixData data = GetMatrixData();
    const std::int32_t scale = YAxisScale();
    const std::int32_t points = m_by_row ? data.columns : data.rows;
    for (std::size_t i = 0; i < m_graph_info->GetNumPlots(); ++i) {
        auto& stroke = m_graph_info->GetPlot(i).GetStroke(0).points;
        stroke.clear();
        for (std::int32_t j = 0; j < points; ++j) {
            const double entry = m_by_row ? data.At(std::int32_t(i), j) : data.At(j, std::int32_t(i));
            stroke.push_back({double(j), ScaleValue(entry, scale)});
        }
    }
    if (m_graph_info->GetYAxis().Autoscale(*m_graph_info))
        InvalidateRenderer();
    return true;
}

}  // namespace Qev
