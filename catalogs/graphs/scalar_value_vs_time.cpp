#include "catalogs/graphs/scalar_value_vs_time.h"

#include <algorithm>
#include <utility>

#include "sdk/block_limits.h"

namespace Qev {

namespace {

constexpr const char* kVisible = "visible_duration";
constexpr const char* kInvisible = "invisible_duration";
constexpr const char* kXAxisMode = "x_axis_mode";

double Seconds(TIME ticks) { return double(ticks) / CScalarValueVsTime::kTicksPerSecond; }

// A span of time whose values the graph keeps.
pin_info DurationParameter(const char* id, const char* name, const char* description)
{
    return pin_info(id)
        .name(name)
        .description(description)
        .type_catalog_id("kernel")
        .type_class_id("time")
        .bounds(BOUNDED_HISTORY, static_cast<double>(limits::kMaxHistoryDuration));
}

}  // namespace

void CScalarValueVsTime::InitSignature()
{
    m_visible_duration.reset(
        RegisterKernelParameter<ITime>(DurationParameter(kVisible, "Visible Duration", "The time span of the X axis"),
                                       "time", kDefaultVisibleDuration));
    m_invisible_duration.reset(RegisterKernelParameter<ITime>(
        DurationParameter(kInvisible, "Invisible Duration", "Time span of invisible samples, used for autoscale"),
        "time", kDefaultInvisibleDuration));
    RegisterModeParameters();
    CScalarHistoryGraph::InitSignature();
}

void CScalarValueVsTime::CheckSignature()
{
    CScalarHistoryGraph::CheckSignature();
    m_visible_duration.reset(GetParameterDatatype<ITime>(kVisible));
    // A stored span that would divide by zero (or run backwards).
    if (m_visible_duration->GetValue() <= 0)
        ReplaceStoredValue<ITime>(kVisible, kDefaultVisibleDuration, "Visible Duration must be greater than 0");
    OnChangedParameter(kVisible);
    m_invisible_duration.reset(GetParameterDatatype<ITime>(kInvisible));
    if (m_invisible_duration->GetValue() < 0)
        ReplaceStoredValue<ITime>(kInvisible, kDefaultInvisibleDuration, "Invisible Duration must not be negative");
    CheckModeParameters();
}

void CScalarValueVsTime::DoneSignature()
{
    CScalarHistoryGraph::DoneSignature();
    m_visible_duration.reset();
    m_invisible_duration.reset();
    ReleaseModeParameters();
}

TIME CScalarValueVsTime::VisibleDuration() const
{
    return m_visible_duration ? m_visible_duration->GetValue() : kDefaultVisibleDuration;
}

TIME CScalarValueVsTime::InvisibleDuration() const
{
    return m_invisible_duration ? m_invisible_duration->GetValue() : kDefaultInvisibleDuration;
}

bool CScalarValueVsTime::OnChangingParameter(const std::string& id, IDatatype* value)
{
    auto* span = dynamic_cast<ITime*>(value);
    if (id == kVisible && span && span->GetValue() <= 0) {
        NotifyWarning("Visible Duration must be greater than 0\n");
        return false;
    }
    if (id == kInvisible && span && span->GetValue() < 0) {
        NotifyWarning("Invisible Duration must not be negative\n");
        return false;
    }
    return CScalarHistoryGraph::OnChangingParameter(id, value);
}

void CScalarValueVsTime::OnChangedParameter(const std::string& id)
{
    if ((id == kVisible || id == kXAxisMode) && ResetIfInitialized())
        return;
    if (id == kInvisible && IsInitialized()) {
        const std::lock_guard lock(m_mutex);
        m_invisible_origin = m_x_origin - InvisibleDuration();
        return;
    }
    if (!ApplyMarkerParameter(id))
        CScalarHistoryGraph::OnChangedParameter(id);
}

bool CScalarValueVsTime::OnInit()
{
    if (!CScalarHistoryGraph::OnInit())
        return false;
    const std::lock_guard samples(m_sample_mutex);
    m_pending.resize(std::size_t(m_input_count));
    m_overwritten_times.resize(std::size_t(m_input_count));
    return true;
}

bool CScalarValueVsTime::OnStart()
{
    if (!CScalarHistoryGraph::OnStart())
        return false;
    const std::lock_guard lock(m_mutex);
    Reset();
    return true;
}

void CScalarValueVsTime::OnDone()
{
    {
        const std::lock_guard samples(m_sample_mutex);
        m_pending.clear();
        m_overwritten_times.clear();
    }
    CScalarHistoryGraph::OnDone();
}

void CScalarValueVsTime::Reset()
{
    CScalarHistoryGraph::Reset();
    m_x_origin = 0;
    m_x_end = m_x_origin + VisibleDuration();
    m_invisible_origin = m_x_origin - InvisibleDuration();
    m_start_time = Now();
    m_graph_info->GetXAxis().SetRange(Seconds(m_x_origin), Seconds(m_x_end));
    SetStrokesForMode();
    for (std::deque<TIME>& times : m_overwritten_times)
        times.clear();
}

void CScalarValueVsTime::AddSample(std::int32_t index, IDouble* value)
{
    const std::size_t i = std::size_t(index);
    if (!value || i >= m_pending.size())
        return;
    m_pending[i].push_back({value->GetPresentationTime(), value->GetValue()});
    m_last_values[i] = value->GetValue();
}

bool CScalarValueVsTime::OnExecute()
{
    if (!CScalarHistoryGraph::OnExecute())
        return false;
    const std::lock_guard graph(m_mutex);
    const std::lock_guard samples(m_sample_mutex);
    const std::int32_t mode = Mode();
    const TIME now = Now();
    const TIME f = now - m_start_time - m_x_end;
    TIME localStart = m_start_time;
    for (std::size_t i = 0; i < m_pending.size(); ++i) {
        std::vector<Record>& pending = m_pending[i];
        // A series that got nothing new goes on as a step to the present.
        if (pending.empty() || pending.back().time < now)
            pending.push_back({now, m_last_values[i]});
        std::vector<StrokePtr>* strokes = StrokesOf(i, mode == X_AXIS_WRAP_AROUND ? 3 : 1);
        if (!strokes || (mode != X_AXIS_FIXED && mode != X_AXIS_SCROLLING && mode != X_AXIS_WRAP_AROUND)) {
            pending.clear();
            continue;
        }
        auto& history = (*strokes)[0]->points;
        if (mode == X_AXIS_FIXED) {
            for (const Record& r : pending)
                history.push_back({Seconds(r.time - m_start_time), r.value});
            if (f > 0) {
                const double s = Seconds(f);
                const double limit = Seconds(m_invisible_origin) + s;
                for (GraphPoint& p : history)
                    p.x -= s;
                history.erase(std::remove_if(history.begin(), history.end(),
                                             [&](const GraphPoint& p) { return limit > p.x; }),
                              history.end());
            }
        } else if (mode == X_AXIS_SCROLLING) {
            for (const Record& r : pending)
                history.push_back({Seconds(r.time - m_start_time), r.value});
            if (f > 0) {
                const double limit = Seconds(m_invisible_origin + f);
                history.erase(std::remove_if(history.begin(), history.end(),
                                             [&](const GraphPoint& p) { return p.x < limit; }),
                              history.end());
            }
        } else {
            localStart = m_start_time;
            std::deque<TIME>& writtenAt = m_overwritten_times[i];
            for (const Record& r : pending) {
                TIME relative = r.time - localStart;
                if (relative > m_x_end) {
                    std::swap((*strokes)[0], (*strokes)[1]);
                    (*strokes)[0]->points.clear();
                    localStart += m_x_end - m_x_origin;
                    relative = r.time - localStart;
                }
                const double x = Seconds(relative);
                (*strokes)[0]->points.push_back({x, r.value});
                auto& previous = (*strokes)[1]->points;
                auto& overwritten = (*strokes)[2]->points;
                while (!previous.empty() && x >= previous.front().x) {
                    const GraphPoint p = previous.front();
                    previous.pop_front();
                    if (m_invisible_origin < 0) {
                        // Kept left of the range, for the autoscale, as long
                        // as the invisible span from when it was overwritten.
                        overwritten.push_back({-1.0, p.y});
                        writtenAt.push_back(r.time);
                        while (!writtenAt.empty() && writtenAt.front() < now + m_invisible_origin) {
                            writtenAt.pop_front();
                            overwritten.pop_front();
                        }
                    } else {
                        overwritten.clear();
                        writtenAt.clear();
                    }
                }
            }
        }
        pending.clear();
    }
    CGraphAxis& xAxis = m_graph_info->GetXAxis();
    if (mode == X_AXIS_FIXED) {
        if (f > 0)
            m_start_time += f;
        xAxis.SetMarkerPosition(-1.0);
    } else if (mode == X_AXIS_SCROLLING) {
        if (f > 0) {
            m_x_origin += f;
            m_x_end += f;
            m_invisible_origin += f;
            xAxis.SetRange(Seconds(m_x_origin), Seconds(m_x_end));
            InvalidateRenderer();
        }
        xAxis.SetMarkerPosition(-1.0);
    } else if (mode == X_AXIS_WRAP_AROUND) {
        m_start_time = localStart;
        const TIME span = m_x_end - m_x_origin;
        xAxis.SetMarkerPosition(span > 0 ? Seconds((now - m_start_time) % span) : 0.0);
    }
    if (m_graph_info->GetYAxis().Autoscale(*m_graph_info))
        InvalidateRenderer();
    return true;
}

}  // namespace Qev
