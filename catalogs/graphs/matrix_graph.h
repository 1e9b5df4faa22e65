#pragma once
// The base of the matrix graphs: one double-matrix input whose rows or
// columns become the plots, the scales of the axes, and a configured number
// of plots with parameters of their own.
//
// Input:      input "Input Matrix" (double matrix; required)
// Parameters: sample_mode "Sample Mode" (combo: By Row, By Column, Automatic;
//             2), x_axis_scale "X Axis Scale" (combo: Linear, 10Log10 (dB),
//             20Log10; 0; kinds with an X scale only), y_axis_scale (the
//             same), num_plots "Number of Plots" (1 to 256, 1; design time
//             only), and for each configured plot N plot_N_label, the line
//             family plot_N and plot_N_no_autoscale
#include <cstdint>

#include "catalogs/graphs/graph_block.h"
#include "qev/IMatrix.h"

namespace Qev {

class CBaseMatrixGraph : public CBaseGraphBlock {
public:
    explicit CBaseMatrixGraph(const OBJECT_CREATIONCTX* context) : CBaseGraphBlock(context) {}

    enum : std::int32_t { SAMPLE_BY_ROW = 0, SAMPLE_BY_COLUMN = 1, SAMPLE_AUTOMATIC = 2 };
    enum : std::int32_t { SCALE_LINEAR = 0, SCALE_10LOG10 = 1, SCALE_20LOG10 = 2 };

    // 10 log10(x) or 20 log10(x) for x above 0, the Y range minimum for x
    // not above 0 on those scales; x itself on any other scale.
    static double ScaleValue(double x, std::int32_t scale, double yMinimum);
    // Whether a matrix of that shape is read by rows in the sample mode; an
    // unknown mode keeps the previous answer.
    static bool ReadsByRow(std::int32_t mode, std::int32_t rows, std::int32_t columns, bool previous);

    bool IsByRow() const { return m_by_row; }
    std::int32_t ConfiguredPlots() const { return m_plot_count; }

    // The values plotted, row-major, with their shape.
    struct MatrixData {
        const double* values = nullptr;
        std::int32_t rows = 0;
        std::int32_t columns = 0;
        // Entry (row, column).
        double At(std::int32_t row, std::int32_t column) const { return values[std::size_t(row) * std::size_t(columns) + std::size_t(column)]; }
    };

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    void OnDone() override;
    void Reset() override;

    double ScaleValue(double x, std::int32_t scale) const
    {
        return ScaleValue(x, scale, m_graph_info->GetYAxis().GetRangeMin());
    }
    // The model gets n plots; the configured ones take their parameters.
    void ApplyPlotSettings(std::int32_t n);
    // Resets the graph when the matrix plotted no longer has the shape the
    // last reset saw (plots and ranges follow the new shape before the matrix
    // is read); the caller holds the lock. True when it reset.
    bool FollowInputShape();
    // The matrix plotted: the input's own (an overlay plots a copy of it).
    virtual MatrixData GetMatrixData() const;
    std::int32_t XAxisScale() const { return m_x_axis_scale ? m_x_axis_scale->GetValue() : SCALE_LINEAR; }
    std::int32_t YAxisScale() const { return m_y_axis_scale ? m_y_axis_scale->GetValue() : SCALE_LINEAR; }

    bool m_has_x_axis_scale = false;
    // The matrix of "input", from Init to Done.
    IMatrix<double>* m_input = nullptr;
    std::int32_t m_plot_count = 0;
    bool m_by_row = true;
    // The input's shape at the last reset.
    std::int32_t m_rows = 0, m_columns = 0;

private:
    void ReleaseInputReferences();

    counted<IDatatype> m_input_datatype;
    counted<IInt> m_sample_mode, m_x_axis_scale, m_y_axis_scale, m_num_plots;
};

}  // namespace Qev
