// The base audio blocks in patches that QevConsole runs (and MP3_FileReader
// playing a tone into a wave file, further down). The threshold
// detector: QevBase's audio
// generator makes a 441 Hz sine (100 samples a cycle) in buffers of 441
// samples, the detector cuts an excerpt of 882 samples of it at every upward
// crossing of 0.4, and QevBase's wave file writer records the excerpts. sox
// tells the file's format and gives its samples back: mono, whole excerpts,
// each the sine from its crossing sample on.
//
// The console runs on the test kernel's folder, QevBase registered beside
// this module: ("base", "audio_threshold") is this module's detector, and
// QevBase's multi-channel threshold, which would cut stereo excerpts out of
// the stereo stream, has an id of its own; the mono file tells which class
// ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "catalogs/base_audio/testing/mp3_files.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "qev/IDateDatatypes.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/sox.h"

namespace console_test {

namespace fs = std::filesystem;
using namespace Qev;
using namespace Qev::testing;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;

constexpr int kSamples = 441;
constexpr int kExcerpt = 882;
constexpr double kThreshold = 0.4;
constexpr double kAmplitude = 0.5;
// The sine's sample n: 0.5 sin(2 pi n / 100).
double Sine(long n) { return kAmplitude * std::sin(2.0 * std::numbers::pi * static_cast<double>(n % 100) / 100.0); }
// The first sample of a cycle at or above the threshold: 0.5 sin(0.3 pi) =
// 0.4045; the one before, 0.385, is below.
constexpr long kCrossingPhase = 15;

bool SetDouble(IBlock* block, const char* id, double value)
{
    return SetParameter(block, id, "double", [&](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(value); });
}

// The patch, saved where the test runs it: a stereo stream (441 Hz left, 882
// Hz right) whose left channel the detector watches.
void WritePatch(const std::string& path)
{
    RunningPatch patch;
    IBlock* tick = patch.Add("kernel", "bang_generator", "tick");
    ASSERT_TRUE(SetParameter(tick, "periodic", "bool", [](IDatatype* d) { dynamic_cast<IBool&>(*d).SetValue(true); }));
    ASSERT_TRUE(SetParameter(tick, "period", "time", [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(100000); }));
    IBlock* tones[2] = {};
    for (int c = 0; c < 2; ++c) {
        IBlock* tone = tones[c] = patch.Add("base", "GeneratorBufferAudio", c == 0 ? "left" : "right");
        ASSERT_TRUE(SetInt(tone, "typefrequence", 0));  // 44100 Hz
        ASSERT_TRUE(SetInt(tone, "typesample", 8));     // a number of samples
        ASSERT_TRUE(SetInt(tone, "samples", kSamples));
        ASSERT_TRUE(SetInt(tone, "type_form", 1));  // sine
        ASSERT_TRUE(SetDouble(tone, "frequence_form", c == 0 ? 441.0 : 882.0));
        ASSERT_TRUE(SetDouble(tone, "amplitude_form", kAmplitude));
        patch.Link(tick, "bang", tone, "Input_Clock");
    }
    IBlock* stereo = patch.Add("base", "compose_channel", "stereo");
    patch.Link(tones[0], "output_buffer", stereo, "input_audio_stream_00");
    patch.Link(tones[1], "output_buffer", stereo, "input_audio_stream_01");
    IBlock* detector = patch.Add("base", "audio_threshold", "detector");
    ASSERT_TRUE(SetDouble(detector, "threshold", kThreshold));
    ASSERT_TRUE(SetInt(detector, "direction", 1));  // up
    ASSERT_TRUE(SetInt(detector, "signmode", 1));   // signed
    ASSERT_TRUE(SetInt(detector, "sample_length", kExcerpt));
    IBlock* recorder = patch.Add("base", "audiosave", "recorder");
    ASSERT_TRUE(SetString(recorder, "file", "excerpts.wav"));
    ASSERT_TRUE(SetInt(recorder, "format", 1));  // PCM16
    patch.Link(stereo, "output_audio_stream", detector, "input_audio_stream");
    patch.Link(detector, "output_sample", recorder, "input_audio_stream");
    patch.Patch().SavePatch(path.c_str(), "base", "qevx");
}

TEST(BaseAudioConsole, TheThresholdDetectorsExcerptsStartAtTheirCrossingSamples)
{
    const TestFolder folder;
    const std::string patch = folder / "threshold.qevx";
    WritePatch(patch);
    ExpectRunsInConsole(QEV_CONSOLE, patch, folder, {"--kernel=" + ConsoleKernelLibrary()});
    const std::string wave = folder / "excerpts.wav";
    ASSERT_TRUE(fs::exists(wave)) << ReadAll(folder / "run.out");

    // Mono: the detector's excerpt of the left channel.
    const std::string info = SoxSays(QEV_SOX, {"--i", wave}, folder);
    EXPECT_EQ(SoxValue(info, "Channels"), 1.0) << info;
    EXPECT_EQ(SoxValue(info, "Sample Rate"), 44100.0) << info;

    const std::vector<double> samples = SoxSamples(QEV_SOX, wave, 1, folder)[0];
    ASSERT_GE(samples.size(), static_cast<std::size_t>(kExcerpt));
    EXPECT_EQ(samples.size() % kExcerpt, 0u) << samples.size();
    // Each excerpt is the sine from a crossing on: its first sample the first
    // at or above the threshold in its cycle, then every sample in turn.
    const double step = 2.0 / 32768.0;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const long phase = kCrossingPhase + static_cast<long>(n % kExcerpt);
        ASSERT_NEAR(samples[n], Sine(phase), step) << n;
    }
    EXPECT_GE(Sine(kCrossingPhase), kThreshold);
    EXPECT_LT(Sine(kCrossingPhase - 1), kThreshold);
}

}  // namespace console_test

