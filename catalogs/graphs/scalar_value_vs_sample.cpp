#include "catalogs/graphs/scalar_value_vs_sample.h"

#include <algorithm>
#include <utility>

namespace Qev {

namespace {

constexpr const char* kVisible = "num_visible_samples";
constexpr const char* kXAxisMode = "x_axis_mode";

}  // namespace

void CScalarValueVsSample::InitSignature()
{
    RegisterSampleCounts(2, "Number of samples visible along the X axis", m_num_visible_samples,
                         m_num_invisible_samples);
    RegisterModeParameters();
    CScalarHistoryGraph::InitSignature();
}

void CScalarValueVsSample::CheckSignature()
{
    CScalarHistoryGraph::CheckSignature();
    CheckSampleCounts(m_num_visible_samples, m_num_invisible_samples);
    CheckModeParameters();
}

void CScalarValueVsSample::DoneSignature()
{
    CScalarHistoryGraph::DoneSignature();
    m_num_visible_samples.reset();
    m_num_invisible_samples.reset();
    ReleaseModeParameters();
}

void CScalarValueVsSample::OnChangedParameter(const std::string& id)
{
    if ((id == kVisible || id == kXAxisMode) && ResetIfInitialized())
        return;
    if (!ApplyMarkerParameter(id))
        CScalarHistoryGraph::OnChangedParameter(id);
}

bool CScalarValueVsSample::OnInit()
{
    if (!CScalarHistoryGraph::OnInit())
        return false;
    {
        const std::lock_guard samples(m_sample_mutex);
        m_pending.resize(std::size_t(m_input_count));
    }
    const std::lock_guard lock(m_mutex);
    Reset();
    return true;
}

void CScalarValueVsSample::OnDone()
{
    {
        const std::lock_guard samples(m_sample_mutex);
        m_pending.clear();
    }
    CScalarHistoryGraph::OnDone();
}

void CScalarValueVsSample::Reset()
{
    CScalarHistoryGraph::Reset();
    m_x_origin = 0;
    m_next_sample_index = 0;
    m_graph_info->GetXAxis().SetRange(0, Visible());
    SetStrokesForMode();
}

void CScalarValueVsSample::AddSample(std::int32_t index, IDouble* value)
{
    if (!value) {
        NotifyError("ScalarValueVsSample error\n");
        return;
    }
    const std::size_t i = std::size_t(index);
    if (i >= m_pending.size())
        return;
    const double v = value->GetValue();
    m_pending[i].push_back(v);
    m_last_values[i] = v;
    // The other inputs repeat their last value up to one sample less.
    const std::size_t n = m_pending[i].size();
    for (std::size_t j = 0; j < m_pending.size(); ++j)
        while (j != i && m_pending[j].size() + 1 < n)
            m_pending[j].push_back(m_last_values[j]);
}

bool CScalarValueVsSample::OnExecute()
{
    if (!CScalarHistoryGraph::OnExecute())
        return false;
    const std::lock_guard graph(m_mutex);
    const std::lock_guard samples(m_sample_mutex);
    const std::int32_t visible = Visible(), invisible = Invisible(), mode = Mode();
    std::size_t longest = 0;
    for (const std::vector<double>& pending : m_pending)
        longest = std::max(longest, pending.size());
    std::int64_t c = m_next_sample_index;
    std::int64_t f = c - m_x_origin - visible;
    for (std::size_t i = 0; i < m_pending.size(); ++i) {
        std::vector<double>& pending = m_pending[i];
        pending.resize(longest, m_last_values[i]);
        c = m_next_sample_index;
        f = c - m_x_origin - visible;
        std::vector<StrokePtr>* strokes = StrokesOf(i, mode == X_AXIS_WRAP_AROUND ? 3 : 1);
        if (!strokes || (mode != X_AXIS_FIXED && mode != X_AXIS_SCROLLING && mode != X_AXIS_WRAP_AROUND)) {
            pending.clear();
            continue;
        }
        auto& history = (*strokes)[0]->points;
        if (mode == X_AXIS_FIXED) {
            for (double v : pending)
                history.push_back({double(c++), v});
            f = c - m_x_origin - visible;
            if (f > 0) {
                for (GraphPoint& p : history)
                    p.x -= double(f);
                const double limit = double(m_x_origin - invisible);
                while (!history.empty() && history.front().x < limit)
                    history.pop_front();
                c = visible;
            }
        } else if (mode == X_AXIS_SCROLLING) {
            for (double v : pending)
                history.push_back({double(c++), v});
            f = c - m_x_origin - visible;
            if (f > 0) {
                const double limit = double(m_x_origin - invisible);
                while (!history.empty() && history.front().x < limit)
                    history.pop_front();
            }
        } else {
            for (double v : pending) {
                if (c > visible) {
                    std::swap((*strokes)[0], (*strokes)[1]);
                    c = 0;
                }
                (*strokes)[0]->points.push_back({double(c), v});
                auto& previous = (*strokes)[1]->points;
                auto& overwritten = (*strokes)[2]->points;
                if (!previous.empty() && previous.front().x == c) {
                    const GraphPoint p = previous.front();
                    previous.pop_front();
                    if (invisible > 0) {
                        overwritten.push_back({-1.0, p.y});
                        while (overwritten.size() > std::size_t(invisible))
                            overwritten.pop_front();
                    } else {
                        overwritten.clear();
                    }
                }
                ++c;
            }
        }
        pending.clear();
    }
    CGraphAxis& xAxis = m_graph_info->GetXAxis();
    if (mode == X_AXIS_FIXED) {
        m_next_sample_index = c;
        xAxis.SetMarkerPosition(-1.0);
    } else if (mode == X_AXIS_SCROLLING) {
        if (f > 0) {
            m_x_origin += f;
            xAxis.SetRange(double(m_x_origin), double(m_x_origin + visible));
            InvalidateRenderer();
        }
        m_next_sample_index = c;
        xAxis.SetMarkerPosition(-1.0);
    } else if (mode == X_AXIS_WRAP_AROUND) {
        m_next_sample_index = c;
        xAxis.SetMarkerPosition(double(c));
    }
    if (m_graph_info->GetYAxis().Autoscale(*m_graph_info))
        InvalidateRenderer();
    return true;
}

}  // namespace Qev
