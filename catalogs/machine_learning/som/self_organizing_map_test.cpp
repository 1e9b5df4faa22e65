// The self-organising map alone: the radius schedule, the best-matching
// search, the neighbourhood edge, the training schedule, the initial weights
// and what training does to the quantisation error.
#include "catalogs/machine_learning/som/self_organizing_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace self_organizing_map_test {

using Qev::ml::CSelfOrganizingMap;
using Qev::ml::CSomNode;

// A map as the block makes it: cells of 1 x 1.
void InitializeGrid(CSelfOrganizingMap& map, std::int32_t rows, std::int32_t cols, std::int32_t iterations,
                    std::int32_t dimension)
{
    map.Initialize(cols, rows, cols, rows, iterations, 0, dimension);
}

struct RadiusCase {
    std::int32_t rows;
    std::int32_t cols;
    std::int32_t iterations;
    double initialRadius;
};

class SomRadius : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(SomRadius, FollowsTheInitialRadiusAndTheTimeConstant)
{
    const RadiusCase& c = GetParam();
    CSelfOrganizingMap map;
    InitializeGrid(map, c.rows, c.cols, c.iterations, 2);
    map.SetLearningRate(0.1);
    EXPECT_EQ(map.GetInitialRadius(), c.initialRadius);
    const double timeConstant = c.iterations / std::log(c.initialRadius);
    const std::vector<double> x = {0.5, 0.5};
    for (std::int32_t step = 0; step < c.iterations - 1; ++step) {
        ASSERT_TRUE(map.TrainStep(x, 2, false, 0.0, 0.0));
        const double expected = c.initialRadius * std::exp(-step / timeConstant);
        ASSERT_DOUBLE_EQ(map.GetRadius(), expected) << "step " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, SomRadius,
                         ::testing::Values(RadiusCase{2, 2, 50, 1.0},    // ln 1 = 0: the radius stays 1
                                           RadiusCase{2, 7, 50, 1.0},    //
                                           RadiusCase{9, 2, 50, 1.0},    //
                                           RadiusCase{1, 5, 20, 0.5},    // grows with the step
                                           RadiusCase{6, 4, 100, 2.0},   // shrinks
                                           RadiusCase{10, 10, 100, 5.0}));

TEST(SomRadius, MinimumSideTwoKeepsTheRadiusAtOneThroughoutTheSchedule)
{
    CSelfOrganizingMap map;
    InitializeGrid(map, 2, 30, 200, 1);
    const std::vector<double> x = {0.25};
    for (int i = 0; i < 199; ++i) {
        ASSERT_TRUE(map.TrainStep(x, 1, false, 0.0, 0.0));
        ASSERT_EQ(map.GetRadius(), 1.0);
    }
}

void SetWeights(CSelfOrganizingMap& map, const std::vector<std::vector<double>>& weights)
{
    for (std::size_t n = 0; n < weights.size(); ++n)
        map.NodeAt(0, static_cast<std::int32_t>(n)).weights = weights[n];
}

struct TieCase {
    std::vector<std::vector<double>> weights;  // one row of nodes
    std::vector<double> x;
    std::ptrdiff_t best;
};

class SomBestMatch : public ::testing::TestWithParam<TieCase> {};

TEST_P(SomBestMatch, PicksTheNearestNodeAndTheEarlierOfEqualOnes)
{
    const TieCase& c = GetParam();
    CSelfOrganizingMap map;
    InitializeGrid(map, 1, static_cast<std::int32_t>(c.weights.size()), 10, static_cast<std::int32_t>(c.x.size()));
    SetWeights(map, c.weights);
    EXPECT_EQ(map.FindBestMatchingIndex(c.x), c.best);
    EXPECT_EQ(map.FindBestMatchingNode(c.x), &map.Nodes()[static_cast<std::size_t>(c.best)]);
}

INSTANTIATE_TEST_SUITE_P(
    Ties, SomBestMatch,
    ::testing::Values(TieCase{{{0.0}, {2.0}}, {1.0}, 0},                    // equal distance: the earlier
                      TieCase{{{0.3, 0.3}, {0.3, 0.3}, {0.3, 0.3}}, {0.0, 1.0}, 0},  // equal weights
                      TieCase{{{5.0}, {0.0}, {2.0}}, {1.0}, 1},             // later tie of 1 and 2
                      TieCase{{{0.0, 0.0}, {0.9, 0.1}, {1.0, 0.0}}, {1.0, 0.0}, 2}));

TEST(SomBestMatch, RowMajorOrderDecidesATieAcrossRows)
{
    CSelfOrganizingMap map;
    InitializeGrid(map, 2, 2, 10, 1);
    map.NodeAt(0, 0).weights = {9.0};
    map.NodeAt(0, 1).weights = {1.0};
    map.NodeAt(1, 0).weights = {1.0};
    map.NodeAt(1, 1).weights = {-1.0};  // as far as (0, 1) and (1, 0) from 0
    const std::vector<double> x = {0.0};
    EXPECT_EQ(map.FindBestMatchingIndex(x), 1);
}

TEST(SomBestMatch, AnEmptyGridHasNone)
{
    CSelfOrganizingMap map;
    const std::vector<double> x = {1.0};
    EXPECT_EQ(map.FindBestMatchingNode(x), nullptr);
    EXPECT_EQ(map.FindBestMatchingIndex(x), -1);
    EXPECT_EQ(map.GetInitialRadius(), 0.0);
}

struct EdgeCase {
    double radiusFactor;  // radius = 0.5 * factor * 2 on a 1 x 4 grid
    bool neighbourUpdated;  // the node at d^2 = 1
    bool secondUpdated;     // the node at d^2 = 4
};

class SomNeighbourhood : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(SomNeighbourhood, UpdatesOnlyNodesStrictlyInsideTheRadius)
{
    const EdgeCase& c = GetParam();
    CSelfOrganizingMap map;
    InitializeGrid(map, 1, 4, 10, 1);
    SetWeights(map, {{0.9}, {0.0}, {0.0}, {0.0}});
    const double rate = 0.5;
    ASSERT_TRUE(map.TrainStep(std::vector<double>{1.0}, 1, true, c.radiusFactor, rate));
    const double radius = 0.5 * c.radiusFactor * 2.0;
    EXPECT_EQ(map.GetRadius(), radius);
    EXPECT_DOUBLE_EQ(map.NodeAt(0, 0).weights[0], (1.0 - 0.9) * rate + 0.9);
    const double r2 = radius * radius;
    EXPECT_DOUBLE_EQ(map.NodeAt(0, 1).weights[0], c.neighbourUpdated ? rate * std::exp(-1.0 / (r2 * 2.0)) : 0.0);
    EXPECT_DOUBLE_EQ(map.NodeAt(0, 2).weights[0], c.secondUpdated ? rate * std::exp(-4.0 / (r2 * 2.0)) : 0.0);
    EXPECT_EQ(map.NodeAt(0, 3).weights[0], 0.0);
}

INSTANTIATE_TEST_SUITE_P(Edges, SomNeighbourhood,
                         ::testing::Values(EdgeCase{0.5, false, false},   // r 0.5: the best node alone
                                           EdgeCase{1.0, false, false},   // r^2 = d^2 = 1: not updated
                                           EdgeCase{1.001, true, false},  //
                                           EdgeCase{2.0, true, false},    // r^2 = d^2 = 4: not updated
                                           EdgeCase{2.001, true, true}));

TEST(SomNeighbourhood, AZeroRadiusUpdatesNothing)
{
    CSelfOrganizingMap map;
    InitializeGrid(map, 1, 2, 10, 1);
    SetWeights(map, {{0.2}, {0.7}});
    ASSERT_TRUE(map.TrainStep(std::vector<double>{0.0}, 1, true, 0.0, 0.5));
    EXPECT_EQ(map.NodeAt(0, 0).weights[0], 0.2);
    EXPECT_EQ(map.NodeAt(0, 1).weights[0], 0.7);
}

TEST(SomSchedule, NIterationsTrainNMinusOneTimesAndTheNthFinishes)
{
    CSelfOrganizingMap map;
    InitializeGrid(map, 4, 4, 1000, 2);
    map.SetLearningRate(0.1);
    const std::vector<double> x = {0.5, 0.25};
    for (int i = 1; i <= 999; ++i) {
        ASSERT_TRUE(map.TrainStep(x, 2, false, 0.0, 0.0));
        ASSERT_FALSE(map.IsFinished()) << "call " << i;
        ASSERT_EQ(map.GetStep(), i);
    }
    const std::vector<CSomNode> before = map.Nodes();
    ASSERT_TRUE(map.TrainStep(x, 2, false, 0.0, 0.0));
    EXPECT_TRUE(map.IsFinished());
    EXPECT_EQ(map.GetStep(), 999);
    EXPECT_EQ(map.GetRemaining(), 0);
    for (std::size_t n = 0; n < before.size(); ++n)
        EXPECT_EQ(map.Nodes()[n].weights, before[n].weights);
    // Finished: further calls change nothing.
    ASSERT_TRUE(map.TrainStep(x, 2, false, 0.0, 0.0));
    EXPECT_EQ(map.GetRemaining(), 0);
    EXPECT_EQ(map.GetStep(), 999);
}

TEST(SomSchedule, LearningRateDecaysWithTheStepOverTheRemainingCalls)
{
    CSelfOrganizingMap map;
    InitializeGrid(map, 3, 3, 10, 1);
    map.SetLearningRate(0.2);
    const std::vector<double> x = {0.5};
    ASSERT_TRUE(map.TrainStep(x, 1, false, 0.0, 0.0));
    EXPECT_DOUBLE_EQ(map.GetLearningRate(), 0.2);  // step 0
    ASSERT_TRUE(map.TrainStep(x, 1, false, 0.0, 0.0));
    EXPECT_DOUBLE_EQ(map.GetLearningRate(), 0.2 * std::exp(-1.0 / 8.0));
    map.ResetLearningRate();
    EXPECT_EQ(map.GetLearningRate(), 0.2);
}

TEST(SomSchedule, NoIterationsLeaveTheMapFinishedAndUntouched)
{
    CSelfOrganizingMap map;
    InitializeGrid(map, 3, 3, 0, 1);
    EXPECT_TRUE(map.IsFinished());
    const std::vector<CSomNode> before = map.Nodes();
    ASSERT_TRUE(map.TrainStep(std::vector<double>{0.5}, 1, false, 0.0, 0.0));
    EXPECT_EQ(map.GetRemaining(), 0);
    EXPECT_EQ(map.GetStep(), 0);
    EXPECT_EQ(map.BestNode(), nullptr);
    for (std::size_t n = 0; n < before.size(); ++n)
        EXPECT_EQ(map.Nodes()[n].weights, before[n].weights);
}

TEST(SomSchedule, FixedModeNeverFinishes)
{
    CSelfOrganizingMap map;
    InitializeGrid(map, 3, 3, 2, 1);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(map.TrainStep(std::vector<double>{0.5}, 1, true, 0.5, 0.1));
    EXPECT_FALSE(map.IsFinished());
    EXPECT_EQ(map.GetRemaining(), -3);
    EXPECT_EQ(map.GetStep(), 5);
    EXPECT_EQ(map.GetLearningRate(), 0.1);
}

TEST(SomSchedule, StopAndIterationSetters)
{
    CSelfOrganizingMap map;
    InitializeGrid(map, 2, 2, 10, 1);
    map.Stop();
    EXPECT_TRUE(map.IsFinished());
    map.SetIterations(7);  // finished unchanged
    EXPECT_TRUE(map.IsFinished());
    EXPECT_EQ(map.GetRemaining(), 7);
    map.SetIterationsAndStep(7, 0);
    EXPECT_FALSE(map.IsFinished());
    map.SetIterationsAndStep(7, 7);
    EXPECT_TRUE(map.IsFinished());
    map.SetIterationsAndStep(0, 0);
    EXPECT_TRUE(map.IsFinished());
}

TEST(SomTrainStep, AnInputOfAnotherLengthChangesNothing)
{
    CSelfOrganizingMap map;
    InitializeGrid(map, 3, 3, 10, 2);
    const std::vector<CSomNode> before = map.Nodes();
    for (const std::vector<double>& x : {std::vector<double>{0.5}, std::vector<double>{0.5, 0.5, 0.5}})
        EXPECT_FALSE(map.TrainStep(x, 2, false, 0.0, 0.0));
    EXPECT_FALSE(map.TrainStep(std::vector<double>{0.5, 0.5}, 3, true, 1.0, 1.0));
    EXPECT_EQ(map.GetRemaining(), 10);
    EXPECT_EQ(map.GetStep(), 0);
    for (std::size_t n = 0; n < before.size(); ++n)
        EXPECT_EQ(map.Nodes()[n].weights, before[n].weights);
}

TEST(SomInitialize, FirstWeightsAreTheGeneratorsFirstValuesScaled)
{
    CSelfOrganizingMap map;
    InitializeGrid(map, 2, 3, 10, 4);
    tqc::random15 generator;
    for (std::int32_t row = 0; row < 2; ++row)
        for (std::int32_t col = 0; col < 3; ++col)
            for (double weight : map.NodeAt(row, col).weights)
                EXPECT_EQ(weight, generator.next() / 32768.0);
    EXPECT_EQ(map.NodeAt(0, 0).weights[0], 41.0 / 32768.0);
    EXPECT_EQ(map.NodeAt(0, 0).weights[1], 18467.0 / 32768.0);
    // A second map has a sequence of its own; a rebuilt map goes on with its own.
    CSelfOrganizingMap other;
    InitializeGrid(other, 1, 1, 10, 1);
    EXPECT_EQ(other.NodeAt(0, 0).weights[0], 41.0 / 32768.0);
    InitializeGrid(map, 1, 1, 10, 1);
    EXPECT_EQ(map.NodeAt(0, 0).weights[0], generator.next() / 32768.0);
}

TEST(SomInitialize, GeometryAndWeightRange)
{
    CSelfOrganizingMap map;
    map.Initialize(40, 30, 4, 3, 100, 0, 3);  // cells of 10 x 10
    ASSERT_EQ(map.Nodes().size(), 12u);
    const CSomNode& node = map.NodeAt(2, 1);
    EXPECT_EQ(&node, &map.Nodes()[1 + 2 * 4]);
    EXPECT_EQ(node.left, 10);
    EXPECT_EQ(node.right, 20);
    EXPECT_EQ(node.top, 20);
    EXPECT_EQ(node.bottom, 30);
    EXPECT_EQ(node.centreX, 15.0);
    EXPECT_EQ(node.centreY, 25.0);
    EXPECT_EQ(map.GetInitialRadius(), 1.5);
    for (const CSomNode& n : map.Nodes()) {
        ASSERT_EQ(n.weights.size(), 3u);
        for (double w : n.weights) {
            EXPECT_GE(w, 0.0);
            EXPECT_LT(w, 1.0);
        }
    }
    map.Initialize(4, 3, 4, 3, 100, 100, 3);
    EXPECT_TRUE(map.IsFinished());
    EXPECT_EQ(map.NodeAt(1, 2).centreX, 2.5);
    EXPECT_EQ(map.NodeAt(1, 2).centreY, 1.5);
}

double QuantisationError(const CSelfOrganizingMap& map, const std::vector<std::vector<double>>& samples)
{
    double total = 0.0;
    for (const std::vector<double>& x : samples) {
        const CSomNode* best = map.FindBestMatchingNode(x);
        double d = 0.0;
        for (std::size_t k = 0; k < x.size(); ++k)
            d += (x[k] - best->weights[k]) * (x[k] - best->weights[k]);
        total += std::sqrt(d);
    }
    return total / static_cast<double>(samples.size());
}

TEST(SomTraining, QuantisationErrorOfThreeClustersFalls)
{
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.03);
    const double centres[3][3] = {{0.1, 0.2, 0.8}, {0.8, 0.1, 0.3}, {0.5, 0.9, 0.5}};
    std::vector<std::vector<double>> samples;
    for (int i = 0; i < 600; ++i) {
        const double* centre = centres[i % 3];
        samples.push_back({centre[0] + noise(random), centre[1] + noise(random), centre[2] + noise(random)});
    }
    CSelfOrganizingMap map;
    InitializeGrid(map, 6, 6, 3000, 3);
    map.SetLearningRate(0.1);
    const double before = QuantisationError(map, samples);
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(map.TrainStep(samples[static_cast<std::size_t>(i) % samples.size()], 3, false, 0.0, 0.0));
    ASSERT_TRUE(map.IsFinished());
    const double after = QuantisationError(map, samples);
    EXPECT_LT(after, before * 0.5) << "before " << before << ", after " << after;
    EXPECT_LT(after, 0.1);
}

}  // namespace self_organizing_map_test
