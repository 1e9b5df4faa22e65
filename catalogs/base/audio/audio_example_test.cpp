// The audio example patch: written through the kernel it is the file in
// examples/, and run by the console host it records a 440 Hz tone into a
// wave file beside the patch, which libsndfile reads back.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "sdk/testing/catalog_kernel.h"

namespace audio_example_test {

using namespace Qev::testing;

const std::string kExample = std::string(QEV_EXAMPLES) + "/audio_demo.qevx";
// Each run's time counts its Init, which loads the catalog's libraries (slow
// in a sanitizer build on a loaded machine).
constexpr int kRunSeconds = 2;

TEST(AudioExample, ThePatchWrittenThroughTheKernelIsTheExample)
{
    const tqc::testing::TestFolder folder;
    WrittenLikeExample(QEV_MAKE_AUDIO_DEMO, kExample, folder);
}

TEST(AudioExample, RunInQevConsoleItRecordsA440HzToneThatLibsndfileReads)
{
    const tqc::testing::TestFolder folder;
    const std::string patch = folder / "audio_demo.qevx";
    std::filesystem::copy_file(kExample, patch);
    // Two runs: the second truncates and rewrites the file.
    tqc::testing::TestProcess run(
        {QEV_CONSOLE, patch, "--nowindow", "--num-repetitions", "2", "--max-execution-time",
         std::to_string(kRunSeconds)},
        folder / "run.out", folder / "run.err");
    ASSERT_TRUE(run.Started());
    ASSERT_EQ(run.Wait(), 0) << run.Err();
    EXPECT_EQ(run.Err(), "");

    SF_INFO info{};
    SNDFILE* file = sf_open((folder / "audio_demo.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr) << "\n" << run.Out();
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.samplerate, 48000);
    // Whole 100 ms buffers; the periodic tick gives some in a run, at most
    // one a tick and a few more.
    EXPECT_EQ(info.frames % 4800, 0);
    ASSERT_GE(info.frames, 2 * 4800);
    EXPECT_LE(info.frames, (kRunSeconds * 10 + 3) * 4800);
    std::vector<short> samples(static_cast<std::size_t>(info.frames));
    ASSERT_EQ(sf_readf_short(file, samples.data(), info.frames), info.frames);
    sf_close(file);

    // The sine continues across the buffers: 0.5 sin(2 pi 440 n / 48000).
    for (std::size_t n = 0; n < samples.size(); ++n)
        ASSERT_NEAR(samples[n], 0.5 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(n) / 48000.0) * 32768.0, 1.0)
            << n;
    // The tone measured: upward zero crossings, interpolated.
    std::vector<double> crossings;
    for (std::size_t n = 1; n < samples.size(); ++n)
        if (samples[n - 1] < 0 && samples[n] >= 0)
            crossings.push_back(static_cast<double>(n - 1) + samples[n - 1] / double(samples[n - 1] - samples[n]));
    ASSERT_GE(crossings.size(), 2u);
    const double frequency = 48000.0 * static_cast<double>(crossings.size() - 1) / (crossings.back() - crossings.front());
    EXPECT_NEAR(frequency, 440.0, 0.01);
}

}  // namespace audio_example_test
