// The sinusoidal tools' blocks made by the kernel and driven through their
// hooks: the domains of their parameters; RTAn's stereo warning and copies,
// its frame traces and size refusal, its modes and the file they leave;
// RTAnSyn's store of 5000 hops beside a file of every hop, its playback
// silent past the store, and its pitch gliding to twice the tone's; RTSyn
// silent until started, playing a recorded file, silent on files of 0 or 1
// frames; files that cannot be written or read refused at Init; triggers
// before Init.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/audio_torvic_tools/testing/san2_bytes.h"
#include "catalogs/audio_torvic_tools/torvic_engine.h"
#include "catalogs/base/audio/audio_test_buffers.h"
#include "catalogs/base_audio/testing/fftw_spectra.h"
#include "common/files/test_folder.h"
#include "qev/IBlockSchedulingInfo.h"
#include "sdk/testing/run_state.h"

namespace torvic_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;

constexpr double kRate = 44100.0;
constexpr const char* kFileError = "3: Error while opening output san2 file.\n";

bool Contains(const std::vector<std::string>& messages, const std::string& text)
{
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

std::vector<double> Sine(std::size_t samples, double frequency, double amplitude = 0.3, std::size_t from = 0)
{
    std::vector<double> x(samples);
    for (std::size_t i = 0; i < samples; ++i)
        x[i] = amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(from + i) / kRate);
    return x;
}

double Energy(const std::vector<double>& x)
{
    double e = 0.0;
    for (const double v : x)
        e += v * v;
    return e;
}

// The frequency of a signal from its upward zero crossings.
double CrossingFrequency(const std::vector<double>& x)
{
    std::size_t first = 0, last = 0;
    int crossings = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0 && x[i] >= 0.0) {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    return crossings < 2 ? 0.0 : (crossings - 1) * kRate / static_cast<double>(last - first);
}

// An analysing block on an audio buffer of channels x samples.
struct Analyser {
    Analyser(const char* classID, const std::string& file, std::int32_t samples, std::int32_t channels = 1)
        : block(classID), n(samples), channelCount(channels)
    {
        EXPECT_TRUE(block.SetString("san_filename", file));
        input = block.Feed("input_buffer", "audio_buffer", "base");
        Fill(input, kRate, Channels(static_cast<std::size_t>(channels), std::vector<double>(samples, 0.0)));
    }
    // Init, Check and Start, then running as the engine runs it.
    bool Start()
    {
        const bool started = block.Start();
        SetRunning(block, started);
        return started;
    }
    Channels Step(const Channels& x)
    {
        Fill(input, kRate, x);
        EXPECT_TRUE(block.Execute());
        return Read(block.Output("output_buffer"));
    }
    // Hops of a mono signal, channel 0 of the output of each after another.
    std::vector<double> Run(const std::vector<double>& x)
    {
        std::vector<double> out;
        for (std::size_t at = 0; at + static_cast<std::size_t>(n) <= x.size(); at += static_cast<std::size_t>(n)) {
            Channels hop(static_cast<std::size_t>(channelCount),
                         std::vector<double>(x.begin() + static_cast<std::ptrdiff_t>(at),
                                             x.begin() + static_cast<std::ptrdiff_t>(at) + n));
            const Channels step = Step(hop);
            out.insert(out.end(), step[0].begin(), step[0].end());
        }
        return out;
    }
    DrivenBlock block;
    IDatatype* input = nullptr;
    std::int32_t n;
    std::int32_t channelCount;
};

struct DomainCase {
    const char* block;
    const char* id;
    double value;
    bool accepted;
};
void PrintTo(const DomainCase& c, std::ostream* out) { *out << c.block << " " << c.id << " " << c.value; }

class TorvicDomains : public ::testing::TestWithParam<DomainCase> {};

