#include "catalogs/graphs/graph_info.h"

#include <boost/format.hpp>

#include <cmath>
#include <limits>

namespace Qev {

namespace {

// A point's coordinate along the axis of that code.
double Coordinate(const GraphPoint& point, std::int32_t axisCode) { return (axisCode & 1) ? point.y : point.x; }

}  // namespace

// ---- Formatter ----------------------------------------------------------------

std::string CDefaultValueFormatter::GetSampleText() const { return "-000000,0"; }

std::string CDefaultValueFormatter::Format(double value) const { return (boost::format("%g") % value).str(); }

// ---- Plot ---------------------------------------------------------------------

void CGraphPlot::SetNumStrokes(int count)
{
    const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
    if (m_strokes.size() > wanted)
        m_strokes.resize(wanted);
    while (m_strokes.size() < wanted)
        m_strokes.push_back(std::make_shared<plot_stroke>());
}

StrokePtr CGraphPlot::AddStroke(bool visible)
{
    auto stroke = std::make_shared<plot_stroke>();
    stroke->visible = visible;
    m_strokes.push_back(stroke);
    return stroke;
}

bool CGraphPlot::GetDataRange(std::int32_t axisCode, double& lowest, double& highest) const
{
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    bool found = false;
    for (const StrokePtr& stroke : m_strokes)
        for (const GraphPoint& point : stroke->points) {
            // A sample that is not a number (or is infinite) would make the
            // range unusable for the rest of the run.
            const double v = Coordinate(point, axisCode);
            if (!std::isfinite(v))
                continue;
            low = std::min(low, v);
            high = std::max(high, v);
            found = true;
        }
    if (!found)
        return false;
    lowest = low;
    highest = high;
    return true;
}

// ---- Axis ---------------------------------------------------------------------

namespace {

TextStyle AxisText()
{
    TextStyle style;
    style.color = {0.7, 0.7, 0.7};
    return style;
}

LineStyle Line(std::int32_t width, RGBColor color)
{
    LineStyle line;
    line.width = width;
    line.color = color;
    return line;
}

}  // namespace

CGraphAxis::CGraphAxis(std::int32_t code)
    : m_code(code), m_tickLine(Line(1, {0.0, 0.4, 0.0})), m_tickLabelText(AxisText()),
      m_formatter(std::make_shared<CDefaultValueFormatter>()), m_labelText(AxisText()),
      m_markerLine(Line(2, {0.0, 0.8, 0.0}))
{
}

bool CGraphAxis::Autoscale(const CGraphInfo& info)
{
    if (m_rangeMode == RANGE_FIXED)
        return false;
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    for (const CGraphPlot& plot : info.GetPlots()) {
        if (plot.GetNoAutoscale())
            continue;
        double plotLow = 0, plotHigh = 0;
        if (!plot.GetDataRange(m_code, plotLow, plotHigh))
            continue;
        low = std::min(low, plotLow);
        high = std::max(high, plotHigh);
    }
    if (!(high > low))
        return false;
    if (m_rangeMode == RANGE_AUTOSCALE) {
        const bool changed = low != m_min || high != m_max;
        m_min = low;
        m_max = high;
        return changed;
    }
    if (m_rangeMode == RANGE_AUTOSCALE_INC) {
        bool changed = false;
        if (low < m_min) {
            m_min = low;
            changed = true;
        }
        if (high > m_max) {
            m_max = high;
            changed = true;
        }
        return changed;
    }
    return false;
}

// ---- Graph --------------------------------------------------------------------

const RGBColor CGraphInfo::kPlotColors[14] = {
    {0, 1, 0},     {1, 0, 0},     {0, 0, 1},     {0, 1, 1},       {1, 0, 1},       {1, 1, 0},     {1, 1, 1},
    {0, 0.5, 0},   {0.5, 0, 0},   {0, 0, 0.5},   {0, 0.5, 0.5},   {0.5, 0, 0.5},   {0.5, 0.5, 0}, {0.5, 0.5, 0.5}};

CGraphInfo::CGraphInfo()
    : m_legendBorder(Line(1, {0.5, 0.5, 0.5})), m_plotBorder(Line(1, {0.0, 0.4, 0.0}))
{
    m_canvasFill.color = {0.2, 0.2, 0.2};
}

void CGraphInfo::SetNumPlots(int count)
{
    const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
    if (m_plots.size() > wanted)
        m_plots.resize(wanted);
    while (m_plots.size() < wanted) {
        const std::size_t index = m_plots.size();
        CGraphPlot& plot = m_plots.emplace_back();
        plot.SetLabel("Plot " + std::to_string(index + 1));
        LineStyle line = plot.GetLine();
        line.color = kPlotColors[index % 14];
        plot.SetLine(line);
    }
}

void CGraphInfo::ClearData()
{
    for (CGraphPlot& plot : m_plots)
        plot.ClearStrokes();
}

bool CGraphInfo::Autoscale()
{
    if (m_xAxis.Autoscale(*this))
        return true;
    return m_yAxis.Autoscale(*this);
}

}  // namespace Qev
