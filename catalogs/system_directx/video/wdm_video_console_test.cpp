// A patch run by QevConsole on the simulated camera (QEV_V4L2_SIMULATED=1,
// which the test sets for the console with the frames of a file it writes):
// FrameGrabber into the base catalog's histogram, written to a text file
// beside the patch, gives the histogram of the test's frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/files/scoped_env.h"
#include "common/files/test_folder.h"
#include "qev/IPatch.h"
#include "qev/ISize2D.h"
#include "sdk/testing/catalog_kernel.h"

namespace wdm_video_console_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::ReadAll;

constexpr int kWidth = 32, kHeight = 16;

// A YUYV frame: luma (x + 3 y) mod 200 + 20, U 60 + x mod 4, V 180 - y.
std::vector<std::uint8_t> Frame(bool reversed)
{
    std::vector<std::uint8_t> frame(kWidth * kHeight * 2);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int column = reversed ? kWidth - 1 - x : x;  // the same values elsewhere
            const int at = (y * kWidth + column) * 2;
            frame[at] = static_cast<std::uint8_t>((x + 3 * y) % 200 + 20);
            frame[at + 1] = static_cast<std::uint8_t>(x % 2 == 0 ? 60 + x % 4 : 180 - y);
        }
    return frame;
}

TEST(FrameGrabberInConsole, TheHistogramOfTheSimulatedCamerasFramesIsWrittenBesideThePatch)
{
    const tqc::testing::TestFolder folder;
    const std::vector<std::uint8_t> first = Frame(false), second = Frame(true);
    {
        std::ofstream frames(folder / "frames.yuyv", std::ios::binary);
        frames.write(reinterpret_cast<const char*>(first.data()), static_cast<std::streamsize>(first.size()));
        frames.write(reinterpret_cast<const char*>(second.data()), static_cast<std::streamsize>(second.size()));
    }
    // The patch: grabber (YUYV at the frames' size) -> histogram -> matrix file.
    const std::string patchPath = folder / "camera_histogram.qevx";
    {
        RunningPatch patch;
        IBlock* grabber = patch.Add("system", "wdmvideo_input", "grabber");
        IBlock* histogram = patch.Add("base", "Histogram", "histogram");
        IBlock* file = patch.Add("base", "doublematrix_to_file", "file");
        ASSERT_TRUE(SetInt(grabber, "color_model", 4));
        ASSERT_TRUE(SetParameter(grabber, "size", "size2d_int", [](IDatatype* d) {
            dynamic_cast<ISize2DInt&>(*d).SetValue(kWidth, kHeight);
        }));
        ASSERT_TRUE(SetBool(histogram, "normalized", false));
        ASSERT_TRUE(SetString(file, "filename", "camera_histogram.txt"));
        patch.Link(grabber, "video_stream", histogram, "input_image");
        patch.Link(histogram, "output_matrix", file, "value");
        SavedAndLoaded(patch.Patch(), patchPath);
    }
    {
        const std::string frames = folder / "frames.yuyv";
        const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
        const tqc::testing::ScopedEnv simulated("QEV_V4L2_SIMULATED", "1");
        const tqc::testing::ScopedEnv file("QEV_V4L2_SIMULATED_FRAMES", frames.c_str());
        const tqc::testing::ScopedEnv at("QEV_V4L2_SIMULATED_SIZE", size.c_str());
        const tqc::testing::ScopedEnv format("QEV_V4L2_SIMULATED_FORMAT", "YUYV");
        ExpectRunsInConsole(QEV_CONSOLE, patchPath, folder, {}, 1.0);
    }

    // Two rows of 256 counts: the luma bytes and the chroma bytes, equal for both frames.
    std::vector<double> luma(256, 0), chroma(256, 0);
    for (std::size_t i = 0; i < first.size(); i += 2) {
        luma[first[i]] += 1;
        chroma[first[i + 1]] += 1;
    }
    const std::string text = ReadAll(folder / "camera_histogram.txt");
    std::istringstream in(text);
    std::string size;
    std::getline(in, size);
    ASSERT_EQ(size, "2x256\r") << ReadAll(folder / "run.out");
    for (const std::vector<double>* row : {&luma, &chroma}) {
        std::string line;
        ASSERT_TRUE(std::getline(in, line)) << text;
        std::istringstream values(line);
        std::vector<double> read;
        std::string value;
        while (std::getline(values, value, ' '))
            if (!value.empty() && value != "\r")
                read.push_back(std::stod(value));
        EXPECT_EQ(read, *row) << line;
    }
}

}  // namespace wdm_video_console_test
