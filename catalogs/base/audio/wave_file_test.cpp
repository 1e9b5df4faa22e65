// The wave file layer alone: the size bound of the format (a small bound
// stands for the 4 GiB one), and failures that must be reported, not counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "catalogs/base/audio/wave_file.h"
#include "common/files/test_folder.h"

namespace wave_file_test {

using Qev::base::WaveFile;

std::vector<std::uint8_t> Bytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(WaveFile, TheSizeBoundKeepsWholeFramesAndStopsTheWriting)
{
    EXPECT_EQ(WaveFile::kMaxDataBytes + 36, 0xFFFFFFFFULL);
    const tqc::testing::TestFolder folder;
    const std::string path = folder / "bound.wav";
    WaveFile file(10);  // two and a half stereo 16-bit frames
    ASSERT_TRUE(file.Open(path, 2, 8000, 16));
    const std::vector<std::uint8_t> frames(12, 0x11);
    EXPECT_TRUE(file.Append(frames.data(), 4));
    EXPECT_FALSE(file.Append(frames.data(), 12));
    EXPECT_TRUE(file.Failed());
    EXPECT_EQ(file.Error(), "the file reached the 4 GiB size limit of the wave format");
    EXPECT_EQ(file.DataBytes(), 8u);
    EXPECT_FALSE(file.Append(frames.data(), 4));
    EXPECT_EQ(file.DataBytes(), 8u);
    EXPECT_FALSE(file.Close());  // the header is patched all the same
    const auto bytes = Bytes(path);
    ASSERT_EQ(bytes.size(), 52u);
    EXPECT_EQ(U32(bytes, 4), 44u);
    EXPECT_EQ(U32(bytes, 40), 8u);
}

TEST(WaveFile, AFullDeviceFailsTheHeaderWithTheReason)
{
    WaveFile file;
    ASSERT_TRUE(file.Open("/dev/full", 1, 44100, 16));
    EXPECT_TRUE(file.Failed());
    EXPECT_EQ(file.Error(), "No space left on device");
    const std::int16_t sample = 0;
    EXPECT_FALSE(file.Append(&sample, 2));
    EXPECT_FALSE(file.Close());
    EXPECT_FALSE(file.IsOpen());
}

TEST(WaveFile, AFileThatCannotBeCreatedSaysWhy)
{
    const tqc::testing::TestFolder folder;
    WaveFile file;
    EXPECT_FALSE(file.Open(folder / "no/such.wav", 1, 44100, 16));
    EXPECT_EQ(file.Error(), "No such file or directory");
    EXPECT_FALSE(file.Open(folder.Path(), 1, 44100, 16));
    EXPECT_EQ(file.Error(), "Is a directory");
    EXPECT_FALSE(file.IsOpen());
}

}  // namespace wave_file_test