TEST_P(TorvicDomains, OutsideValuesAreRefused)
{
    const DomainCase& c = GetParam();
    DrivenBlock block(c.block);
    const std::string id = c.id;
    const bool integer = id == "n_of_partials" || id == "Sampling_rate" || id == "FftTransform_fftsize";
    EXPECT_EQ(integer ? block.SetInt(c.id, static_cast<std::int32_t>(c.value)) : block.SetDouble(c.id, c.value),
              c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, TorvicDomains,
    ::testing::Values(DomainCase{"torvic_rtan", "n_of_partials", 0, false},
                      DomainCase{"torvic_rtan", "n_of_partials", 1, true},
                      DomainCase{"torvic_rtan", "n_of_partials", 100, true},
                      DomainCase{"torvic_rtan", "n_of_partials", 101, false},
                      DomainCase{"torvic_rtan", "FftTransform_fftsize", -1, false},
                      DomainCase{"torvic_rtan", "FftTransform_fftsize", 7, true},
                      DomainCase{"torvic_rtan", "FftTransform_fftsize", 8, false},
                      DomainCase{"torvic_rtan", "analysis_minpitch", 0.99, false},
                      DomainCase{"torvic_rtan", "analysis_minpitch", 1.0, true},
                      DomainCase{"torvic_rtan", "analysis_maxpitch", 10000.0, true},
                      DomainCase{"torvic_rtan", "analysis_maxpitch", 10000.5, false},
                      DomainCase{"torvic_rtansyn", "n_of_partials", 0, false},
                      DomainCase{"torvic_rtansyn", "pitch_shift", 0.09, false},
                      DomainCase{"torvic_rtansyn", "pitch_shift", 0.1, true},
                      DomainCase{"torvic_rtansyn", "pitch_shift", 3.0, true},
                      DomainCase{"torvic_rtansyn", "time_stretch", 3.01, false},
                      DomainCase{"torvic_rtsyn", "Sampling_rate", 15999, false},
                      DomainCase{"torvic_rtsyn", "Sampling_rate", 16000, true},
                      DomainCase{"torvic_rtsyn", "Sampling_rate", 48000, true},
                      DomainCase{"torvic_rtsyn", "Sampling_rate", 48001, false},
                      DomainCase{"torvic_rtsyn", "time_stretch", 0.1, true},
                      DomainCase{"torvic_rtsyn", "pitch_shift", 3.5, false}));

// A stereo input: one warning; channel 0 copied into both output channels
// and analysed.
TEST(RTAn, AStereoInputIsWarnedAndChannelZeroCopiedToEveryChannel)
{
    const TestFolder folder;
    Analyser an("torvic_rtan", folder / "a.san2", 512, 2);
    ASSERT_TRUE(an.Start()) << ::testing::PrintToString(an.block.messages);
    EXPECT_EQ(std::count(an.block.messages.begin(), an.block.messages.end(),
                         "2: Mono audio input required. Channel 0 will be used.\n"),
              1);
    const std::vector<double> left = Sine(512, 440.0), right(512, 0.25);
    const Channels out = an.Step({left, right});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], left);
    EXPECT_EQ(out[1], left);
}

// 441 samples with the least possible size: N 512, order 9, 13.867 %
// overlap, and the engine's traces.
TEST(RTAn, ABufferOf441SamplesTakesFrames512Long)
{
    const TestFolder folder;
    Analyser an("torvic_rtan", folder / "a.san2", 441);
    ASSERT_TRUE(an.Start()) << ::testing::PrintToString(an.block.messages);
    for (const char* text : {"1: \nFFT Size=512\t", "1: FFT Order=9\n", "1: Hop Size=441 (10.000000 msec),\t",
                             "1: Overlap percentage: 13.867188 \n", "2: \nTorvicObject: SamplingRate=44100.000000.\n",
                             "2: \nTorvicObject: HopSize_msec=10.000000.\n",
                             "2: \nTorvicObject: FFTSize=512.000000.\n",
                             "2: \nTorvicObject: m_parzframe=50.000000.\n"})
        EXPECT_TRUE(Contains(an.block.messages, text)) << text << ::testing::PrintToString(an.block.messages);
}

TEST(RTAn, TheSize256RefusesBuffersOf512)
{
    const TestFolder folder;
    Analyser an("torvic_rtan", folder / "a.san2", 512);
    ASSERT_TRUE(an.block.SetInt("FftTransform_fftsize", 1));
    EXPECT_FALSE(an.Start());
    EXPECT_TRUE(Contains(an.block.messages,
                         "3: \nAudio buffer wider than FFT length. Choose longer FFT or shorter audio buffer.\n"))
        << ::testing::PrintToString(an.block.messages);
}

