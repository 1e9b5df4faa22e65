// The FFT and inverse FFT blocks driven through their hooks: the sizes and
// traces of Init for several buffer lengths, the two refusals of a size too
// short, the frames against FFTW's spectra of the samples the window holds
// (leading zeros, the six windows, the mean of the frame), FFT and inverse
// FFT in a row, and inputs whose shape changes after Init.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "catalogs/audio_analysis/testing/noise.h"
#include "catalogs/base/audio/audio_test_buffers.h"
#include "catalogs/base_audio/testing/fftw_spectra.h"
#include "qev/IFftBuffer.h"
#include "qev/IScalarDatatypes.h"

namespace fft_transform_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kFft = "fast_fourier_transform";
constexpr const char* kInverse = "inv_fast_fourier_transform";
constexpr double kRate = 44100.0;

// Channels of `samples` samples each, cut from per-channel streams at buffer
// index k.
Channels Cut(const Channels& streams, std::size_t k, std::size_t samples)
{
    Channels buffer;
    for (const auto& stream : streams)
        buffer.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(k * samples),
                            stream.begin() + static_cast<std::ptrdiff_t>((k + 1) * samples));
    return buffer;
}

IFftBuffer& Spectrum(DrivenBlock& block) { return dynamic_cast<IFftBuffer&>(*block.Output("output_fftbuffer")); }

// The largest difference between the channel's packed spectrum and the
// oracle's, relative to the oracle's largest value.
double RelativeError(const double* got, const std::vector<double>& expected)
{
    double largest = 0.0, difference = 0.0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        largest = std::max(largest, std::fabs(expected[i]));
        difference = std::max(difference, std::fabs(got[i] - expected[i]));
    }
    return difference / largest;
}

// ---- Init: sizes and traces ------------------------------------------------------

struct SizeCase {
    const char* name;
    std::int32_t samples;
    std::int32_t item;
    bool initialized;
    std::vector<std::string> messages;  // the first ones, in order
    std::int32_t size;
    std::int32_t order;
};
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class FftSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FftSizes, InitTracesAndSizes)
{
    const SizeCase& c = GetParam();
    DrivenBlock block(kFft);
    ASSERT_TRUE(block.SetInt("FftTransform_fftsize", c.item));
    Fill(block.Feed("input_data", "audio_buffer", "base"), kRate,
         {std::vector<double>(static_cast<std::size_t>(c.samples), 0.0)});
    EXPECT_EQ(block.Start(), c.initialized);
    ASSERT_GE(block.messages.size(), c.messages.size());
    EXPECT_EQ(std::vector<std::string>(block.messages.begin(),
                                       block.messages.begin() + static_cast<std::ptrdiff_t>(c.messages.size())),
              c.messages);
    if (!c.initialized)
        return;
    const IFftBuffer& spectrum = Spectrum(block);
    EXPECT_EQ(spectrum.GetFftSize(), c.size);
    EXPECT_EQ(spectrum.GetOrder(), c.order);
    EXPECT_EQ(spectrum.GetHopSize(), c.samples);
    EXPECT_EQ(spectrum.GetNumChannels(), 1);
    EXPECT_EQ(spectrum.GetSamplingRate(), kRate);
    EXPECT_EQ(spectrum.GetWindow(), FFT_WINDOW_NONE);
}

