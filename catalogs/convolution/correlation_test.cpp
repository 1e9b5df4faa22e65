// The correlation blocks made by the kernel and driven through their hooks:
// CrossCorrelation with no reference, its bound of 10, a reference file (a
// trailing part of a value ignored, files it cannot read), learning with and
// without a file to keep it in; MaxCrossCorrelation at lag 0, with the second
// input behind and ahead of the first (pulses, and noise whose maxima stand
// in both directions), without its second input, and lags it refuses.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "catalogs/audio_analysis/testing/noise.h"
#include "catalogs/base/audio/audio_test_buffers.h"
#include "common/files/test_folder.h"
#include "qev/IScalarDatatypes.h"

namespace correlation_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::TestFolder;

constexpr double kRate = 16000.0;

std::string Doubles(const std::vector<double>& values)
{
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(double));
}

// The largest of sum over m of r[m] x[m + lag] for lags -128 to 127.
double LargestCorrelation(const std::vector<double>& r, const std::vector<double>& x)
{
    double best = -1e300;
    for (int lag = -128; lag < 128; ++lag) {
        double sum = 0.0;
        for (std::size_t m = 0; m < r.size(); ++m) {
            const long at = static_cast<long>(m) + lag;
            if (at >= 0 && at < static_cast<long>(x.size()))
                sum += r[m] * x[static_cast<std::size_t>(at)];
        }
        best = std::max(best, sum);
    }
    return best;
}

struct Correlator {
    Correlator(const std::string& reference, bool learning)
    {
        EXPECT_TRUE(block.SetString("reference_filename", reference));
        EXPECT_TRUE(block.SetBool("learning_mode", learning));
        input = block.Feed("input_buffer", "audio_buffer", "base");
        Fill(input, kRate, {std::vector<double>(256, 0.0)});
        started = block.Start();
    }
    // Whether the buffer gave an output, and the output.
    std::pair<bool, double> Step(const std::vector<double>& x)
    {
        Fill(input, kRate, {x});
        EXPECT_TRUE(block.Execute());
        const bool renewed = block.Renewed("correlation_index");
        return {renewed, dynamic_cast<IDouble&>(*block.Output("correlation_index")).GetValue()};
    }
    DrivenBlock block{"cross_correlation"};
    IDatatype* input = nullptr;
    bool started = false;
};

std::vector<double> Scaled(std::vector<double> x, double k)
{
    for (double& v : x)
        v *= k;
    return x;
}

TEST(CrossCorrelation, NoReferenceAndNoLearningGiveNoOutput)
{
    Correlator c("", false);
    ASSERT_TRUE(c.started);
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(c.Step(Noise(256, k)).first);
}

// A reference file: its doubles (a trailing part of a value ignored) against
// each buffer; a largest correlation of 10 or more in magnitude is no output.
TEST(CrossCorrelation, AReferenceFileWithinTheBoundOfTen)
{
    const TestFolder folder;
    const std::vector<double> r = Scaled(Noise(100, 1), 0.2);
    Correlator c(folder.Write("ref.bin", Doubles(r) + "abc"), false);
    ASSERT_TRUE(c.started);
    const std::vector<double> small = Scaled(Noise(256, 2), 0.1);
    const auto [given, value] = c.Step(small);
    ASSERT_TRUE(given);
    EXPECT_NEAR(value, LargestCorrelation(r, small), 1e-12);
    ASSERT_LT(std::fabs(value), 10.0);
    // The reference itself, loud: far past 10.
    std::vector<double> loud = Scaled(r, 200.0);
    loud.resize(256, 0.0);
    ASSERT_GE(LargestCorrelation(r, loud), 10.0);
    const auto [again, kept] = c.Step(loud);
    EXPECT_FALSE(again);
    EXPECT_EQ(kept, value);
}