// IDLE, REC (10 hops), IDLE (5 hops not analysed), REC again (3 hops): the
// file counts the 3 of the second recording, its frame count written at each
// mode change before the block is done.
TEST(RTAn, ModesRecordIntoTheFileAndTheLastRecordingCounts)
{
    const TestFolder folder;
    const std::string file = folder / "a.san2";
    const std::int32_t partials = 4;
    {
        Analyser an("torvic_rtan", file, 512);
        ASSERT_TRUE(an.block.SetInt("n_of_partials", partials));
        ASSERT_TRUE(an.block.SetInt("FftTransform_fftsize", 3));
        ASSERT_TRUE(an.Start()) << ::testing::PrintToString(an.block.messages);
        // One tone throughout, hop after hop.
        const std::vector<double> x = Sine(512 * 20, 220.0);
        std::size_t at = 0;
        const auto hops = [&](std::size_t count) {
            an.Run({x.begin() + static_cast<std::ptrdiff_t>(at), x.begin() + static_cast<std::ptrdiff_t>(at + 512 * count)});
            at += 512 * count;
        };
        hops(2);
        ASSERT_TRUE(an.block.FireTrigger("mode_switch"));
        EXPECT_TRUE(Contains(an.block.messages, "2: Mode_switch event.\n"));
        EXPECT_TRUE(Contains(an.block.messages, "1: REC mode.\n"));
        hops(10);
        ASSERT_TRUE(an.block.FireTrigger("mode_switch"));
        EXPECT_TRUE(Contains(an.block.messages, "1: IDLE mode.\n"));
        // The file, counted up to here.
        const std::string beside = ReadAll(file);
        ASSERT_EQ(beside.size(), 16u + 10u * 12u * partials);
        EXPECT_EQ(San2IntAt(beside, 0), 10);
        hops(5);
        ASSERT_TRUE(an.block.FireTrigger("mode_switch"));
        hops(3);
        an.block.Finish();
    }
    const std::string bytes = ReadAll(file);
    EXPECT_EQ(bytes.size(), 16u + 10u * 12u * partials);
    EXPECT_EQ(San2IntAt(bytes, 0), 3);
    EXPECT_EQ(San2IntAt(bytes, 4), 1);
    EXPECT_EQ(San2IntAt(bytes, 8), partials);
    EXPECT_FLOAT_EQ(San2FloatAt(bytes, 12), static_cast<float>(512 * 1000.0 / kRate));
    // The second recording's last frame: its first partial at 220 Hz within
    // 1 %.
    EXPECT_NEAR(San2FloatAt(bytes, 16 + 2 * 12 * partials), 220.0, 2.2);
}

TEST(RTAn, ANeverRecordingBlockLeavesTheHeaderAlone)
{
    const TestFolder folder;
    const std::string file = folder / "a.san2";
    {
        Analyser an("torvic_rtan", file, 512);
        ASSERT_TRUE(an.Start());
        an.Run(Sine(512 * 4, 220.0));
        an.block.Finish();
    }
    const std::string bytes = ReadAll(file);
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(San2IntAt(bytes, 0), 0);
    EXPECT_EQ(San2IntAt(bytes, 4), 1);
    EXPECT_EQ(San2IntAt(bytes, 8), 50);
}

// A folder, no name, or a name in a folder that does not exist: the file
// error at Init.
TEST(RTAn, AFileThatCannotBeWrittenFailsInit)
{
    const TestFolder folder;
    for (const std::string& name : {folder.MakeFolder("sub"), std::string(), folder / "none/a.san2"}) {
        Analyser an("torvic_rtan", name, 512);
        EXPECT_FALSE(an.Start()) << name;
        EXPECT_TRUE(Contains(an.block.messages, kFileError)) << name << ::testing::PrintToString(an.block.messages);
        // A trigger without an engine changes nothing.
        SetRunning(an.block, true);
        EXPECT_TRUE(an.block.FireTrigger("mode_switch"));
        EXPECT_FALSE(Contains(an.block.messages, "2: Mode_switch event.\n"));
    }
}

TEST(RTAnSyn, TriggersBeforeInitChangeNothing)
{
    DrivenBlock block("torvic_rtansyn");
    SetRunning(block, true);
    EXPECT_TRUE(block.FireTrigger("mode_switch"));
    EXPECT_TRUE(block.FireTrigger("start_playing"));
    EXPECT_FALSE(Contains(block.messages, "2: Mode_switch event.\n"));
}

