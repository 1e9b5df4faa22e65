#pragma once
// Graph kinds of the tests: the least a kind does over each base, and what
// the tests read of the bases through them.
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "catalogs/graphs/graph_block.h"
#include "catalogs/graphs/matrix_graph.h"
#include "catalogs/graphs/scalar_graph.h"

namespace Qev::testing {

// The block base alone; a kind may ask for the x range parameters.
class CTestGraphKind : public CBaseGraphBlock {
public:
    explicit CTestGraphKind(const OBJECT_CREATIONCTX* context, bool withXRange = false) : CBaseGraphBlock(context)
    {
        m_has_x_axis_range = withXRange;
    }
    using CBaseGraphBlock::GetComboLayout;
    using CBaseGraphBlock::GetParameterSignature;
    using CBaseGraphBlock::m_renderer;
    void ResetNow()
    {
        const std::lock_guard lock(m_mutex);
        Reset();
    }
};

class CTestGraphKindWithXRange : public CTestGraphKind {
public:
    explicit CTestGraphKindWithXRange(const OBJECT_CREATIONCTX* context) : CTestGraphKind(context, true) {}
};

// Each row (or column) of the matrix a plot of (index, value) in the Y scale.
class CTestMatrixKind : public CBaseMatrixGraph {
public:
    explicit CTestMatrixKind(const OBJECT_CREATIONCTX* context) : CBaseMatrixGraph(context) {}
    using CBaseMatrixGraph::ApplyPlotSettings;
    using CBaseMatrixGraph::GetComboLayout;
    using CBaseMatrixGraph::m_renderer;

protected:
    bool OnInit() override
    {
        if (!CBaseMatrixGraph::OnInit())
            return false;
        const std::lock_guard lock(m_mutex);
        Reset();
        return true;
    }
    void Reset() override
    {
        CBaseMatrixGraph::Reset();
        const MatrixData data = GetMatrixData();
        const std::int32_t plots = m_by_row ? data.rows : data.columns;
        const std::int32_t points = m_by_row ? data.columns : data.rows;
        m_graph_info->GetXAxis().SetRange(0, points);
        ApplyPlotSettings(plots);
        for (CGraphPlot& plot : m_graph_info->GetPlots())
            plot.SetNumStrokes(1);
    }
    bool OnExecute() override
    {
        const std::lock_guard lock(m_mutex);
        FollowInputShape();
        const MatrixData data = GetMatrixData();
        const std::int32_t points = m_by_row ? data.columns : data.rows;
        for (std::size_t i = 0; i < m_graph_info->GetNumPlots(); ++i) {
            auto& stroke = m_graph_info->GetPlot(i).GetStroke(0).points;
            stroke.clear();
            for (std::int32_t j = 0; j < points; ++j)
                stroke.push_back({double(j), ScaleValue(m_by_row ? data.At(std::int32_t(i), j)
                                                                 : data.At(j, std::int32_t(i)),
                                                        YAxisScale())});
        }
        if (m_graph_info->GetYAxis().Autoscale(*m_graph_info))
            InvalidateRenderer();
        return true;
    }
};

// Keeps every sample it is given, and plots each input's samples at x = 0,
// 1, 2, ... when it executes (the last `keep` of them).
class CTestScalarKind : public CBaseScalarGraph {
public:
    explicit CTestScalarKind(const OBJECT_CREATIONCTX* context) : CBaseScalarGraph(context) {}
    using CBaseScalarGraph::m_renderer;

    struct Sample {
        std::int32_t index;
        double value;
        friend bool operator==(const Sample&, const Sample&) = default;
    };
    std::vector<Sample> Samples() const
    {
        const std::lock_guard lock(m_sample_mutex);
        return m_samples;
    }
    std::vector<std::string> added, removed;

protected:
    void OnInputAdded(const std::string& id) override { added.push_back(id); }
    void OnInputRemoved(const std::string& id) override { removed.push_back(id); }
    void AddSample(std::int32_t index, IDouble* value) override
    {
        m_samples.push_back({index, value->GetValue()});
        m_pending.push_back({index, value->GetValue()});
    }
    bool OnExecute() override
    {
        const std::lock_guard graph(m_mutex);
        const std::lock_guard samples(m_sample_mutex);
        for (const Sample& sample : m_pending) {
            auto& points = m_graph_info->GetPlot(std::size_t(sample.index)).GetStroke(0).points;
            if (points.size() == m_keep) {
                points.pop_front();
                for (GraphPoint& p : points)
                    p.x -= 1;
            }
            points.push_back({double(points.size()), sample.value});
        }
        m_pending.clear();
        if (m_graph_info->Autoscale())
            InvalidateRenderer();
        return true;
    }

    std::size_t m_keep = SIZE_MAX;

private:
    std::vector<Sample> m_samples, m_pending;
};

}  // namespace Qev::testing