namespace console_test {

// MagnitudePhaseFft: a sine at bin 20 of 1024 points (861.33 Hz at 44100 Hz)
// from QevBase's audio generator, its spectrum from the tests' FFT block, the
// linear magnitude written by QevBaseMath's matrix file writer. The file's one
// row of 512 columns peaks in column 20.
TEST(BaseAudioConsole, TheMagnitudeOfASinePeaksInItsBin)
{
    const TestFolder folder;
    const std::string patch = folder / "spectrum.qevx";
    {
        RunningPatch running;
        IBlock* tick = running.Add("kernel", "bang_generator", "tick");
        ASSERT_TRUE(SetParameter(tick, "periodic", "bool", [](IDatatype* d) { dynamic_cast<IBool&>(*d).SetValue(true); }));
        ASSERT_TRUE(SetParameter(tick, "period", "time", [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(100000); }));
        IBlock* tone = running.Add("base", "GeneratorBufferAudio", "tone");
        ASSERT_TRUE(SetInt(tone, "typefrequence", 0));
        ASSERT_TRUE(SetInt(tone, "typesample", 8));
        ASSERT_TRUE(SetInt(tone, "samples", 1024));
        ASSERT_TRUE(SetInt(tone, "type_form", 1));
        ASSERT_TRUE(SetDouble(tone, "frequence_form", 20.0 * 44100.0 / 1024.0));
        ASSERT_TRUE(SetDouble(tone, "amplitude_form", 0.5));
        IBlock* fft = running.Add("base", "test_fft_of_buffer", "fft");
        IBlock* spectra = running.Add("base", "magnitude_phase_fft", "spectra");
        ASSERT_TRUE(SetInt(spectra, "magnitude_scale", 0));
        IBlock* file = running.Add("base", "doublematrix_to_file", "file");
        ASSERT_TRUE(SetString(file, "filename", "spectrum.txt"));
        running.Link(tick, "bang", tone, "Input_Clock");
        running.Link(tone, "output_buffer", fft, "input");
        running.Link(fft, "output", spectra, "input_fft");
        running.Link(spectra, "output_module", file, "value");
        running.Patch().SavePatch(patch.c_str(), "base", "qevx");
    }
    ExpectRunsInConsole(QEV_CONSOLE, patch, folder, {"--kernel=" + ConsoleKernelLibrary()});
    std::istringstream text(ReadAll(folder / "spectrum.txt"));
    int rows = 0;
    int columns = 0;
    char times = 0;
    ASSERT_TRUE(text >> rows >> times >> columns) << ReadAll(folder / "run.out");
    EXPECT_EQ(rows, 1);
    ASSERT_EQ(columns, 512);
    std::vector<double> magnitudes;
    for (double m = 0; text >> m;)
        magnitudes.push_back(m);
    ASSERT_EQ(magnitudes.size(), 512u);
    const auto peak = std::max_element(magnitudes.begin(), magnitudes.end()) - magnitudes.begin();
    EXPECT_EQ(peak, 20);
    // A whole number of cycles: all of the sine in its bin, N A / 2.
    EXPECT_NEAR(magnitudes[20], 1024 * 0.5 / 2, 1e-6);
}

}  // namespace console_test

