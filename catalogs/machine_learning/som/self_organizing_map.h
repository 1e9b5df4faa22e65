#pragma once
// The self-organising map behind the Kohonen map block: a rectangular grid of
// nodes, each with a weight vector, trained online one input vector at a time
// with a Gaussian neighbourhood around the best-matching node, a shrinking
// radius and a decaying learning rate. It knows nothing of pins, datatypes or
// parameters, reports no errors and has no lock.
//
// Nodes are in row-major order (node (row, col) is element col + row * cols).
// The initial weights are drawn from the map's own 15-bit generator, unseeded,
// as value * 2^-15: every weight lies in [0, 32767/32768].
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/base/random15.h"

namespace Qev::ml {

struct CSomNode {
    std::vector<double> weights;
    double centreX = 0.0;
    double centreY = 0.0;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

class CSelfOrganizingMap {
public:
    static constexpr double kInitialLearningRate = 0.1;

    // Rebuilds the grid (new random weights) and the schedule: cell sizes
    // width / cols and height / rows (truncated), initial radius
    // min(cols, rows) / 2, time constant iterations / ln(initial radius).
    // The learning rate is left as it was.
    void Initialize(std::int32_t width, std::int32_t height, std::int32_t cols, std::int32_t rows,
                    std::int32_t iterations, std::int32_t startStep, std::int32_t dimension);

    // A node with `dimension` random weights and the cell's geometry.
    CSomNode MakeNode(std::int32_t left, std::int32_t right, std::int32_t top, std::int32_t bottom,
                      std::int32_t dimension);

    // The node nearest to x (squared Euclidean distance over the node's
    // weights; ties keep the earlier node), or none for an empty grid. x has at
    // least as many values as a node has weights.
    const CSomNode* FindBestMatchingNode(std::span<const double> x) const;
    // The same search as an index into the row-major nodes, -1 for none.
    std::ptrdiff_t FindBestMatchingIndex(std::span<const double> x) const;

    // One training call; false (and nothing changed) when x's length is not
    // `dimension`. In fixed mode the radius is initialRadius * radiusFactor * 2
    // and the learning rate `rate`, and the schedule never finishes.
    bool TrainStep(std::span<const double> x, std::int32_t dimension, bool fixed, double radiusFactor,
                   double rate);

    void Stop();
    void SetIterations(std::int32_t iterations);
    void SetIterationsAndStep(std::int32_t iterations, std::int32_t step);
    void SetLearningRate(double rate);
    void ResetLearningRate();

    // The caller keeps 0 <= row < rows and 0 <= col < cols.
    CSomNode& NodeAt(std::int32_t row, std::int32_t col) { return m_nodes[NodeIndex(row, col)]; }
    const CSomNode& NodeAt(std::int32_t row, std::int32_t col) const { return m_nodes[NodeIndex(row, col)]; }
    const std::vector<CSomNode>& Nodes() const { return m_nodes; }
    // The best-matching node of the last training step, none before the first.
    const CSomNode* BestNode() const { return m_bestNode; }

    std::int32_t GetRows() const { return m_rows; }
    std::int32_t GetCols() const { return m_cols; }
    std::int32_t GetDimension() const { return m_dimension; }
    double GetInitialRadius() const { return m_initialRadius; }
    double GetRadius() const { return m_radius; }
    double GetLearningRate() const { return m_learningRate; }
    std::int32_t GetStep() const { return m_step; }
    std::int32_t GetRemaining() const { return m_remaining; }
    bool IsFinished() const { return m_finished; }

private:
    std::size_t NodeIndex(std::int32_t row, std::int32_t col) const
    {
        return static_cast<std::size_t>(col) + static_cast<std::size_t>(row) * static_cast<std::size_t>(m_cols);
    }

    tqc::random15 m_random;
    std::vector<CSomNode> m_nodes;
    const CSomNode* m_bestNode = nullptr;
    double m_initialRadius = 0.0;
    double m_timeConstant = 0.0;
    std::int32_t m_remaining = 0;
    std::int32_t m_step = 0;
    double m_radius = 0.0;
    double m_learningRate = kInitialLearningRate;
    double m_initialLearningRate = kInitialLearningRate;
    bool m_finished = false;
    std::int32_t m_cellWidth = 0;
    std::int32_t m_cellHeight = 0;
    std::int32_t m_dimension = 0;
    std::int32_t m_rows = 0;
    std::int32_t m_cols = 0;
};

}  // namespace Qev::ml
