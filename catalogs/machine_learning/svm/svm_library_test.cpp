// The module's LIBSVM layer alone: rows into node arrays, the feature ranges,
// the scaling, the gamma rule and the parameters that LIBSVM refuses.
#include "catalogs/machine_learning/svm/svm_library.h"
#include "catalogs/machine_learning/testing/svm_parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace svm_library_test {

using namespace Qev::ml;
using Qev::ml::testing::DefaultParameters;

std::vector<std::pair<int, double>> Entries(const svm_node* nodes)
{
    std::vector<std::pair<int, double>> entries;
    for (; nodes->index != -1; ++nodes)
        entries.emplace_back(nodes->index, nodes->value);
    return entries;
}

TEST(SvmRows, ZeroFeaturesAreLeftOutOfTheNodesButCountInTheRanges)
{
    FeatureRanges ranges;
    ranges.resize(3);
    int largest = 0;
    const double first[] = {1, 0, 2.5, -3};
    NodeArray nodes = MakeNodes(first, 4, largest, &ranges);
    ASSERT_TRUE(nodes);
    EXPECT_EQ(Entries(nodes.get()), (std::vector<std::pair<int, double>>{{2, 2.5}, {3, -3}}));
    EXPECT_EQ(largest, 3);
    const double second[] = {-1, 4, 0, 0};
    nodes = MakeNodes(second, 4, largest, &ranges);
    EXPECT_EQ(Entries(nodes.get()), (std::vector<std::pair<int, double>>{{1, 4}}));
    EXPECT_EQ(largest, 3);
    // Feature 1 saw 0 then 4, feature 2 2.5 then 0, feature 3 -3 then 0.
    EXPECT_EQ(ranges.minimum, (std::vector<double>{0, 0, -3}));
    EXPECT_EQ(ranges.maximum, (std::vector<double>{4, 2.5, 0}));
}

TEST(SvmRows, ALabelAloneGivesTheTerminatorOnly)
{
    FeatureRanges ranges;
    ranges.resize(0);
    int largest = 0;
    const double row[] = {2};
    NodeArray nodes = MakeNodes(row, 1, largest, &ranges);
    ASSERT_TRUE(nodes);
    EXPECT_EQ(nodes[0].index, -1);
    EXPECT_EQ(largest, 0);
}

TEST(SvmRows, FeaturesAreScaledIntoTheBoundsAndAConstantOneGoesToTheLowerBound)
{
    FeatureRanges ranges;
    ranges.resize(2);
    ranges.minimum = {-2, 5};
    ranges.maximum = {2, 5};
    struct Case {
        int feature;
        double x, lower, upper, expected;
    };
    const Case cases[] = {
        {1, -2, -1, 1, -1}, {1, 2, -1, 1, 1}, {1, 0, -1, 1, 0}, {1, 1, 0, 10, 7.5},
        {2, 5, -1, 1, -1},  {2, 5, 3, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feature);
        EXPECT_DOUBLE_EQ(ScaleValue(ranges, c.feature, c.x, c.lower, c.upper), c.expected);
    }
    const svm_node nodes[] = {{1, 1}, {2, 5}, {-1, 0}};
    NodeArray scaled = ScaledNodes(nodes, ranges, -1, 1);
    EXPECT_EQ(Entries(scaled.get()), (std::vector<std::pair<int, double>>{{1, 0.5}, {2, -1}}));
    for (const auto& [index, value] : Entries(scaled.get()))
        EXPECT_TRUE(std::isfinite(value)) << index;
}

TEST(SvmRows, GammaZeroIsOneOverTheLargestFeatureIndexOrOne)
{
    EXPECT_DOUBLE_EQ(EffectiveGamma(0.0, 4), 0.25);
    EXPECT_DOUBLE_EQ(EffectiveGamma(0.0, 0), 1.0);
    EXPECT_DOUBLE_EQ(EffectiveGamma(0.0, 1), 1.0);
    EXPECT_DOUBLE_EQ(EffectiveGamma(0.7, 4), 0.7);
}

TEST(SvmParameters, LibsvmGivesItsTextForWhatItRefuses)
{
    svm_node one[] = {{1, 1}, {-1, 0}};
    svm_node two[] = {{1, -1}, {-1, 0}};
    svm_node* x[] = {one, two};
    double y[] = {1, 2};
    const svm_problem problem{2, y, x};
    const auto base = [] { return DefaultParameters(1.0); };
    EXPECT_EQ(CheckParameters(problem, base()), "");
    struct Case {
        const char* what;
        void (*edit)(svm_parameter&);
        std::string text;
    };
    const Case cases[] = {
        {"C 0", [](svm_parameter& p) { p.C = 0; }, "C <= 0"},
        {"cache 0", [](svm_parameter& p) { p.cache_size = 0; }, "cache_size <= 0"},
        {"epsilon 0", [](svm_parameter& p) { p.eps = 0; }, "eps <= 0"},
        {"nu 0", [](svm_parameter& p) { p.svm_type = NU_SVC, p.nu = 0; }, "nu <= 0 or nu > 1"},
        {"nu above 1", [](svm_parameter& p) { p.svm_type = NU_SVR, p.nu = 1.5; }, "nu <= 0 or nu > 1"},
        {"probability, one class", [](svm_parameter& p) { p.svm_type = ONE_CLASS, p.probability = 1; },
         "one-class SVM probability output not supported yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        svm_parameter p = base();
        c.edit(p);
        EXPECT_EQ(CheckParameters(problem, p), c.text);
    }
}

}  // namespace svm_library_test
