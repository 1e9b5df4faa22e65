// The arithmetic of the base blocks alone: the note fraction difference, the
// accumulator's bounds and the subset string's tokens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/base/accumulator.h"
#include "catalogs/base/inputs_subset.h"
#include "catalogs/base/krlibs/random_distributions.h"
#include "catalogs/base/note_fraction_difference.h"

namespace base_algorithms_test {

using namespace Qev;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(NoteFractionDifference, TheWorkedExamples)
{
    struct Case {
        double frequency;
        double expected;
    };
    const Case cases[] = {
        {440, 0},
        {880, 0},
        {220, 0},
        {660, std::abs(std::log2(1.5) - 1)},
        {622.25, 0.5},
        {440 * std::sqrt(2.0), 0.5},
        {440 / std::sqrt(2.0), 0.5},
        {0, 0.5},
        {-440, 0.5},
        {std::nan(""), 0.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(base::NoteFractionDifference(c.frequency, 440), c.expected, 1e-4) << c.frequency;

}

TEST(Accumulate, TheValueSaturatesInsteadOfOverflowingAndLoopsWrapWide)
{
    using base::Accumulate;
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const base::AccumulatorBounds free{base::kBoundIgnored, 0, base::kBoundIgnored, 0};
    EXPECT_EQ(Accumulate(kMax - 1, 10, free), kMax);
    EXPECT_EQ(Accumulate(kMin + 1, -10, free), kMin);
    EXPECT_EQ(Accumulate(kMax, std::int64_t{kMax} * 2, free), kMax);
    // A loop over the whole range wraps without overflowing on the way.
    const base::AccumulatorBounds wide{base::kBoundLooped, kMin, base::kBoundLooped, kMax};
    EXPECT_EQ(Accumulate(kMax, 1, wide), kMin + 1);
    EXPECT_EQ(Accumulate(kMin, -1, wide), kMax - 1);
    // Inverted bounds: loops do nothing, clamps run in their order.
    const base::AccumulatorBounds inverted{base::kBoundLooped, 10, base::kBoundLooped, 0};
    EXPECT_EQ(Accumulate(5, 0, inverted), 5);
    EXPECT_EQ(Accumulate(20, 0, {base::kBoundClamped, 10, base::kBoundClamped, 0}), 0);
    EXPECT_EQ(Accumulate(5, 0, {base::kBoundClamped, 10, base::kBoundClamped, 0}), 10);

}

TEST(InputsSubset, TheSubsetStringsTokens)
{
    using base::SubsetTokens;
    EXPECT_THAT(SubsetTokens(""), IsEmpty());
    EXPECT_THAT(SubsetTokens("5 0 0 3"), ElementsAre("5", "0", "0", "3"));
    EXPECT_THAT(SubsetTokens("1  2 3"), ElementsAre("1", "", "2", "3"));
    EXPECT_THAT(SubsetTokens("1 2 3 4 "), ElementsAre("1", "2", "3", "4", ""));
    EXPECT_THAT(SubsetTokens(" 1"), ElementsAre("", "1"));
    EXPECT_THAT(SubsetTokens("'1' \"2\" 3 4"), ElementsAre("1", "2", "3", "4"));
    EXPECT_THAT(SubsetTokens("'1 2' 3"), ElementsAre("1 2", "3"));
    EXPECT_THAT(SubsetTokens("1,2 3\t4"), ElementsAre("1,2", "3\t4"));
}


// ---- The random samplers -------------------------------------------------------------

namespace kr = KRLibs;

// A source that yields the integers given, in turn (then the last one again).
template <class Sampler>
Sampler Fed(std::vector<int> draws)
{
    Sampler sampler;
    auto next = std::make_shared<std::size_t>(0);
    sampler.UseSource([draws, next] { return draws[std::min((*next)++, draws.size() - 1)]; });
    return sampler;
}

std::string Refusal(const std::function<void()>& call)
{
    try {
        call();
    } catch (const kr::IKRException& e) {
        char* text = e.GetDescription();
        std::string message = text;
        std::free(text);
        return message;
    }
    return "";
}

TEST(RandomSamplers, TheWorkedExamplesFromAGivenSource)
{
    constexpr double kU = 1.0 / 32767;
    struct Case {
        const char* name;
        std::function<double()> compute;
        double expected;
    };
    const Case cases[] = {
        {"uniform [2, 4] at 0", [] {
             auto s = Fed<kr::CKRRandomGeneratorUniformImpl>({0});
             s.SetOutputRange(2, 4);
             return s.Compute();
         }, 2.0},
        {"uniform [2, 4] at 32767", [] {
             auto s = Fed<kr::CKRRandomGeneratorUniformImpl>({32767});
             s.SetOutputRange(2, 4);
             return s.Compute();
         }, 4.0},
        {"uniform [0, 1] is R / 32767", [] { return Fed<kr::CKRRandomGeneratorUniformImpl>({100}).Compute(); },
         100 * kU},
        {"linear takes the smaller draw", [] { return Fed<kr::CKRRandomGeneratorLinearImpl>({300, 200}).Compute(); },
         200 * kU},
        {"triangular averages two draws", [] {
             return Fed<kr::CKRRandomGeneratorTriangularImpl>({300, 200}).Compute();
         }, 250 * kU},
        {"exponential redraws 0; 1 gives 0", [] {
             return Fed<kr::CKRRandomGeneratorExponentialImpl>({0, 32767}).Compute();
         }, 0.0},
        {"exponential", [] { return Fed<kr::CKRRandomGeneratorExponentialImpl>({16384}).Compute(); },
         -std::log(16384 * kU)},
        {"Poisson: a first U at or below exp(-2) gives 0", [] {
             return Fed<kr::CKRRandomGeneratorPoissonImpl>({100}).Compute();
         }, 0.0},
        {"Poisson counts the factors above exp(-2)", [] {
             return Fed<kr::CKRRandomGeneratorPoissonImpl>({32767, 16384, 100}).Compute();
         }, 2.0},
        {"bilateral exponential below 1", [] {
             return Fed<kr::CKRRandomGeneratorBilateralExponentialImpl>({0, 8192}).Compute();
         }, std::log(2 * 8192 * kU)},
        {"bilateral exponential above 1", [] {
             return Fed<kr::CKRRandomGeneratorBilateralExponentialImpl>({32767, 24576}).Compute();
         }, -std::log(2 - 2 * 24576 * kU)},
        {"Cauchy redraws one half", [] {
             return Fed<kr::CKRRandomGeneratorCauchyImpl>({0}).Compute();
         }, 0.0},
        {"Weibull 2 x ln(1 / (1 - U))^2", [] {
             return Fed<kr::CKRRandomGeneratorWeibullImpl>({0, 32767, 16384}).Compute();
         }, 2 * std::pow(std::log(1 / (1 - 16384 * kU)), 2)},
        {"Gaussian of twelve draws minus six", [] {
             return Fed<kr::CKRRandomGeneratorGaussianImpl>({32767}).Compute();
         }, 6.0},
        {"Gaussian of 24 draws: offset 12, divisor sqrt(2)", [] {
             auto s = Fed<kr::CKRRandomGeneratorGaussianImpl>({32767});
             s.SetPrecision(24);
             s.SetMean(1);
             return s.Compute();
         }, 12 / std::sqrt(2.0) + 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.compute(), c.expected, 1e-12) << c.name;
}

TEST(RandomSamplers, RefusedValuesKeepThePreviousOne)
{
    kr::CKRRandomGeneratorUniformImpl uniform;
    EXPECT_THAT(Refusal([&] { uniform.SetOutputRange(5, 1); }), ::testing::HasSubstr("inicated minimum"));
    EXPECT_THAT(Refusal([&] { uniform.SetOutputMin(3); }), ::testing::HasSubstr("higher than the current maximum"));
    EXPECT_EQ(uniform.GetOutputMin(), 0);
    EXPECT_EQ(uniform.GetOutputMax(), 1);
    kr::CKRRandomGeneratorBetaImpl beta;
    EXPECT_NE(Refusal([&] { beta.SetA(0); }), "");
    EXPECT_NE(Refusal([&] { beta.SetB(-1); }), "");
    EXPECT_EQ(Refusal([&] { beta.SetA(0.0001); }), "");
    kr::CKRRandomGeneratorGaussianImpl gaussian;
    EXPECT_THAT(Refusal([&] { gaussian.SetPrecision(0); }), ::testing::HasSubstr("greater than 0"));
    // Below 12 the integer twelfth is 0: the sample would divide by zero.
    for (int precision : {1, 6, 11})
        EXPECT_THAT(Refusal([&] { gaussian.SetPrecision(precision); }), ::testing::HasSubstr("at least 12"));
    EXPECT_THAT(Refusal([&] { gaussian.SetStandardDeviation(0); }), ::testing::HasSubstr("standard deviation"));
    EXPECT_TRUE(std::isfinite(gaussian.Compute()));
    kr::CKRRandomGeneratorWeibullImpl weibull;
    EXPECT_NE(Refusal([&] { weibull.SetT(0); }), "");
    kr::CKRRandomGeneratorPoissonImpl poisson;
    EXPECT_NE(Refusal([&] { poisson.SetLambda(std::nan("")); }), "");
}

TEST(RandomSamplers, BetaStaysInItsRangeWhateverAAndB)
{
    for (auto [a, b] : {std::pair{0.4, 0.6}, std::pair{2.0, 0.5}, std::pair{0.3, 3.0}, std::pair{1.5, 1.5}}) {
        kr::CKRRandomGeneratorBetaImpl beta;
        beta.Seed(12345);
        beta.SetOutputRange(1, 3);
        beta.SetA(a);
        beta.SetB(b);
        double sum = 0;
        constexpr int kDraws = 20000;
        for (int k = 0; k < kDraws; ++k) {
            const double x = beta.Compute();
            ASSERT_GE(x, 1.0) << a << " " << b;
            ASSERT_LE(x, 3.0) << a << " " << b;
            sum += x;
        }
        // The mean of a beta is a / (a + b), scaled into the range.
        EXPECT_NEAR(sum / kDraws, 1 + 2 * a / (a + b), 0.05) << a << " " << b;
    }
}

TEST(RandomSamplers, EachSamplerHasItsOwnSourceAndSeed)
{
    kr::CKRRandomGeneratorUniformImpl first, second;
    first.Initialize();
    second.Initialize();
    std::vector<double> a, b;
    for (int k = 0; k < 8; ++k) {
        a.push_back(first.Compute());
        b.push_back(second.Compute());
    }
    EXPECT_NE(a, b);
    // A seeded source repeats itself, and draws do not move another sampler's source.
    kr::CKRRandomGeneratorUniformImpl third, fourth;
    third.Seed(7);
    fourth.Seed(7);
    const double x = third.Compute();
    for (int k = 0; k < 5; ++k)
        second.Compute();
    EXPECT_EQ(fourth.Compute(), x);
}

}  // namespace base_algorithms_test