INSTANTIATE_TEST_SUITE_P(
    Buffers, FftSizes,
    ::testing::Values(
        SizeCase{"samples1024LeastPossible", 1024, 0, true,
                 {"1: \nFFT Size=1024\t", "1: FFT Order=10\n", "1: Hop Size=1024 (23.219955 msec),\t",
                  "1: Overlap percentage: 0.000000 \n"},
                 1024, 10},
        SizeCase{"samples1000LeastPossible", 1000, 0, true,
                 {"1: \nFFT Size=1024\t", "1: FFT Order=10\n", "1: Hop Size=1000 (22.675737 msec),\t",
                  "1: Overlap percentage: 2.343750 \n"},
                 1024, 10},
        SizeCase{"oneSampleLeastPossible", 1, 0, true,
                 {"1: \nFFT Size=2\t", "1: FFT Order=1\n", "1: Hop Size=1 (0.022676 msec),\t",
                  "1: Overlap percentage: 50.000000 \n"},
                 2, 1},
        SizeCase{"samples512Size2048", 512, 4, true,
                 {"1: \nFFT Size=2048\t", "1: FFT Order=11\n", "1: Hop Size=512 (11.609977 msec),\t",
                  "1: Overlap percentage: 75.000000 \n"},
                 2048, 11},
        // The traces come before the refusal; only the shortest size's text
        // has line breaks.
        SizeCase{"samples1024Size512", 1024, 2, false,
                 {"1: \nFFT Size=512\t", "1: FFT Order=9\n", "1: Hop Size=1024 (23.219955 msec),\t",
                  "1: Overlap percentage: -100.000000 \n",
                  "3: Audio buffer wider than FFT length. Choose longer FFT or shorter audio buffer."},
                 0, 0},
        SizeCase{"samples1024Size256", 1024, 1, false,
                 {"1: \nFFT Size=256\t", "1: FFT Order=8\n", "1: Hop Size=1024 (23.219955 msec),\t",
                  "1: Overlap percentage: -300.000000 \n",
                  "3: \nAudio buffer wider than FFT length. Choose longer FFT or shorter audio buffer.\n"},
                 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- frames against FFTW ------------------------------------------------------------

// The test's own windows, from their definitions over N points.
std::vector<double> TestWindow(std::int32_t item, std::int32_t n)
{
    std::vector<double> w(static_cast<std::size_t>(n), 1.0);
    const double m = n - 1;
    for (std::int32_t k = 0; k < n; ++k) {
        const double c = std::cos(2.0 * M_PI * k / m);
        double& v = w[static_cast<std::size_t>(k)];
        switch (item) {
        case 1: v = 0.42 - 0.5 * c + 0.08 * std::cos(4.0 * M_PI * k / m); break;
        case 2: v = 1.0 - std::fabs(2.0 * k / m - 1.0); break;
        case 3: v = 0.54 - 0.46 * c; break;
        case 4: v = 0.5 - 0.5 * c; break;
        case 5: {
            const double h = m / 2.0, d = k - h;
            v = std::cyl_bessel_i(0.0, std::sqrt(h * h - d * d)) / std::cyl_bessel_i(0.0, h);
            break;
        }
        default: break;
        }
    }
    return w;
}

struct FrameCase {
    const char* name;
    std::int32_t window;
    std::int32_t code;
    bool subtractMean;
};
void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

class FftFrames : public ::testing::TestWithParam<FrameCase> {};

// Stereo buffers of 256 samples into frames of 1024: each frame is the last
// four buffers (zeros before the first), windowed, less its own mean when
// asked; the history is not changed by the mean, so every later frame still
// matches the samples as they came.
TEST_P(FftFrames, SpectraMatchFftwOfTheWindowedHistory)
{
    const FrameCase& c = GetParam();
    constexpr std::size_t kHop = 256, kN = 1024, kBuffers = 7;
    DrivenBlock block(kFft);
    ASSERT_TRUE(block.SetInt("FftTransform_fftsize", 3));
    ASSERT_TRUE(block.SetInt("FftTransform_windowtype", c.window));
    ASSERT_TRUE(block.SetInt("FftTransform_subtractmean", c.subtractMean ? 1 : 0));
    // A DC offset, so that the mean matters.
    Channels streams = {Noise(kHop * kBuffers, 1), Noise(kHop * kBuffers, 2)};
    for (auto& stream : streams)
        for (double& x : stream)
            x += 0.75;
    IDatatype* input = block.Feed("input_data", "audio_buffer", "base");
    Fill(input, kRate, Cut(streams, 0, kHop));
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(Spectrum(block).GetWindow(), c.code);
    const std::vector<double> window = TestWindow(c.window, kN);
    for (std::size_t k = 0; k < kBuffers; ++k) {
        Fill(input, kRate, Cut(streams, k, kHop));
        ASSERT_TRUE(block.Execute());
        ASSERT_TRUE(block.Renewed("output_fftbuffer"));
        for (std::size_t ch = 0; ch < streams.size(); ++ch) {
            // The newest 1024 samples, ending with buffer k.
            std::vector<double> frame(kN, 0.0);
            for (std::size_t i = 0; i < kN; ++i) {
                const std::ptrdiff_t at =
                    static_cast<std::ptrdiff_t>((k + 1) * kHop) - static_cast<std::ptrdiff_t>(kN - i);
                frame[i] = at >= 0 ? streams[ch][static_cast<std::size_t>(at)] : 0.0;
            }
            double mean = 0.0;
            if (c.subtractMean) {
                for (double x : frame)
                    mean += x;
                mean /= static_cast<double>(kN);
            }
            for (std::size_t i = 0; i < kN; ++i)
                frame[i] = (frame[i] - mean) * window[i];
            EXPECT_LT(RelativeError(Spectrum(block).GetChannelData(static_cast<std::int32_t>(ch)),
                                    Packed(FftwSpectrum(frame))),
                      1e-12)
                << "buffer " << k << " channel " << ch;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, FftFrames,
                         ::testing::Values(FrameCase{"none", 0, FFT_WINDOW_NONE, false},
                                           FrameCase{"blackmanStd", 1, FFT_WINDOW_BLACKMAN_STD, false},
                                           FrameCase{"bartlett", 2, FFT_WINDOW_BARTLETT, false},
                                           FrameCase{"hamming", 3, FFT_WINDOW_HAMMING, false},
                                           FrameCase{"hann", 4, FFT_WINDOW_HANN, false},
                                           FrameCase{"kaiser", 5, FFT_WINDOW_KAISER, false},
                                           FrameCase{"noneLessTheMean", 0, FFT_WINDOW_NONE, true},
                                           FrameCase{"hannLessTheMean", 4, FFT_WINDOW_HANN, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// 512-sample buffers in frames of 2048: the first three frames begin with
// 1536, 1024 and 512 zeros; the fourth is all samples.
TEST(FftTransform, FirstFramesBeginWithZeros)
{
    constexpr std::size_t kHop = 512, kN = 2048;
    DrivenBlock block(kFft);
    ASSERT_TRUE(block.SetInt("FftTransform_fftsize", 4));
    const std::vector<double> stream = Noise(kHop * 4, 3);
    IDatatype* input = block.Feed("input_data", "audio_buffer", "base");
    Fill(input, kRate, Cut({stream}, 0, kHop));
    ASSERT_TRUE(block.Start());
    for (std::size_t k = 0; k < 4; ++k) {
        Fill(input, kRate, Cut({stream}, k, kHop));
        ASSERT_TRUE(block.Execute());
        std::vector<double> frame(kN - (k + 1) * kHop, 0.0);
        frame.insert(frame.end(), stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>((k + 1) * kHop));
        EXPECT_LT(RelativeError(Spectrum(block).GetChannelData(0), Packed(FftwSpectrum(frame))), 1e-12) << k;
    }
}

// A window index that no combo item has, as a stored patch may hold it.
TEST(FftTransform, AWindowOutsideTheTableFailsInit)
{
    DrivenBlock block(kFft);
    dynamic_cast<IInt&>(*Pins(block.Block()).GetParameters()->GetItem("FftTransform_windowtype")->GetDatatype())
        .SetValue(6);
    Fill(block.Feed("input_data", "audio_buffer", "base"), kRate, {std::vector<double>(1024, 0.0)});
    EXPECT_FALSE(block.Start());
    EXPECT_NE(std::find(block.messages.begin(), block.messages.end(), "3: Unsupported window type."),
              block.messages.end());
}

// ---- FFT and inverse FFT in a row -------------------------------------------------

struct Chain {
    DrivenBlock fft{kFft};
    DrivenBlock inverse{kInverse};
    IDatatype* input = nullptr;

    bool Start(std::int32_t sizeItem, const Channels& first)
    {
        if (!fft.SetInt("FftTransform_fftsize", sizeItem))
            return false;
        input = fft.Feed("input_data", "audio_buffer", "base");
        Fill(input, kRate, first);
        if (!fft.Start())
            return false;
        Pins(inverse.Block()).GetInputs()->GetItem("input_fftbuffer")->SetDatatype(fft.Output("output_fftbuffer"));
        return inverse.Start();
    }
    Channels Step(const Channels& buffer)
    {
        Fill(input, kRate, buffer);
        EXPECT_TRUE(fft.Execute());
        EXPECT_TRUE(inverse.Execute());
        EXPECT_TRUE(inverse.Renewed("output_buffer"));
        return Read(inverse.Output("output_buffer"));
    }
};

double LargestDifference(const Channels& a, const Channels& b)
{
    double largest = 0.0;
    for (std::size_t c = 0; c < a.size(); ++c)
        for (std::size_t i = 0; i < a[c].size(); ++i)
            largest = std::max(largest, std::fabs(a[c][i] - b[c][i]));
    return largest;
}

// "None", N equal to the buffer: each buffer comes back one Execute later, on
// both channels alike; the first output is silence.
TEST(FftInverse, EachBufferComesBackOneExecuteLater)
{
    constexpr std::size_t kSamples = 1024, kBuffers = 6;
    const Channels streams = {Noise(kSamples * kBuffers, 4), Noise(kSamples * kBuffers, 5)};
    Chain chain;
    ASSERT_TRUE(chain.Start(0, Cut(streams, 0, kSamples)));
    const IStaticTimeSeries& out = dynamic_cast<IStaticTimeSeries&>(*chain.inverse.Output("output_buffer"));
    EXPECT_EQ(out.GetNumSamples(), 1024);
    EXPECT_EQ(out.GetNumChannels(), 2);
    EXPECT_EQ(out.GetSamplingRate(), kRate);
    EXPECT_EQ(chain.Step(Cut(streams, 0, kSamples)), Channels(2, std::vector<double>(kSamples, 0.0)));
    for (std::size_t k = 1; k < kBuffers; ++k)
        EXPECT_LT(LargestDifference(chain.Step(Cut(streams, k, kSamples)), Cut(streams, k - 1, kSamples)), 1e-12)
            << k;
}

// Frames of 512 over buffers of 256, no window: every sample is in two frames
// and nothing compensates the overlap, so the output is twice the input, two
// buffers behind (silence before), on both channels (one read position for
// both).
TEST(FftInverse, OverlapAddSumsTheFramesAsTheyAre)
{
    constexpr std::size_t kSamples = 256, kBuffers = 8;
    const Channels streams = {Noise(kSamples * kBuffers, 6), Noise(kSamples * kBuffers, 7)};
    Chain chain;
    ASSERT_TRUE(chain.Start(2, Cut(streams, 0, kSamples)));
    for (std::size_t k = 0; k < kBuffers; ++k) {
        const Channels out = chain.Step(Cut(streams, k, kSamples));
        Channels expected(2, std::vector<double>(kSamples, 0.0));
        if (k >= 2)
            for (std::size_t c = 0; c < 2; ++c)
                for (std::size_t i = 0; i < kSamples; ++i)
                    expected[c][i] = 2.0 * streams[c][(k - 2) * kSamples + i];
        EXPECT_LT(LargestDifference(out, expected), 1e-12) << k;
    }
}

// ---- inputs that change shape after Init ---------------------------------------------

TEST(FftTransform, ABufferOfAnotherShapeIsSkipped)
{
    DrivenBlock block(kFft);
    IDatatype* input = block.Feed("input_data", "audio_buffer", "base");
    Fill(input, kRate, {Noise(512, 8)});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.Renewed("output_fftbuffer"));
    const std::vector<double> before(Spectrum(block).GetChannelData(0), Spectrum(block).GetChannelData(0) + 512);
    for (const Channels& other : {Channels{Noise(4096, 9)}, Channels{Noise(512, 10), Noise(512, 11)}}) {
        block.messages.clear();
        Fill(input, kRate, other);
        EXPECT_TRUE(block.Execute());
        EXPECT_FALSE(block.Renewed("output_fftbuffer"));
        EXPECT_EQ(std::vector<double>(Spectrum(block).GetChannelData(0), Spectrum(block).GetChannelData(0) + 512),
                  before);
        ASSERT_EQ(block.messages.size(), 1u);
        EXPECT_EQ(block.messages[0].substr(0, 17), "2: Input skipped:");
    }
}

TEST(FftInverse, AnFftBufferOfAnotherSizeIsSkipped)
{
    Chain chain;
    ASSERT_TRUE(chain.Start(0, {Noise(256, 12)}));
    chain.Step({Noise(256, 12)});
    // The FFT block made again for buffers of 1024: its output grows under
    // the inverse block, which keeps its last buffer.
    const Channels last = Read(chain.inverse.Output("output_buffer"));
    chain.fft.Finish();
    Fill(chain.input, kRate, {Noise(1024, 13)});
    ASSERT_TRUE(chain.fft.Start());
    EXPECT_TRUE(chain.fft.Execute());
    chain.inverse.messages.clear();
    EXPECT_TRUE(chain.inverse.Execute());
    EXPECT_FALSE(chain.inverse.Renewed("output_buffer"));
    EXPECT_EQ(Read(chain.inverse.Output("output_buffer")), last);
    ASSERT_EQ(chain.inverse.messages.size(), 1u);
    EXPECT_EQ(chain.inverse.messages[0].substr(0, 17), "2: Input skipped:");
}

}  // namespace fft_transform_test
