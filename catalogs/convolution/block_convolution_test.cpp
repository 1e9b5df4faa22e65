// The convolution blocks made by the kernel and driven through their hooks:
// BlockConvolution on responses the test writes, against convolutions worked
// in the test (a unit impulse, a short response, a stereo response, a 2 s
// response over noise), its refusals of sizes and files, and the response cut
// at 1000 buffers; OLAConvolution's balance ends and its convolution, and its
// refusals of unlike inputs.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/audio_analysis/testing/noise.h"
#include "catalogs/base/audio/audio_test_buffers.h"
#include "catalogs/convolution/testing/wave_bytes.h"
#include "common/files/files.h"
#include "common/files/test_folder.h"

namespace block_convolution_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::TestFolder;

constexpr double kRate = 16000.0;
// What the block scales a response sample of the file and its output by.
constexpr double kScale = 0.1 / 36000.0;

bool Contains(const std::vector<std::string>& messages, const std::string& text)
{
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

struct Convolver {
    Convolver(const std::string& irPath, std::int32_t samples, double rate = kRate, std::int32_t channels = 1)
        : n(samples)
    {
        EXPECT_TRUE(block.SetString("IR_filename", irPath));
        input = block.Feed("input_buffer", "audio_buffer", "base");
        Fill(input, rate, Channels(static_cast<std::size_t>(channels), std::vector<double>(samples, 0.0)));
        started = block.Start();
    }
    Channels Step(const std::vector<double>& x, double rate = kRate)
    {
        Fill(input, rate, {x});
        EXPECT_TRUE(block.Execute());
        return Read(block.Output("output_buffer"));
    }
    // The output for a whole signal, buffer after buffer.
    Channels Run(const std::vector<double>& x)
    {
        Channels out;
        for (std::size_t at = 0; at + static_cast<std::size_t>(n) <= x.size(); at += static_cast<std::size_t>(n)) {
            const Channels step = Step({x.begin() + static_cast<std::ptrdiff_t>(at),
                                        x.begin() + static_cast<std::ptrdiff_t>(at) + n});
            out.resize(step.size());
            for (std::size_t c = 0; c < step.size(); ++c)
                out[c].insert(out[c].end(), step[c].begin(), step[c].end());
        }
        return out;
    }
    DrivenBlock block{"block_convolution"};
    IDatatype* input = nullptr;
    std::int32_t n;
    bool started = false;
};

// The convolution of x with the response h (file samples), scaled as the block.
std::vector<double> Direct(const std::vector<double>& x, const std::vector<std::int16_t>& h)
{
    std::vector<double> y(x.size(), 0.0);
    for (std::size_t i = 0; i < x.size(); ++i) {
        double sum = 0.0;
        for (std::size_t k = 0; k < h.size() && k <= i; ++k)
            sum += h[k] * x[i - k];
        y[i] = kScale * sum;
    }
    return y;
}

double LargestDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double d = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

double Largest(const std::vector<double>& a)
{
    double m = 0.0;
    for (const double v : a)
        m = std::max(m, std::fabs(v));
    return m;
}

// A response of exactly one buffer, a unit impulse of value v: 0.1 x input /
// 36000 x v, sample for sample.
TEST(BlockConvolution, AOneBufferImpulseScalesTheInput)
{
    const TestFolder folder;
    std::vector<std::int16_t> h(512, 0);
    h[0] = 18000;
    Convolver conv(folder.Write("ir.wav", WaveFile16(h)), 512);
    ASSERT_TRUE(conv.started) << ::testing::PrintToString(conv.block.messages);
    const std::vector<double> x = Noise(2048, 1);
    const Channels out = conv.Run(x);
    ASSERT_EQ(out.size(), 1u);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(out[0][i], 0.05 * x[i], 1e-15) << i;
}

struct ResponseCase {
    const char* name;
    std::int32_t samples;  // a buffer
    std::size_t length;    // of the response
    std::size_t signal;    // samples fed
};
void PrintTo(const ResponseCase& c, std::ostream* out) { *out << c.name; }

class BlockConvolutionResponses : public ::testing::TestWithParam<ResponseCase> {};

// Random responses against the direct convolution: shorter than a buffer
// (one partition zero-padded), of a few buffers, and of 2 s at 16 kHz
// (32000 samples, 63 partitions of 512) over more than 2 s of noise.
TEST_P(BlockConvolutionResponses, MatchTheDirectConvolution)
{
    const ResponseCase& c = GetParam();
    const TestFolder folder;
    std::vector<std::int16_t> h(c.length);
    const std::vector<double> shape = Noise(c.length, 2);
    for (std::size_t k = 0; k < c.length; ++k)
        h[k] = static_cast<std::int16_t>(std::lround(20000.0 * shape[k] * std::exp(-3.0 * k / c.length)));
    Convolver conv(folder.Write("ir.wav", WaveFile16(h)), c.samples);
    ASSERT_TRUE(conv.started) << ::testing::PrintToString(conv.block.messages);
    const std::vector<double> x = Noise(c.signal, 3);
    const Channels out = conv.Run(x);
    const std::vector<double> expected = Direct(x, h);
    EXPECT_LE(LargestDifference(out[0], expected), 1e-9 * Largest(expected));
}

INSTANTIATE_TEST_SUITE_P(Lengths, BlockConvolutionResponses,
                         ::testing::Values(ResponseCase{"threeTaps", 512, 3, 2048},
                                           ResponseCase{"shortOfABuffer", 1024, 700, 4096},
                                           ResponseCase{"fourBuffersAndABit", 512, 2100, 6144},
                                           ResponseCase{"twoSecondsAt16kHz", 512, 32000, 36864}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stereo response on mono input: two output channels, channel c the input
// convolved with the response's channel c.
TEST(BlockConvolution, AStereoResponseGivesTwoChannels)
{
    const TestFolder folder;
    const std::vector<std::int16_t> left = {1000, 0, -500, 250}, right = {0, 3000, 0, 0, 0, 0, 100};
    std::vector<std::int16_t> interleaved;
    for (std::size_t k = 0; k < 7; ++k) {
        interleaved.push_back(k < left.size() ? left[k] : 0);
        interleaved.push_back(right[k]);
    }
    Convolver conv(folder.Write("ir.wav", WaveFile16(interleaved, 2)), 512);
    ASSERT_TRUE(conv.started) << ::testing::PrintToString(conv.block.messages);
    const std::vector<double> x = Noise(1536, 4);
    const Channels out = conv.Run(x);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_LE(LargestDifference(out[0], Direct(x, left)), 1e-12);
    EXPECT_LE(LargestDifference(out[1], Direct(x, right)), 1e-12);
}

// A stereo input: channel 0 alone, after a warning.
TEST(BlockConvolution, AStereoInputUsesChannelZero)
{
    const TestFolder folder;
    Convolver conv(folder.Write("ir.wav", WaveFile16({36000 / 4})), 512, kRate, 2);
    ASSERT_TRUE(conv.started);
    EXPECT_TRUE(Contains(conv.block.messages, "2: Mono audio input required. Channel 0 will be used.\n"));
}

TEST(BlockConvolution, AResponseAtAnotherRateIsUsedAfterAWarning)
{
    const TestFolder folder;
    Convolver conv(folder.Write("ir.wav", WaveFile16({9000}, 1, 22050)), 512);
    ASSERT_TRUE(conv.started);
    EXPECT_TRUE(Contains(conv.block.messages, "2: Warning: Audio input and IR sampling frequency don't match.\n"));
    const std::vector<double> x = Noise(512, 5);
    const Channels out = conv.Step(x);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(out[0][i], 0.025 * x[i], 1e-15);
}

struct RefusalCase {
    const char* name;
    std::int32_t samples;
    std::string file;  // the response file's bytes; "folder" or "fifo" for those
    std::vector<std::string> errors;
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class BlockConvolutionRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(BlockConvolutionRefusals, InitFailsWithTheMessages)
{
    const RefusalCase& c = GetParam();
    const TestFolder folder;
    std::string path = folder / "ir.wav";
    if (c.file == "folder")
        path = folder.MakeFolder("ir.wav");
    else if (c.file == "fifo")
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    else if (c.file != "missing")
        folder.Write("ir.wav", c.file);
    Convolver conv(path, c.samples);
    EXPECT_FALSE(conv.started);
    for (const std::string& error : c.errors) {
        if (error != "IR file opning error.\n") {
            EXPECT_TRUE(Contains(conv.block.messages, "3: " + error)) << ::testing::PrintToString(conv.block.messages);
            continue;
        }
        // The block's own text, then the file and why.
        const std::string named = "3: IR file opning error. " + tqc::FileNamedForUser(path) + ": ";
        EXPECT_TRUE(std::any_of(conv.block.messages.begin(), conv.block.messages.end(),
                                [&](const std::string& m) { return m.rfind(named, 0) == 0; }))
            << ::testing::PrintToString(conv.block.messages);
    }
}

const std::vector<std::string> kSizeErrors = {"\nAudio buffer size not allowed. Choose one of the following:\n",
                                              "512, 1024, 2048, 4096.\n"};
const std::vector<std::string> kOpeningError = {"IR file opning error.\n"};

INSTANTIATE_TEST_SUITE_P(
    Inits, BlockConvolutionRefusals,
    ::testing::Values(RefusalCase{"buffer256", 256, WaveFile16({1}), kSizeErrors},
                      RefusalCase{"buffer8192", 8192, WaveFile16({1}), kSizeErrors},
                      RefusalCase{"buffer1000", 1000, WaveFile16({1}), kSizeErrors},
                      RefusalCase{"missing", 512, "missing", kOpeningError},
                      RefusalCase{"folder", 512, "folder", kOpeningError},
                      // A FIFO without a writer: refused at once, not waited on.
                      RefusalCase{"fifo", 512, "fifo", kOpeningError},
                      RefusalCase{"empty", 512, "", kOpeningError},
                      // Samples with no RIFF preamble: neither channels nor bits known.
                      RefusalCase{"noRiff", 512, "RAWSxxxxWAVE" + Samples16({1, 2, 3}), kOpeningError},
                      RefusalCase{"noChannel", 512,
                                  Riff(Chunk("fmt ", Le16(1) + Le16(0) + Le32(16000) + Le32(0) + Le16(0) + Le16(16)) +
                                       Chunk("data", "")),
                                  kOpeningError}),
    [](const auto& info) { return std::string(info.param.name); });

// More than 1000 buffers of response: the first 1000, after a warning.
TEST(BlockConvolution, AResponseOfMoreThan1000BuffersStopsAt1000)
{
    const TestFolder folder;
    std::vector<std::int16_t> h(512 * 1000 + 7, 0);
    h[0] = 36000 / 2;
    h.back() = 30000;
    Convolver conv(folder.Write("ir.wav", WaveFile16(h)), 512);
    ASSERT_TRUE(conv.started);
    EXPECT_TRUE(Contains(conv.block.messages, "2: The impulse response is longer than 1000 buffers: its first 1000 "
                                              "buffers (512000 samples) are used.\n"))
        << ::testing::PrintToString(conv.block.messages);
    const std::vector<double> x = Noise(512, 6);
    const Channels out = conv.Step(x);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(out[0][i], 0.05 * x[i], 1e-15);
}

TEST(BlockConvolution, ABufferOfAnotherLengthIsSkipped)
{
    const TestFolder folder;
    Convolver conv(folder.Write("ir.wav", WaveFile16({18000})), 512);
    ASSERT_TRUE(conv.started);
    const Channels before = conv.Step(Noise(512, 7));
    conv.block.messages.clear();
    const Channels after = conv.Step(Noise(1024, 8));
    EXPECT_EQ(after, before);
    ASSERT_EQ(conv.block.messages.size(), 1u);
    EXPECT_EQ(conv.block.messages[0].rfind("2: Input skipped:", 0), 0u);
}

// ---- OLAConvolution ---------------------------------------------------------------

struct Ola {
    Ola(double gain, double balance, const Channels& first = {std::vector<double>(512, 0.0)},
        const Channels& second = {std::vector<double>(512, 0.0)}, double rate1 = kRate, double rate2 = kRate)
    {
        EXPECT_TRUE(block.SetDouble("OlaConv_gain", gain));
        EXPECT_TRUE(block.SetDouble("OlaConv_balance", balance));
        in1 = block.Feed("input1_buffer", "audio_buffer", "base");
        in2 = block.Feed("input2_buffer", "audio_buffer", "base");
        Fill(in1, rate1, first);
        Fill(in2, rate2, second);
        started = block.Start();
    }
    std::vector<double> Step(const std::vector<double>& x1, const std::vector<double>& x2)
    {
        Fill(in1, kRate, {x1});
        Fill(in2, kRate, {x2});
        EXPECT_TRUE(block.Execute());
        return Read(block.Output("output_buffer"))[0];
    }
    DrivenBlock block{"ola_convolution"};
    IDatatype* in1 = nullptr;
    IDatatype* in2 = nullptr;
    bool started = false;
};

// Balance -1 with gain 10 gives input 1 itself, balance 1 input 2, without
// delay; balance 0 gives their convolution, overlapped from buffer to
// buffer, times gain / 70.
TEST(OlaConvolution, BalanceEndsPassOneInputAndTheMiddleConvolves)
{
    for (const double balance : {-1.0, 1.0, 0.0}) {
        SCOPED_TRACE(balance);
        Ola ola(balance == 0.0 ? 7.0 : 10.0, balance);
        ASSERT_TRUE(ola.started) << ::testing::PrintToString(ola.block.messages);
        std::vector<double> previous1(512, 0.0), previous2(512, 0.0);
        for (unsigned k = 0; k < 4; ++k) {
            const std::vector<double> x1 = Noise(512, 10 + k), x2 = Noise(512, 20 + k);
            const std::vector<double> out = ola.Step(x1, x2);
            for (std::size_t i = 0; i < 512; ++i) {
                double expected = balance < 0 ? x1[i] : x2[i];
                if (balance == 0.0) {
                    // This buffer's product and the tail of the last one's, times 7 / 70.
                    double sum = 0.0;
                    for (std::size_t j = 0; j <= i; ++j)
                        sum += x1[j] * x2[i - j];
                    for (std::size_t j = i + 1; j < 512; ++j)
                        sum += previous1[j] * previous2[512 + i - j];
                    expected = sum / 10.0;
                }
                ASSERT_NEAR(out[i], expected, 1e-12) << k << " " << i;
            }
            previous1 = x1;
            previous2 = x2;
        }
    }
}

struct OlaRefusalCase {
    const char* name;
    std::int32_t channels1, channels2, samples1, samples2;
    double rate2;
    std::vector<std::string> errors;
};
void PrintTo(const OlaRefusalCase& c, std::ostream* out) { *out << c.name; }

class OlaRefusals : public ::testing::TestWithParam<OlaRefusalCase> {};

TEST_P(OlaRefusals, InitFailsWithTheMessage)
{
    const OlaRefusalCase& c = GetParam();
    Ola ola(1.0, 0.0, Channels(static_cast<std::size_t>(c.channels1), std::vector<double>(c.samples1, 0.0)),
            Channels(static_cast<std::size_t>(c.channels2), std::vector<double>(c.samples2, 0.0)), kRate, c.rate2);
    EXPECT_FALSE(ola.started);
    for (const std::string& error : c.errors)
        EXPECT_TRUE(Contains(ola.block.messages, "3: " + error)) << ::testing::PrintToString(ola.block.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, OlaRefusals,
    ::testing::Values(OlaRefusalCase{"stereo", 2, 2, 512, 512, kRate, {"Mono audio input required.\n"}},
                      OlaRefusalCase{"channels", 1, 2, 512, 512, kRate,
                                     {"Audio input of same type is required (n. of channels).\n"}},
                      OlaRefusalCase{"rate", 1, 1, 512, 512, 22050.0,
                                     {"Audio input of same type is required (SamplingRate).\n"}},
                      OlaRefusalCase{"frameSize", 1, 1, 512, 1024, kRate,
                                     {"Audio input of same type is required (frame size).\n"}},
                      OlaRefusalCase{"size256", 1, 1, 256, 256, kRate, kSizeErrors}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace block_convolution_test
