// Coarse graining of one channel: group means, the lengths of the output and
// the samples left after the last whole group.
#include <gtest/gtest.h>

#include <vector>

#include "catalogs/gesture/body_movement/coarse_graining_means.h"

namespace Qev::gesture {
namespace coarse_graining_means_test {

struct Case {
    std::vector<double> in;
    int factor;
    std::vector<double> out;
};

class CoarseGrainTest : public ::testing::TestWithParam<Case> {};

TEST_P(CoarseGrainTest, MeansOfWholeGroups)
{
    const Case& c = GetParam();
    const int samples = static_cast<int>(c.in.size());
    ASSERT_EQ(CoarseGrainedLength(samples, c.factor), static_cast<int>(c.out.size()));
    std::vector<double> out(c.out.size() + 1, -99.0);
    CoarseGrain(c.in.data(), samples, c.factor, out.data());
    for (std::size_t k = 0; k < c.out.size(); ++k)
        EXPECT_DOUBLE_EQ(out[k], c.out[k]) << "k = " << k;
    EXPECT_EQ(out.back(), -99.0);  // nothing written past the output
}

INSTANTIATE_TEST_SUITE_P(
    Groups, CoarseGrainTest,
    ::testing::Values(Case{{1, 3, 5, 7}, 2, {2, 6}},                            // pairs
                      Case{{0, 1, 2, 3, 4, 5, 6, 7, 8, 90}, 3, {1, 4, 7}},      // the tenth sample left out
                      Case{{2, 4, 9}, 3, {5}},                                  // factor = length
                      Case{{1.5, -2, 7}, 1, {1.5, -2, 7}}));                    // factor 1 copies

struct LengthCase {
    int samples;
    int factor;
    int length;
};

class CoarseGrainedLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(CoarseGrainedLengthTest, TruncatedQuotient)
{
    EXPECT_EQ(CoarseGrainedLength(GetParam().samples, GetParam().factor), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(Lengths, CoarseGrainedLengthTest,
                         ::testing::Values(LengthCase{10, 3, 3}, LengthCase{4, 5, 0}, LengthCase{7, 7, 1},
                                           LengthCase{10, 0, 0}, LengthCase{10, -3, -3}));

}  // namespace coarse_graining_means_test
}  // namespace Qev::gesture
