// The audio generator made by class id and driven through its hooks: the
// worked examples as a table, the continuity of every waveform across
// buffers and parameter changes, and the frequency of a generated tone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "catalogs/base/audio/audio_generator.h"
#include "qev/IAudioBuffer.h"
#include "qev/IDateDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace audio_generator_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr double kTwoPi = 6.283185307179586;
constexpr TIME kInfinite = std::numeric_limits<TIME>::max();

IStaticTimeSeries& Series(DrivenBlock& block)
{
    return dynamic_cast<IStaticTimeSeries&>(*block.Output("output_buffer"));
}

std::vector<double> Samples(DrivenBlock& block)
{
    IStaticTimeSeries& series = Series(block);
    const double* data = series.GetChannelData(0);
    return {data, data + series.GetNumSamples()};
}

// The buffers of `count` activations, one after the other.
std::vector<double> Buffers(DrivenBlock& block, int count)
{
    std::vector<double> all;
    for (int k = 0; k < count; ++k) {
        EXPECT_TRUE(block.Execute());
        const std::vector<double> buffer = Samples(block);
        all.insert(all.end(), buffer.begin(), buffer.end());
    }
    return all;
}

bool SetTime(DrivenBlock& block, const char* id, TIME value)
{
    return block.SetValue(id, "time", nullptr, [&](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(value); });
}

// A generator with its clock fed, its parameters set by the function.
struct Generator {
    explicit Generator(const std::function<void(DrivenBlock&)>& setUp = nullptr)
    {
        block.Feed("Input_Clock", "int");
        if (setUp)
            setUp(block);
    }
    DrivenBlock block{"GeneratorBufferAudio"};
};

double LargestStep(const std::vector<double>& samples)
{
    double largest = 0.0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
    return largest;
}

struct GeneratorCase {
    const char* name;
    std::function<void(DrivenBlock&)> setUp;
    int rate;
    int length;
    TIME duration;
    std::function<void(const std::vector<double>& twoBuffers)> check;
};