namespace console_test {

// MP3_FileReader: the 2 s tone (440 Hz left, 660 Hz right) played on the
// console's real clock through QevBase's wave file writer, once, with Stop at
// the end of the file. sox measures the file: stereo at 44100 Hz, 2 s long
// (the last buffer's padding at most 40 ms more), each channel's frequency
// its tone's.
TEST(BaseAudioConsole, TheMp3ReadersToneIsWrittenAtItsLengthAndFrequencies)
{
    const TestFolder folder;
    const std::string patch = folder / "mp3.qevx";
    const std::string wave = folder / "tone.wav";
    {
        RunningPatch running;
        IBlock* reader = running.Add("base", "MP3_FileReader", "reader");
        ASSERT_TRUE(SetString(reader, "FileName", mp3::File("tone.mp3")));
        ASSERT_TRUE(SetInt(reader, "eof", 0));
        IBlock* recorder = running.Add("base", "audiosave", "recorder");
        ASSERT_TRUE(SetString(recorder, "file", wave));
        ASSERT_TRUE(SetInt(recorder, "format", 1));  // PCM16
        running.Link(reader, "AudioStream", recorder, "input_audio_stream");
        running.Patch().SavePatch(patch.c_str(), "base", "qevx");
    }
    tqc::testing::TestProcess run({QEV_CONSOLE, patch, "--nowindow", "--num-repetitions", "1", "--max-execution-time",
                                   "3", "--kernel=" + ConsoleKernelLibrary()},
                                  folder / "run.out", folder / "run.err");
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    EXPECT_EQ(run.Err(), "");
    ASSERT_TRUE(fs::exists(wave)) << ReadAll(folder / "run.out");

    const std::string info = SoxSays(QEV_SOX, {"--i", wave}, folder);
    EXPECT_EQ(SoxValue(info, "Channels"), 2.0) << info;
    EXPECT_EQ(SoxValue(info, "Sample Rate"), 44100.0) << info;
    struct Channel {
        const char* remix;
        double frequency;
    };
    for (const Channel& c : {Channel{"1", 440.0}, Channel{"2", 660.0}}) {
        const std::string stat = SoxSays(QEV_SOX, {wave, "-n", "remix", c.remix, "stat"}, folder);
        const double length = SoxValue(stat, R"(Length \(seconds\))");
        EXPECT_GE(length, 2.0 - 0.03) << stat;
        EXPECT_LE(length, 2.0 + 0.08) << stat;
        EXPECT_NEAR(SoxValue(stat, "Rough\\s+frequency"), c.frequency, c.frequency * 0.02) << stat;
    }
}

}  // namespace console_test