// 5010 hops recorded: the file holds them all; the store its first 5000,
// and playback at stretch 3 ends with the store, in silence, without reading
// past it.
TEST(RTAnSyn, RecordsEveryHopIntoTheFileAndTheFirst5000IntoMemory)
{
    const TestFolder folder;
    const std::string file = folder / "s.san2";
    const std::int32_t hop = 64;
    const std::int32_t partials = 2;
    {
        Analyser an("torvic_rtansyn", file, hop);
        ASSERT_TRUE(an.block.SetInt("n_of_partials", partials));
        ASSERT_TRUE(an.block.SetDouble("time_stretch", 3.0));
        ASSERT_TRUE(an.Start()) << ::testing::PrintToString(an.block.messages);
        ASSERT_TRUE(an.block.FireTrigger("mode_switch"));
        EXPECT_TRUE(Contains(an.block.messages, "2: REC mode.\n"));
        an.Run(Sine(static_cast<std::size_t>(hop) * 5010, 1000.0));
        ASSERT_TRUE(an.block.FireTrigger("mode_switch"));
        EXPECT_TRUE(Contains(an.block.messages, "2: PLAY mode.\n"));
        // 4999 / 3 hops play frames; then silence.
        const std::vector<double> played = an.Run(std::vector<double>(static_cast<std::size_t>(hop) * 1700, 0.5));
        EXPECT_GT(Energy({played.begin() + hop * 100, played.begin() + hop * 1600}), 0.0);
        EXPECT_EQ(Energy({played.begin() + hop * 1680, played.end()}), 0.0);
        ASSERT_TRUE(an.block.FireTrigger("start_playing"));
        EXPECT_TRUE(Contains(an.block.messages, "2: START/RESTART event.\n"));
        EXPECT_GT(Energy(an.Run(std::vector<double>(static_cast<std::size_t>(hop) * 200, 0.0))), 0.0);
        ASSERT_TRUE(an.block.FireTrigger("mode_switch"));
        EXPECT_TRUE(Contains(an.block.messages, "2: STOPPED mode.\n"));
        const std::vector<double> x = Sine(static_cast<std::size_t>(hop), 300.0);
        EXPECT_EQ(an.Run(x), x);
        an.block.Finish();
    }
    const std::string bytes = ReadAll(file);
    EXPECT_EQ(San2IntAt(bytes, 0), 5010);
    EXPECT_EQ(bytes.size(), 16u + 5010u * 12u * partials);
}

// The frequency of the strongest bin of a Hann-windowed stretch of signal.
double PeakFrequency(std::vector<double> x)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] *= 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(x.size()));
    const Bins bins = FftwSpectrum(x);
    std::size_t peak = 0;
    double best = 0.0;
    for (std::size_t k = 0; k < bins.size(); ++k)
        if (const double m = std::hypot(bins[k].first, bins[k].second); m > best) {
            best = m;
            peak = k;
        }
    return static_cast<double>(peak) * kRate / static_cast<double>(x.size());
}

// Played with pitch_shift 2.0 a tone of 440 Hz and four harmonics (each half
// the one below) glides to 880 Hz in about 143 hops: below 470 Hz over its
// first ten hops, at 880 Hz from hop 150 on.
TEST(RTAnSyn, APitchShiftOfTwoGlidesToTwiceTheTone)
{
    const TestFolder folder;
    const std::int32_t hop = 512;
    Analyser an("torvic_rtansyn", folder / "s.san2", hop);
    ASSERT_TRUE(an.block.SetInt("n_of_partials", 5));
    ASSERT_TRUE(an.block.SetInt("FftTransform_fftsize", 3));
    ASSERT_TRUE(an.block.SetDouble("pitch_shift", 2.0));
    ASSERT_TRUE(an.Start()) << ::testing::PrintToString(an.block.messages);
    ASSERT_TRUE(an.block.FireTrigger("mode_switch"));
    std::vector<double> x(static_cast<std::size_t>(hop) * 200, 0.0);
    for (int j = 1; j <= 5; ++j) {
        const std::vector<double> harmonic = Sine(x.size(), 440.0 * j, 0.4 / (1 << (j - 1)));
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += harmonic[i];
    }
    an.Run(x);
    ASSERT_TRUE(an.block.FireTrigger("mode_switch"));
    const std::vector<double> y = an.Run(std::vector<double>(static_cast<std::size_t>(hop) * 190, 0.0));
    const double early = PeakFrequency({y.begin() + hop, y.begin() + hop * 11});
    EXPECT_GT(early, 430.0);
    EXPECT_LT(early, 470.0);
    const double late = PeakFrequency({y.begin() + hop * 150, y.begin() + hop * 190});
    EXPECT_NEAR(late, 880.0, 880.0 * 0.01) << late;
}