// Learning without a file name: every buffer is compared with the one
// before; nothing is saved.
TEST(CrossCorrelation, LearningWithoutAFileNameComparesWithTheLastBuffer)
{
    const TestFolder folder;
    Correlator c("", true);
    ASSERT_TRUE(c.started);
    const std::vector<double> first = Scaled(Noise(256, 3), 0.1), second = Scaled(Noise(256, 4), 0.1);
    EXPECT_FALSE(c.Step(first).first);
    const auto [given, value] = c.Step(second);
    ASSERT_TRUE(given);
    EXPECT_NEAR(value, LargestCorrelation(first, second), 1e-12);
    c.block.Finish();
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// Learning with a file name: the last buffer is saved at Done, and the next
// run takes it as its reference.
TEST(CrossCorrelation, ALearnedReferenceIsSavedAndLoadedByTheNextRun)
{
    const TestFolder folder;
    const std::string file = folder / "learned.bin";
    const std::vector<double> last = Scaled(Noise(256, 5), 0.1);
    {
        Correlator c(file, true);
        ASSERT_TRUE(c.started);
        c.Step(Scaled(Noise(256, 6), 0.1));
        c.Step(last);
        c.block.Finish();
    }
    EXPECT_EQ(tqc::testing::ReadAll(file), Doubles(last));
    Correlator next(file, false);
    ASSERT_TRUE(next.started);
    const std::vector<double> x = Scaled(Noise(256, 7), 0.1);
    const auto [given, value] = next.Step(x);
    ASSERT_TRUE(given);
    EXPECT_NEAR(value, LargestCorrelation(last, x), 1e-12);
}

struct UnreadableCase {
    const char* name;
    const char* kind;  // "missing", "folder", "fifo", "huge"
    const char* message;
};
void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

class CrossCorrelationUnreadable : public ::testing::TestWithParam<UnreadableCase> {};

// A reference that cannot be read: one warning, Init goes on, no output.
TEST_P(CrossCorrelationUnreadable, OneWarningAndNoOutput)
{
    const UnreadableCase& c = GetParam();
    const TestFolder folder;
    std::string path = folder / "ref.bin";
    if (std::string(c.kind) == "folder") {
        folder.MakeFolder("ref.bin");
    } else if (std::string(c.kind) == "fifo") {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else if (std::string(c.kind) == "huge") {
        // A sparse file past the 256 MiB a reference may take.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(::fseeko(f, (off_t{256} << 20) + 8, SEEK_SET), 0);
        std::fputc(0, f);
        std::fclose(f);
    }
    Correlator cc(path, false);
    ASSERT_TRUE(cc.started);
    ASSERT_EQ(cc.block.messages.size(), 1u) << ::testing::PrintToString(cc.block.messages);
    EXPECT_EQ(cc.block.messages[0], "2: The reference file \"" + path + "\" " + c.message);
    EXPECT_FALSE(cc.Step(Noise(256, 8)).first);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CrossCorrelationUnreadable,
    ::testing::Values(
        UnreadableCase{"missing", "missing",
                       "cannot be read (a regular file is needed): no correlation is output until a reference is "
                       "learned.\n"},
        UnreadableCase{"folder", "folder",
                       "cannot be read (a regular file is needed): no correlation is output until a reference is "
                       "learned.\n"},
        UnreadableCase{"fifo", "fifo",
                       "cannot be read (a regular file is needed): no correlation is output until a reference is "
                       "learned.\n"},
        UnreadableCase{"huge", "huge",
                       "is larger than 268435456 bytes: no correlation is output until a reference is learned.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CrossCorrelation, AStereoInputIsRefused)
{
    DrivenBlock block("cross_correlation");
    Fill(block.Feed("input_buffer", "audio_buffer", "base"), kRate, Channels(2, std::vector<double>(64, 0.0)));
    EXPECT_FALSE(block.Start());
    EXPECT_NE(std::find(block.messages.begin(), block.messages.end(), "3: Input buffers must have only one channel\n"),
              block.messages.end());
}

// ---- MaxCrossCorrelation --------------------------------------------------------------

struct MaxCorrelator {
    explicit MaxCorrelator(std::int32_t lag, bool second = true, std::size_t length = 256)
    {
        EXPECT_TRUE(block.SetInt("maximum_lag", lag));
        in1 = block.Feed("input_buffer1", "audio_buffer", "base");
        Fill(in1, kRate, {std::vector<double>(length, 0.0)});
        if (second) {
            in2 = block.Feed("input_buffer2", "audio_buffer", "base");
            Fill(in2, kRate, {std::vector<double>(length, 0.0)});
        }
        started = block.Start();
    }
    std::pair<double, std::int32_t> Step(const std::vector<double>& x1, const std::vector<double>& x2)
    {
        Fill(in1, kRate, {x1});
        Fill(in2, kRate, {x2});
        EXPECT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("correlation_index"));
        EXPECT_TRUE(block.Renewed("correlation_offset"));
        return {dynamic_cast<IDouble&>(*block.Output("correlation_index")).GetValue(),
                dynamic_cast<IInt&>(*block.Output("correlation_offset")).GetValue()};
    }
    DrivenBlock block{"max_cross_correlation"};
    IDatatype* in1 = nullptr;
    IDatatype* in2 = nullptr;
    bool started = false;
};

// A short smooth pulse at the position, zeros elsewhere.
std::vector<double> Pulse(std::size_t at)
{
    std::vector<double> x(256, 0.0);
    for (std::size_t k = 0; k < 9; ++k)
        x[at + k] = std::sin(M_PI * static_cast<double>(k + 1) / 10.0);
    return x;
}

double Product(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += static_cast<double>(static_cast<float>(a[i])) * static_cast<float>(b[i]);
    return sum;
}

struct LagCase {
    const char* name;
    std::int32_t maximumLag;
    std::size_t first, second;  // where the pulses stand
    std::int32_t offset;
};
void PrintTo(const LagCase& c, std::ostream* out) { *out << c.name; }

class MaxCrossCorrelationLags : public ::testing::TestWithParam<LagCase> {};

// The second input behind the first by d gives offset d; ahead by d, -d;
// maximum lag 0 compares at lag 0 alone (both directions: the first's value,
// offset 0).
TEST_P(MaxCrossCorrelationLags, TheOffsetOfTheLargestCorrelation)
{
    const LagCase& c = GetParam();
    MaxCorrelator m(c.maximumLag);
    ASSERT_TRUE(m.started) << ::testing::PrintToString(m.block.messages);
    const std::vector<double> x1 = Pulse(c.first), x2 = Pulse(c.second);
    const auto [value, offset] = m.Step(x1, x2);
    EXPECT_EQ(offset, c.offset);
    const std::vector<double> aligned = Pulse(c.first);
    EXPECT_NEAR(value, c.maximumLag == 0 ? Product(x1, x2) : Product(aligned, aligned), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Pulses, MaxCrossCorrelationLags,
                         ::testing::Values(LagCase{"delayed", 20, 100, 113, 13}, LagCase{"advanced", 20, 100, 87, -13},
                                           LagCase{"delayedByTheMaximum", 20, 100, 120, 20},
                                           LagCase{"aligned", 20, 100, 100, 0},
                                           LagCase{"lagZero", 0, 100, 103, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sum over n of a[n] b[n + lag] of the inputs as floats, zeros past
// their end, as numpy's correlate gives it at that lag.
double CorrelationAt(const std::vector<double>& a, const std::vector<double>& b, int lag)
{
    double sum = 0.0;
    for (std::size_t n = 0; n < a.size(); ++n) {
        const long at = static_cast<long>(n) + lag;
        if (at >= 0 && at < static_cast<long>(b.size()))
            sum += static_cast<double>(static_cast<float>(a[n])) *
                   static_cast<float>(b[static_cast<std::size_t>(at)]);
    }
    return sum;
}

// Noise against the same noise shifted by d samples (d > 0: the second
// input behind): the offset is d, whichever direction's best lag is the
// larger number, and the value is the correlation at that lag. Noise has a
// maximum at some lag of the wrong direction too, so comparing lags instead
// of maxima gives a weak peak at a wrong offset.
struct NoiseCase {
    const char* name;
    std::int32_t maximumLag;
    int shift;
};
void PrintTo(const NoiseCase& c, std::ostream* out) { *out << c.name; }

class MaxCrossCorrelationOfNoise : public ::testing::TestWithParam<NoiseCase> {};

TEST_P(MaxCrossCorrelationOfNoise, TheShiftAndTheCorrelationAtIt)
{
    const NoiseCase& c = GetParam();
    constexpr std::size_t kLength = 512;
    MaxCorrelator m(c.maximumLag, true, kLength);
    ASSERT_TRUE(m.started) << ::testing::PrintToString(m.block.messages);
    for (unsigned seed : {7u, 8u, 9u}) {
        const std::vector<double> noise = Noise(kLength + 16, seed);
        const std::vector<double> x1(noise.begin() + 8, noise.begin() + 8 + kLength);
        const std::vector<double> x2(noise.begin() + 8 - c.shift, noise.begin() + 8 - c.shift + kLength);
        const auto [value, offset] = m.Step(x1, x2);
        EXPECT_EQ(offset, c.shift) << seed;
        EXPECT_NEAR(value, CorrelationAt(x1, x2, c.shift), 1e-9) << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Noise, MaxCrossCorrelationOfNoise,
                         ::testing::Values(NoiseCase{"alignedLag8", 8, 0}, NoiseCase{"behind5Lag8", 8, 5},
                                           NoiseCase{"ahead7Lag8", 8, -7}, NoiseCase{"alignedLag100", 100, 0},
                                           NoiseCase{"behind5Lag100", 100, 5},
                                           NoiseCase{"ahead7Lag100", 100, -7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MaxCrossCorrelation, WithoutTheSecondInputInitFails)
{
    MaxCorrelator m(4, false);
    EXPECT_FALSE(m.started);
    EXPECT_NE(std::find(m.block.messages.begin(), m.block.messages.end(),
                        "3: The reference audio buffer must be provided\n"),
              m.block.messages.end());
}

// The maximum lag: 0 or more by its domain (a negative one stored is refused
// at Init), and no larger than the buffers' memory allows.
TEST(MaxCrossCorrelation, LagsItRefuses)
{
    {
        DrivenBlock block("max_cross_correlation");
        EXPECT_FALSE(block.SetInt("maximum_lag", -1));
        EXPECT_EQ(block.GetInt("maximum_lag"), 0);
    }
    for (const std::int32_t lag : {-5, 1 << 30}) {
        MaxCorrelator m(0);
        auto* stored = Pins(m.block.Block()).GetParameters()->GetItem("maximum_lag")->GetDatatype();
        dynamic_cast<IInt&>(*stored).SetValue(lag);
        m.block.Finish();
        m.block.messages.clear();
        EXPECT_FALSE(m.block.Start()) << lag;
        ASSERT_FALSE(m.block.messages.empty());
        EXPECT_EQ(m.block.messages[0].rfind("3: The maximum lag " + std::to_string(lag), 0), 0u) << m.block.messages[0];
    }
}

}  // namespace correlation_test
