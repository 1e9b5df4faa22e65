#include "catalogs/graphs/matrix_graph.h"

#include <algorithm>
#include <cmath>

#include "sdk/block_limits.h"

namespace Qev {

namespace {

constexpr const char* kInput = "input";
constexpr const char* kSampleMode = "sample_mode";
constexpr const char* kXAxisScale = "x_axis_scale";
constexpr const char* kYAxisScale = "y_axis_scale";
constexpr const char* kNumPlots = "num_plots";
constexpr std::int32_t kDefaultSampleMode = CBaseMatrixGraph::SAMPLE_AUTOMATIC;
constexpr std::int32_t kDefaultPlots = 1;

pin_info ScaleParameter(const char* id, const char* name)
{
    pin_info scale(id);
    scale.name(name)
        .description("Determine the scale of the " + std::string(id[0] == 'x' ? "x" : "y") +
                     " axis. Note that when a logarithmic scale is selected, also the axis boundaries and the tick "
                     "step will be expressed in the same scale")
        .combo({"Linear", "10Log10 (dB)", "20Log10"}, true, true);
    return scale;
}

}  // namespace

double CBaseMatrixGraph::ScaleValue(double x, std::int32_t scale, double yMinimum)
{
    if (scale != SCALE_10LOG10 && scale != SCALE_20LOG10)
        return x;
    if (!(x > 0))
        return yMinimum;
    return (scale == SCALE_10LOG10 ? 10.0 : 20.0) * std::log10(x);
}

bool CBaseMatrixGraph::ReadsByRow(std::int32_t mode, std::int32_t rows, std::int32_t columns, bool previous)
{
    switch (mode) {
    case SAMPLE_BY_ROW:
        return true;
    case SAMPLE_BY_COLUMN:
        return false;
    case SAMPLE_AUTOMATIC:
        return rows < columns;
    default:
        return previous;
    }
}

void CBaseMatrixGraph::InitSignature()
{
    CBaseGraphBlock::InitSignature();
    RegisterInput(pin_info(kInput)
                      .name("Input Matrix")
                      .description("The input matrix. Its entries will be drawn in a graph according different "
                                   "criteria")
                      .double_matrix_type());
    pin_info mode(kSampleMode);
    mode.name("Sample Mode")
        .description("Determine how matrix rows and columns are interpreted\n  - By Row: a plot for each row of the "
                     "matrix\n  - By Column: a plot for each column of the matrix\n  - Automatic: by row or by "
                     "column, determined by the minimum matrix dimension (ex. rows < columns -> by row)")
        .combo({"By Row", "By Column", "Automatic"}, true, true);
    m_sample_mode.reset(RegisterIntParameter(mode, kDefaultSampleMode));
    if (m_has_x_axis_scale)
        m_x_axis_scale.reset(RegisterIntParameter(ScaleParameter(kXAxisScale, "X Axis Scale"), SCALE_LINEAR));
    m_y_axis_scale.reset(RegisterIntParameter(ScaleParameter(kYAxisScale, "Y Axis Scale"), SCALE_LINEAR));
    pin_info plots(kNumPlots);
    plots.name("Number of Plots")
        .description("Number of configured plots. If the input matrix contains more than the specified number of "
                     "plots these will have default parameters")
        .run_time(false)
        .int_domain(true)
        .lower_bound(1, true)
        .upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_num_plots.reset(RegisterIntParameter(plots, kDefaultPlots));
    OnChangedParameter(kNumPlots);
}

void CBaseMatrixGraph::CheckSignature()
{
    CBaseGraphBlock::CheckSignature();
    GetInputSignature(kInput);
    m_sample_mode.reset(GetParameterDatatype<IInt>(kSampleMode));
    if (m_has_x_axis_scale)
        m_x_axis_scale.reset(GetParameterDatatype<IInt>(kXAxisScale));
    m_y_axis_scale.reset(GetParameterDatatype<IInt>(kYAxisScale));
    m_num_plots.reset(GetParameterDatatype<IInt>(kNumPlots));
    m_plot_count = m_num_plots->GetValue();
    m_graph_info->SetNumPlots(m_plot_count);
    for (std::int32_t i = 0; i < m_plot_count; ++i)
        CheckPlotParameters(std::size_t(i));
}

void CBaseMatrixGraph::DoneSignature()
{
    CBaseGraphBlock::DoneSignature();
    m_sample_mode.reset();
    m_x_axis_scale.reset();
    m_y_axis_scale.reset();
    m_num_plots.reset();
    m_plot_count = 0;
}

void CBaseMatrixGraph::OnChangedParameter(const std::string& id)
{
    if (id == kNumPlots) {
        // Design time only: nothing runs or draws.
        ChangePlotCount(
            m_plot_count, m_num_plots->GetValue(), [this](std::size_t i) { AddPlotParameters(i); },
            [this](std::size_t i) { RemovePlotParameters(i); });
        return;
    }
    if (id == kSampleMode && ResetIfInitialized())
        return;
    const std::lock_guard lock(m_mutex);
    if (!ApplyPlotParameters(m_plot_count, id))
        CBaseGraphBlock::OnChangedParameter(id);
}

bool CBaseMatrixGraph::OnInit()
{
    if (!CBaseGraphBlock::OnInit())
        return false;
    m_input = GetInputDatatype<IMatrix<double>>(kInput);
    m_input_datatype.reset(GetInputSignature(kInput)->GetDatatype());
    return true;
}

void CBaseMatrixGraph::ReleaseInputReferences()
{
    m_input = nullptr;
    m_input_datatype.reset();
}

void CBaseMatrixGraph::OnDone()
{
    ReleaseInputReferences();
    CBaseGraphBlock::OnDone();
}

void CBaseMatrixGraph::Reset()
{
    CBaseGraphBlock::Reset();
    if (!m_sample_mode)
        return;
    const MatrixData data = GetMatrixData();
    m_rows = data.rows;
    m_columns = data.columns;
    m_by_row = data.values || m_sample_mode->GetValue() != SAMPLE_AUTOMATIC
                   ? ReadsByRow(m_sample_mode->GetValue(), data.rows, data.columns, m_by_row)
                   : m_by_row;
}

CBaseMatrixGraph::MatrixData CBaseMatrixGraph::GetMatrixData() const
{
    if (!m_input)
        return {};
    return {m_input->GetData(), m_input->GetRows(), m_input->GetCols()};
}

bool CBaseMatrixGraph::FollowInputShape()
{
    const MatrixData data = GetMatrixData();
    if (data.rows == m_rows && data.columns == m_columns)
        return false;
    Reset();
    return true;
}

void CBaseMatrixGraph::ApplyPlotSettings(std::int32_t n)
{
    m_graph_info->SetNumPlots(n);
    const std::int32_t configured = std::min(n, m_plot_count);
    for (std::int32_t i = 0; i < configured; ++i)
        ReadPlotParameters(std::size_t(i));
}

}  // namespace Qev