TEST(AudioGenerator, TheWorkedExamples)
{
    const auto sine = [](double frequency, int lengthChoice) {
        return [=](DrivenBlock& b) {
            ASSERT_TRUE(b.SetInt("type_form", CGeneratorBufferAudio::kSine));
            ASSERT_TRUE(b.SetDouble("frequence_form", frequency));
            ASSERT_TRUE(b.SetInt("typesample", lengthChoice));
        };
    };
    // A sine of frequency f at 44100 samples per second, sample by sample.
    const auto isSine = [](double frequency) {
        return [=](const std::vector<double>& s) {
            for (std::size_t i = 0; i < s.size(); ++i)
                ASSERT_NEAR(s[i], std::sin(kTwoPi * static_cast<double>(i) * frequency / 44100.0), 1e-9) << i;
        };
    };
    const GeneratorCase cases[] = {
        {"defaults: random in [-1, 1], one-second buffers", nullptr, 44100, 44100, 10'000'000,
         [](const std::vector<double>& s) {
             EXPECT_GE(*std::min_element(s.begin(), s.end()), -1.0);
             EXPECT_LE(*std::max_element(s.begin(), s.end()), 1.0);
             EXPECT_LT(*std::min_element(s.begin(), s.end()), -0.99);
             EXPECT_GT(*std::max_element(s.begin(), s.end()), 0.99);
         }},
        {"sine 441 Hz: a one-second table, 10 ms buffers join", sine(441.0, 6), 44100, 441, 100'000, isSine(441.0)},
        {"sine 440.5 Hz: computed per buffer, continuous", sine(440.5, 6), 44100, 441, 100'000, isSine(440.5)},
        {"sine 0.5 Hz: a two-second table", sine(0.5, 0), 44100, 44100, 10'000'000, isSine(0.5)},
        {"square with a phase of 4 radians keeps two levels",
         [](DrivenBlock& b) {
             ASSERT_TRUE(b.SetInt("type_form", CGeneratorBufferAudio::kSquare));
             ASSERT_TRUE(b.SetDouble("phase", 4.0));
             ASSERT_TRUE(b.SetDouble("offsetform", 0.25));
             ASSERT_TRUE(b.SetDouble("amplitude_form", 2.0));
             ASSERT_TRUE(b.SetInt("typesample", 6));
         },
         44100, 441, 100'000,
         [](const std::vector<double>& s) {
             for (std::size_t i = 0; i < s.size(); ++i) {
                 const double x = static_cast<double>(i) * 441.0 / 44100.0 + 4.0 / kTwoPi;
                 ASSERT_EQ(s[i], (x - std::floor(x)) < 0.5 ? 0.25 : 2.25) << i;
             }
         }},
        {"constant: the offset, whatever the rest",
         [](DrivenBlock& b) {
             ASSERT_TRUE(b.SetInt("type_form", CGeneratorBufferAudio::kConstant));
             ASSERT_TRUE(b.SetDouble("offsetform", -0.375));
             ASSERT_TRUE(b.SetDouble("amplitude_form", 5.0));
             ASSERT_TRUE(b.SetDouble("phase", 0.3));
             ASSERT_TRUE(b.SetInt("typesample", 5));
         },
         44100, 1102, 249'886,
         [](const std::vector<double>& s) {
             EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](double v) { return v == -0.375; }));
         }},
        {"custom time 0.5 s at 48000",
         [](DrivenBlock& b) {
             ASSERT_TRUE(b.SetInt("typefrequence", 1));
             ASSERT_TRUE(b.SetInt("typesample", 7));
             ASSERT_TRUE(SetTime(b, "durate", 5'000'000));
         },
         48000, 24000, 5'000'000, nullptr},
        {"custom rate and samples",
         [](DrivenBlock& b) {
             ASSERT_TRUE(b.SetInt("typefrequence", 3));
             ASSERT_TRUE(b.SetInt("frequence", 8000));
             ASSERT_TRUE(b.SetInt("typesample", 8));
             ASSERT_TRUE(b.SetInt("samples", 100));
         },
         8000, 100, 125'000, nullptr},
        {"-0.5 Hz: a whole but negative period, computed directly", sine(-0.5, 6), 44100, 441, 100'000, isSine(-0.5)},
        {"29400 Hz: whole, a one-second table", sine(29400.0, 6), 44100, 441, 100'000, isSine(29400.0)},
        {"a negative whole frequency", sine(-441.0, 6), 44100, 441, 100'000, isSine(-441.0)},
        {"frequency 0: a constant sine of its phase",
         [](DrivenBlock& b) {
             ASSERT_TRUE(b.SetInt("type_form", CGeneratorBufferAudio::kSine));
             ASSERT_TRUE(b.SetDouble("frequence_form", 0.0));
             ASSERT_TRUE(b.SetDouble("phase", 0.25));
             ASSERT_TRUE(b.SetInt("typesample", 6));
         },
         44100, 441, 100'000,
         [](const std::vector<double>& s) {
             EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](double v) { return v == 1.0; }));
         }},
    };
    for (const GeneratorCase& c : cases) {
        SCOPED_TRACE(c.name);
        Generator generator(c.setUp);
        DrivenBlock& block = generator.block;
        ASSERT_TRUE(block.Start());
        std::vector<double> both;
        for (int k = 0; k < 2; ++k) {
            ASSERT_TRUE(block.Execute());
            IStaticTimeSeries& series = Series(block);
            EXPECT_EQ(series.GetNumChannels(), 1);
            EXPECT_EQ(series.GetNumSamples(), c.length);
            EXPECT_EQ(series.GetSamplingRate(), c.rate);
            IDatatype* output = block.Output("output_buffer");
            EXPECT_EQ(output->GetDuration(), c.duration);
            EXPECT_EQ(output->GetMediaDuration(), kInfinite);
            EXPECT_EQ(output->GetMediaTime(), c.duration);
            EXPECT_EQ(output->GetPresentationTime(), k * c.duration);
            EXPECT_TRUE(block.Renewed("output_buffer"));
            const std::vector<double> buffer = Samples(block);
            both.insert(both.end(), buffer.begin(), buffer.end());
        }
        if (c.check)
            c.check(both);
        EXPECT_THAT(block.messages, IsEmpty());
    }
}

