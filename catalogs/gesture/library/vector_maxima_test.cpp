// The peaks finder: worked signals as a table, and on random signals the
// peaks against a scan written differently (each sample compared with its
// neighbours, flats resolved by walking across them).
#include "catalogs/gesture/library/vector_maxima.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

#include "catalogs/gesture/library/plugin_version.h"

namespace KRLibs {
namespace vector_maxima_test {

struct Peak {
    int position;
    double value;
    int rank;
    int index;
    int leftPosition;
    double leftValue;
    int rightPosition;
    double rightValue;
    bool operator==(const Peak&) const = default;
};

Peak Of(const CKRVectorMaximum_T<double>& r)
{
    return {r.GetPosition(),         r.GetValue(),         r.GetRank(),
            r.GetIndex(),            r.GetLeftMinimumPosition(), r.GetLeftMinimumValue(),
            r.GetRightMinimumPosition(), r.GetRightMinimumValue()};
}

std::ostream& operator<<(std::ostream& out, const Peak& p)
{
    return out << "{" << p.position << ", " << p.value << ", rank " << p.rank << ", index " << p.index << ", left ("
               << p.leftPosition << ", " << p.leftValue << "), right (" << p.rightPosition << ", " << p.rightValue
               << ")}";
}

constexpr Peak kEmpty{-1, 0, 0, 0, -1, 0, -1, 0};

struct Case {
    const char* name;
    std::vector<double> samples;
    double threshold;  // NaN: none
    int count;
    Peak first;   // record 1
    Peak second;  // record 2
    std::vector<Peak> found;
};

class VectorMaximaCase : public ::testing::TestWithParam<Case> {};

TEST_P(VectorMaximaCase, HeaderLargestTwoFoundAndTerminator)
{
    const Case& c = GetParam();
    CKRVectorMaxima_T<double> maxima(static_cast<unsigned>(c.samples.size()));
    if (!std::isnan(c.threshold)) {
        maxima.SetUseThreshold(true);
        maxima.SetThreshold(c.threshold);
    }
    const IKRVectorMaximumFeatures_T<double>* result = maxima(c.samples.data());
    const auto records = maxima.Records();
    ASSERT_EQ(result, &records[0]);
    ASSERT_EQ(records.size(), c.found.size() + 4);
    EXPECT_EQ(records[0].GetPosition(), c.count);
    EXPECT_EQ(CKRVectorNumberOfMaxima_T<double>()(result), c.count);
    EXPECT_EQ(Of(records[1]), c.first);
    EXPECT_EQ(Of(records[2]), c.second);
    for (std::size_t i = 0; i < c.found.size(); ++i)
        EXPECT_EQ(Of(records[3 + i]), c.found[i]) << "found " << i;
    EXPECT_EQ(Of(records.back()), kEmpty);
    const IKRVectorMaximumFeatures_T<double>* largest = CKRVectorAbsoluteMaximum_T<double>()(result);
    EXPECT_EQ(largest, c.count == 0 ? nullptr : &records[1]);
}

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Signals, VectorMaximaCase,
    ::testing::Values(
        Case{"TwoPeaks", {1, 3, 1, 2, 1}, kNone, 2,
             {1, 3, 0, 0, 0, 1, 2, 1}, {3, 2, 1, 1, 2, 1, 4, 1},
             {{1, 3, 0, 0, 0, 1, 2, 1}, {3, 2, 1, 1, 2, 1, 4, 1}}},
        // A minimum before any candidate takes sample 0; the signal ends rising.
        Case{"FirstAndLastSamples", {4, 3, 2, 3}, kNone, 2,
             {0, 4, 0, 0, -1, 0, 2, 2}, {3, 3, 1, 1, 2, 2, -1, 0},
             {{0, 4, 0, 0, -1, 0, 2, 2}, {3, 3, 1, 1, 2, 2, -1, 0}}},
        // (1, 2, 1, 3, 1) compares as (2.5, 2.5, 2.5, 3, 2.5).
        Case{"Threshold", {1, 2, 1, 3, 1}, 2.5, 2,
             {3, 3, 0, 1, 2, 1, 4, 1}, {0, 1, 1, 0, -1, 0, 2, 1},
             {{0, 1, 1, 0, -1, 0, 2, 1}, {3, 3, 0, 1, 2, 1, 4, 1}}},
        // Equal peaks share rank 0; record 1 is the later one.
        Case{"EqualPeaks", {0, 2, 0, 2, 0}, kNone, 2,
             {3, 2, 0, 1, 2, 0, 4, 0}, {1, 2, 0, 0, 0, 0, 2, 0},
             {{1, 2, 0, 0, 0, 0, 2, 0}, {3, 2, 0, 1, 2, 0, 4, 0}}},
        Case{"OnePeakIsBothLargest", {0, 5, 0}, kNone, 1,
             {1, 5, 0, 0, 0, 0, 2, 0}, {1, 5, 0, 0, 0, 0, 2, 0}, {{1, 5, 0, 0, 0, 0, 2, 0}}},
        Case{"ThreeRanked", {0, 2, 0, 5, 0, 3, 0}, kNone, 3,
             {3, 5, 0, 1, 2, 0, 4, 0}, {5, 3, 1, 2, 4, 0, 6, 0},
             {{1, 2, 2, 0, 0, 0, 2, 0}, {3, 5, 0, 1, 2, 0, 4, 0}, {5, 3, 1, 2, 4, 0, 6, 0}}},
        // A peak still open at the end: a flat end closes it without a
        // minimum after it, where it was counted and never recorded (the
        // absolute maximum came back at position -1).
        Case{"PlateauAtTheEnd", {1, 3, 3}, kNone, 1,
             {1, 3, 0, 0, 0, 1, -1, 0}, {1, 3, 0, 0, 0, 1, -1, 0}, {{1, 3, 0, 0, 0, 1, -1, 0}}},
        Case{"LongPlateauAtTheEnd", {0, 2, 0, 5, 5, 5}, kNone, 2,
             {3, 5, 0, 1, 2, 0, -1, 0}, {1, 2, 1, 0, 0, 0, 2, 0},
             {{1, 2, 1, 0, 0, 0, 2, 0}, {3, 5, 0, 1, 2, 0, -1, 0}}},
        // A falling last sample after the last minimum is no peak.
        Case{"FallingEndAfterTheLastMinimum", {0, 3, 1, 1, 0}, kNone, 1,
             {1, 3, 0, 0, 0, 0, 2, 1}, {1, 3, 0, 0, 0, 0, 2, 1}, {{1, 3, 0, 0, 0, 0, 2, 1}}},
        // The end compares as every sample: (0, 3, 0, 0.2) as (1, 3, 1, 1),
        // flat after its last minimum, where 0.2 was taken as a peak.
        Case{"EndBelowTheThreshold", {0, 3, 0, 0.2}, 1.0, 1,
             {1, 3, 0, 0, 0, 0, 2, 0}, {1, 3, 0, 0, 0, 0, 2, 0}, {{1, 3, 0, 0, 0, 0, 2, 0}}},
        // Rising to the end above the threshold: the end is a peak.
        Case{"EndAboveTheThreshold", {0, 3, 0, 2}, 1.0, 2,
             {1, 3, 0, 0, 0, 0, 2, 0}, {3, 2, 1, 1, 2, 0, -1, 0},
             {{1, 3, 0, 0, 0, 0, 2, 0}, {3, 2, 1, 1, 2, 0, -1, 0}}},
        Case{"TwoSamples", {1, 9}, kNone, 0, kEmpty, kEmpty, {}},
        Case{"OneSample", {7}, kNone, 0, kEmpty, kEmpty, {}},
        Case{"Flat", {2, 2, 2, 2}, kNone, 0, kEmpty, kEmpty, {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// A second call replaces the first result.
TEST(VectorMaxima, EachCallReplacesTheLastResult)
{
    CKRVectorMaxima_T<double> maxima(5);
    const double first[] = {1, 3, 1, 2, 1}, second[] = {1, 1, 1, 1, 1};
    maxima(first);
    EXPECT_EQ(maxima(second)->GetPosition(), 0);
    EXPECT_EQ(maxima.Records().size(), 4u);
}

// Interior peaks of a signal without flats, by comparison with both
// neighbours; the maxima finder reports each of them once, with the minima
// on both sides (the nearest local minimum, or the signal's last sample).
TEST(VectorMaxima, InteriorPeaksOfRandomSignalsAreThoseOfADirectScan)
{
    std::mt19937 random(20261228);
    std::uniform_real_distribution<double> value(-1, 1);
    for (int round = 0; round < 1000; ++round) {
        const int n = 3 + static_cast<int>(random() % 60);
        std::vector<double> x(n);
        for (double& v : x)
            v = value(random);  // no two equal neighbours, almost surely
        std::vector<int> peaks;
        for (int i = 1; i + 1 < n; ++i)
            if (x[i] > x[i - 1] && x[i] > x[i + 1])
                peaks.push_back(i);

        CKRVectorMaxima_T<double> maxima(static_cast<unsigned>(n));
        maxima(x.data());
        const auto records = maxima.Records();
        std::vector<int> interior;
        for (std::size_t k = 3; k + 1 < records.size(); ++k) {
            const CKRVectorMaximum_T<double>& r = records[k];
            if (r.GetPosition() > 0 && r.GetPosition() < n - 1) {
                interior.push_back(r.GetPosition());
                EXPECT_EQ(r.GetValue(), x[r.GetPosition()]);
                const int right = r.GetRightMinimumPosition();
                ASSERT_GT(right, r.GetPosition());
                for (int j = r.GetPosition() + 1; j < right; ++j)
                    EXPECT_GT(x[j], x[j + 1]) << "the right minimum is the first one after the peak";
            }
        }
        EXPECT_EQ(interior, peaks) << "round " << round;

        // Ranks: the order by value, equal values sharing a rank.
        std::vector<const CKRVectorMaximum_T<double>*> byValue;
        for (std::size_t k = 3; k + 1 < records.size(); ++k)
            byValue.push_back(&records[k]);
        std::stable_sort(byValue.begin(), byValue.end(),
                         [](auto* a, auto* b) { return a->GetValue() > b->GetValue(); });
        for (std::size_t k = 0; k < byValue.size(); ++k)
            EXPECT_EQ(byValue[k]->GetRank(), static_cast<int>(k)) << "round " << round;
        if (!byValue.empty()) {
            EXPECT_EQ(records[1].GetValue(), byValue[0]->GetValue());
        }
    }
}

TEST(PluginVersion, ItsThreeNumbersInOrder)
{
    constexpr CKRPluginVersionImpl version(4, 5, 6);
    const IKRPluginVersion& v = version;
    EXPECT_EQ(v.GetMajor(), 4);
    EXPECT_EQ(v.GetMinor(), 5);
    EXPECT_EQ(v.GetRevision(), 6);
}

TEST(PluginVersion, TheCatalogsTwoVersionObjectsAreOneZeroZero)
{
    const IKRPluginVersion& peaks = PeaksLibraryVersion();
    const IKRPluginVersion& trajectories = TrajectoryLibraryVersion();
    EXPECT_NE(&peaks, &trajectories);
    for (const IKRPluginVersion* v : {&peaks, &trajectories}) {
        EXPECT_EQ(v->GetMajor(), 1);
        EXPECT_EQ(v->GetMinor(), 0);
        EXPECT_EQ(v->GetRevision(), 0);
    }
}

}  // namespace vector_maxima_test
}  // namespace KRLibs
