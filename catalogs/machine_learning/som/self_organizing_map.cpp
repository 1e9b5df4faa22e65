#include "catalogs/machine_learning/som/self_organizing_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Qev::ml {

namespace {

constexpr double kWeightScale = 1.0 / 32768.0;  // 2^-15

}  // namespace

void CSelfOrganizingMap::Initialize(std::int32_t width, std::int32_t height, std::int32_t cols, std::int32_t rows,
                                    std::int32_t iterations, std::int32_t startStep, std::int32_t dimension)
{
    m_cellWidth = static_cast<std::int32_t>(static_cast<double>(width) / static_cast<double>(cols));
    m_cellHeight = static_cast<std::int32_t>(static_cast<double>(height) / static_cast<double>(rows));
    m_cols = cols;
    m_rows = rows;
    m_dimension = dimension;
    m_remaining = iterations;

    m_bestNode = nullptr;
    m_nodes.clear();
    m_nodes.reserve(static_cast<std::size_t>(std::max(rows, 0)) * static_cast<std::size_t>(std::max(cols, 0)));
    for (std::int32_t row = 0; row < rows; ++row)
        for (std::int32_t col = 0; col < cols; ++col)
            m_nodes.push_back(MakeNode(m_cellWidth * col, m_cellWidth * (col + 1), m_cellHeight * row,
                                       m_cellHeight * (row + 1), dimension));

    m_initialRadius = static_cast<double>(std::min(cols, rows)) * 0.5;
    // A radius of 1 gives an infinite time constant: the radius then stays 1.
    m_timeConstant = static_cast<double>(iterations) / std::log(m_initialRadius);
    m_step = startStep;
    m_finished = startStep >= iterations;
    m_initialLearningRate = kInitialLearningRate;
}

CSomNode CSelfOrganizingMap::MakeNode(std::int32_t left, std::int32_t right, std::int32_t top, std::int32_t bottom,
                                      std::int32_t dimension)
{
    CSomNode node;
    node.weights.reserve(static_cast<std::size_t>(std::max(dimension, 0)));
    for (std::int32_t k = 0; k < dimension; ++k)
        node.weights.push_back(static_cast<double>(m_random.next()) * kWeightScale);
    node.left = left;
    node.right = right;
    node.top = top;
    node.bottom = bottom;
    node.centreX = static_cast<double>(right - left) * 0.5 + static_cast<double>(left);
    node.centreY = static_cast<double>(bottom - top) * 0.5 + static_cast<double>(top);
    return node;
}

std::ptrdiff_t CSelfOrganizingMap::FindBestMatchingIndex(std::span<const double> x) const
{
    std::ptrdiff_t best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t n = 0; n < m_nodes.size(); ++n) {
        const std::vector<double>& w = m_nodes[n].weights;
        double distance = 0.0;
        const std::size_t count = std::min(x.size(), w.size());
        for (std::size_t k = 0; k < count; ++k) {
            const double difference = x[k] - w[k];
            distance += difference * difference;
        }
        if (distance < bestDistance) {
            best = static_cast<std::ptrdiff_t>(n);
            bestDistance = distance;
        }
    }
    return best;
}

const CSomNode* CSelfOrganizingMap::FindBestMatchingNode(std::span<const double> x) const
{
    const std::ptrdiff_t best = FindBestMatchingIndex(x);
    return best < 0 ? nullptr : &m_nodes[static_cast<std::size_t>(best)];
}

bool CSelfOrganizingMap::TrainStep(std::span<const double> x, std::int32_t dimension, bool fixed,
                                   double radiusFactor, double rate)
{
    if (dimension < 0 || x.size() != static_cast<std::size_t>(dimension))
        return false;
    if (m_finished && !fixed)
        return true;
    --m_remaining;
    if (m_remaining <= 0 && !fixed) {
        m_finished = true;
        return true;
    }

    m_bestNode = FindBestMatchingNode(x);
    if (!fixed) {
        m_radius = m_initialRadius * std::exp(-static_cast<double>(m_step) / m_timeConstant);
    } else {
        m_radius = m_initialRadius * radiusFactor * 2.0;
        m_learningRate = rate;
    }

    if (m_bestNode) {
        const double bestX = m_bestNode->centreX;
        const double bestY = m_bestNode->centreY;
        const double radiusSquared = m_radius * m_radius;
        for (CSomNode& node : m_nodes) {
            const double dx = bestX - node.centreX;
            const double dy = bestY - node.centreY;
            const double distanceSquared = dx * dx + dy * dy;
            if (!(radiusSquared > distanceSquared))
                continue;
            const double influence = std::exp(-distanceSquared / (radiusSquared * 2.0));
            const double factor = m_learningRate * influence;
            double* w = node.weights.data();
            const std::size_t count = std::min(x.size(), node.weights.size());
            for (std::size_t k = 0; k < count; ++k)
                w[k] = (x[k] - w[k]) * factor + w[k];
        }
    }

    if (!fixed)
        m_learningRate = m_initialLearningRate *
                         std::exp(-static_cast<double>(m_step) / static_cast<double>(m_remaining));
    ++m_step;
    return true;
}

void CSelfOrganizingMap::Stop()
{
    m_remaining = 0;
    m_step = 0;
    m_finished = true;
}

void CSelfOrganizingMap::SetIterations(std::int32_t iterations)
{
    m_remaining = iterations;
    m_step = 0;
}

void CSelfOrganizingMap::SetIterationsAndStep(std::int32_t iterations, std::int32_t step)
{
    m_step = step;
    m_remaining = iterations;
    m_finished = step >= iterations;
}

void CSelfOrganizingMap::SetLearningRate(double rate)
{
    m_learningRate = rate;
    m_initialLearningRate = rate;
}

void CSelfOrganizingMap::ResetLearningRate() { m_learningRate = m_initialLearningRate; }

}  // namespace Qev::ml