// An analysis file written by an engine, of `frames` frames of a 440 Hz
// partial and its octave.
std::string WriteFile(const TestFolder& folder, const std::string& name, int frames)
{
    std::vector<San2Frame> content(static_cast<std::size_t>(frames),
                                   San2Frame{{440.0f, 880.0f}, {3e6f, 1e6f}, {0.0f, 0.0f}});
    return folder.Write(name, San2File(content, static_cast<float>(512 * 1000.0 / kRate)));
}

struct Synthesiser {
    explicit Synthesiser(const std::string& file, std::int32_t rate = 44100) : block("torvic_rtsyn")
    {
        EXPECT_TRUE(block.SetString("san2_filename", file));
        EXPECT_TRUE(block.SetInt("Sampling_rate", rate));
    }
    bool Start()
    {
        const bool started = block.Start();
        SetRunning(block, started);
        return started;
    }
    std::vector<double> Run(int hops)
    {
        std::vector<double> out;
        for (int i = 0; i < hops; ++i) {
            EXPECT_TRUE(block.Execute());
            const Channels step = Read(block.Output("output_buffer"));
            EXPECT_EQ(step.size(), 1u);
            out.insert(out.end(), step[0].begin(), step[0].end());
        }
        return out;
    }
    DrivenBlock block;
};

// Paced by the hop's duration; silent until started; then the file's tone,
// hop after hop, at the rate of the block with the file's hop duration.
TEST(RTSyn, PlaysTheFileOnceStarted)
{
    const TestFolder folder;
    Synthesiser syn(WriteFile(folder, "t.san2", 60), 22050);
    ASSERT_TRUE(syn.Start()) << ::testing::PrintToString(syn.block.messages);
    for (const char* text : {"2: \nTorvicObject: HopSize=256.\n", "2: \nTorvicObject: FFTSize=1024.\n",
                             "2: \nTorvicObject: nframes=60.\n", "2: \nTorvicObject: lparzframe=2.\n"})
        EXPECT_TRUE(Contains(syn.block.messages, text)) << text << ::testing::PrintToString(syn.block.messages);
    // Paced by its own clock, one hop a period: 256 / 22050 s in ticks of
    // 100 ns, truncated.
    IBlockSchedulingInfo* scheduling = syn.block.Operations().GetSchedulingInfo();
    EXPECT_TRUE(scheduling->IsTimeBasedActivation());
    EXPECT_TRUE(scheduling->GetTimeBasedActivationInfo()->IsPeriodic());
    EXPECT_EQ(scheduling->GetTimeBasedActivationInfo()->GetPeriod(), 116099);
    const std::vector<double> before = syn.Run(5);
    EXPECT_EQ(before.size(), 5u * 256u);
    EXPECT_EQ(Energy(before), 0.0);
    ASSERT_TRUE(syn.block.FireTrigger("start_playing"));
    const std::vector<double> y = syn.Run(40);
    // 0.5 x 3e6 / 30000 / (window sum) ...: a steady tone of 440 Hz from the
    // frames' own rate.
    const double f = CrossingFrequency({y.begin() + 256 * 8, y.end()}) * 22050.0 / kRate;
    EXPECT_NEAR(f, 440.0, 4.4);
}

class RTSynFewFrames : public ::testing::TestWithParam<int> {};

TEST_P(RTSynFewFrames, PlaySilenceEvenWhenStarted)
{
    const TestFolder folder;
    Synthesiser syn(WriteFile(folder, "f.san2", GetParam()));
    ASSERT_TRUE(syn.Start()) << ::testing::PrintToString(syn.block.messages);
    ASSERT_TRUE(syn.block.FireTrigger("start_playing"));
    EXPECT_EQ(Energy(syn.Run(10)), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Rows, RTSynFewFrames, ::testing::Values(0, 1));

TEST(RTSyn, AFileThatCannotBeReadFailsInit)
{
    const TestFolder folder;
    for (const std::string& name : {folder / "missing.san2", folder.MakeFolder("sub"), folder.Write("short", "abc"),
                                    folder.Write("n0.san2", San2Header(0, 1, 0, 11.6f))}) {
        Synthesiser syn(name);
        EXPECT_FALSE(syn.Start()) << name;
        EXPECT_TRUE(Contains(syn.block.messages, kFileError)) << name << ::testing::PrintToString(syn.block.messages);
    }
}

}  // namespace torvic_blocks_test