TEST(AudioGenerator, TheTableLengthRule)
{
    struct Row {
        double frequency;
        std::int64_t length;
    };
    const Row rows[] = {
        {441.0, 44100}, {440.0, 44100}, {0.5, 88200}, {440.5, 0}, {0.0, 0},   {-441.0, 44100},
        {-29400.0, 0},  {44100.0, 44100}, {29400.0, 44100},   {1.0, 44100}, {1e-9, 0},  {-0.5, 0}, {std::nan(""), 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CGeneratorBufferAudio::TableLength(44100.0, row.frequency), row.length) << row.frequency;
}

TEST(AudioGenerator, RefusedLengthsFailInit)
{
    {
        Generator generator([](DrivenBlock& b) {
            ASSERT_TRUE(b.SetInt("typesample", 8));
            ASSERT_TRUE(b.SetInt("samples", 0));
        });
        EXPECT_FALSE(generator.block.Start());
        EXPECT_THAT(generator.block.messages,
                    ::testing::Contains("0: Number of samples of an audio buffer must be greater than 0.\n"));
    }
    {
        // A duration past its declared bound is refused where it is set, as
        // its domain refuses it: the block keeps its duration and starts.
        Generator generator([](DrivenBlock& b) {
            ASSERT_TRUE(b.SetInt("typesample", 7));
            EXPECT_FALSE(SetTime(b, "durate", std::numeric_limits<TIME>::max()));
        });
        EXPECT_TRUE(generator.block.Start());
    }
    {
        Generator generator([](DrivenBlock& b) {
            ASSERT_TRUE(b.SetInt("typefrequence", 3));
            ASSERT_TRUE(b.SetInt("frequence", 0));
        });
        EXPECT_FALSE(generator.block.Start());
    }
    {
        // A rate past sound hardware's (2 GHz) is refused when set; the
        // custom rate's domain says its bound.
        Generator generator([](DrivenBlock& b) {
            ASSERT_TRUE(b.SetInt("typefrequence", 3));
            EXPECT_FALSE(b.SetInt("frequence", 2000000000));
            ASSERT_TRUE(b.SetInt("frequence", 768000));
        });
        EXPECT_TRUE(generator.block.Start());
    }
}

TEST(AudioGenerator, ChangesWhileRunningContinueTheSignal)
{
    Generator generator([](DrivenBlock& b) {
        ASSERT_TRUE(b.SetInt("type_form", CGeneratorBufferAudio::kSine));
        ASSERT_TRUE(b.SetInt("typesample", 6));
    });
    DrivenBlock& block = generator.block;
    ASSERT_TRUE(block.Start());
    SetRunning(block, true);
    std::vector<double> all = Buffers(block, 3);
    // To a frequency computed per buffer, back to a table, then a square.
    ASSERT_TRUE(block.SetDouble("frequence_form", 440.5));
    std::vector<double> more = Buffers(block, 3);
    all.insert(all.end(), more.begin(), more.end());
    ASSERT_TRUE(block.SetDouble("frequence_form", 300.0));
    more = Buffers(block, 3);
    all.insert(all.end(), more.begin(), more.end());
    // The largest step of a unit sine at f Hz is below 2 pi f / fs.
    EXPECT_LT(LargestStep(all), kTwoPi * 441.0 / 44100.0);
    ASSERT_TRUE(block.SetInt("type_form", CGeneratorBufferAudio::kConstant));
    EXPECT_THAT(Buffers(block, 1), ::testing::Each(0.0));
    // Stopped, a change waits for the next Init.
    SetRunning(block, false);
    ASSERT_TRUE(block.SetInt("type_form", CGeneratorBufferAudio::kSquare));
    EXPECT_THAT(Buffers(block, 1), ::testing::Each(0.0));
    EXPECT_THAT(block.messages, IsEmpty());
}

TEST(AudioGenerator, ATone440HzMeasures440Hz)
{
    Generator generator([](DrivenBlock& b) {
        ASSERT_TRUE(b.SetInt("type_form", CGeneratorBufferAudio::kSine));
        ASSERT_TRUE(b.SetDouble("frequence_form", 440.0));
        ASSERT_TRUE(b.SetInt("typefrequence", 1));
        ASSERT_TRUE(b.SetInt("typesample", 4));
    });
    ASSERT_TRUE(generator.block.Start());
    const std::vector<double> s = Buffers(generator.block, 10);  // one second at 48000
    ASSERT_EQ(s.size(), 48000u);
    // Rising zero crossings, interpolated: first to last over the cycles between.
    std::vector<double> crossings;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0.0 && s[i] >= 0.0)
            crossings.push_back(static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]));
    ASSERT_GE(crossings.size(), 2u);
    const double cycles = static_cast<double>(crossings.size() - 1);
    const double frequency = 48000.0 * cycles / (crossings.back() - crossings.front());
    EXPECT_NEAR(frequency, 440.0, 0.01);
}

}  // namespace audio_generator_test
