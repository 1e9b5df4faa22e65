// The VST example, written through the kernel as the file in examples/ and
// run by the console host: the test gain plug-in of the module's VSTPlugins
// folder at gain 0.5 between the generator's 1 kHz tone and the wave file
// writer. The recording is the tone at half its amplitude, within the
// writer's 16-bit step.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "sdk/testing/catalog_kernel.h"

namespace vst_example_test {

using namespace Qev::testing;

constexpr int kRate = 44100;
constexpr double kTone = 1000.0;
constexpr double kHalfAmplitude = 0.4;

TEST(VSTExample, ThePatchWrittenThroughTheKernelIsTheExample)
{
    const tqc::testing::TestFolder folder;
    WrittenLikeExample(QEV_MAKE_VST_DEMO, std::string(QEV_EXAMPLES) + "/vst_demo.qevx", folder);
}

TEST(VSTExample, RunInQevConsoleTheToneComesOutAtHalfItsAmplitude)
{
    const tqc::testing::TestFolder folder;
    const std::string patch = folder / "vst_demo.qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/vst_demo.qevx", patch);
    tqc::testing::TestProcess console({QEV_CONSOLE, patch, "--nowindow", "--num-repetitions", "1",
                                       "--max-execution-time", "3", "--console-log",
                                       "--kernel=" + ConsoleKernelLibrary()},
                                      folder / "run.out", folder / "run.err");
    ASSERT_TRUE(console.Started());
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return console.HasEnded(); }));
    EXPECT_EQ(console.Wait(), 0) << console.Err();
    EXPECT_EQ(console.Out().find("Error"), std::string::npos) << console.Out();

    SF_INFO format{};
    SNDFILE* file = sf_open((folder / "vst_demo.wav").c_str(), SFM_READ, &format);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr) << console.Out();
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.samplerate, kRate);
    ASSERT_GE(format.frames, kRate / 10) << console.Out();
    std::vector<short> samples(static_cast<std::size_t>(format.frames));
    ASSERT_EQ(sf_readf_short(file, samples.data(), format.frames), format.frames);
    sf_close(file);
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const double tone = kHalfAmplitude * std::sin(2.0 * std::numbers::pi * kTone * static_cast<double>(n) / kRate);
        ASSERT_NEAR(samples[n], tone * 32767.0, 1.5) << n;
    }
}

}  // namespace vst_example_test
