// The RIFF/WAVE chunks: the header of a PCM and of a float file byte for
// byte, and the chunk walk past odd chunks to the data.
#include "common/media/riff_wave.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/files/test_folder.h"

namespace riff_wave_test {

using namespace qev::wave;

TEST(RiffWave, ThePcmHeaderOfSixteenBitMonoAt44100)
{
    const std::string header = Preamble(36) + FormatChunk(MakeFormat(kPcm, 1, 44100, 16)) + ChunkHeader("data", 0);
    const std::string expected("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0data\0\0\0\0",
                               44);
    EXPECT_EQ(header, expected);
}

TEST(RiffWave, TheFloatFormatOfTwoChannelsAt48000)
{
    const Format format = MakeFormat(kFloat, 2, 48000, 32);
    EXPECT_EQ(format.blockAlign, 8);
    EXPECT_EQ(format.byteRate, 384000u);
    EXPECT_EQ(FormatChunk(format).size(), 8 + kFormatFieldBytes);
    EXPECT_EQ(LittleEndian32(0x01020304), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(LittleEndian16(0xA1B2), std::string("\xB2\xA1", 2));
}

// Chunks before "fmt " and between it and "data" are skipped, an odd one
// with its pad byte.
TEST(RiffWave, TheChunkWalkSkipsOddChunksToTheData)
{
    const tqc::testing::TestFolder folder;
    const std::string body = FormatChunk(MakeFormat(kPcm, 2, 8000, 8)) + ChunkHeader("odd ", 3) + std::string("abc\0", 4) +
                             ChunkHeader("data", 2) + "xy";
    const std::string path = folder.Write("a.wav", Preamble(static_cast<std::uint32_t>(4 + body.size())) + body);
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(std::fseek(stream, kPreambleBytes, SEEK_SET), 0);
    std::uint32_t size = 0;
    ASSERT_TRUE(FindChunk(stream, "fmt "));
    ASSERT_TRUE(ReadU32(stream, &size));
    EXPECT_EQ(size, kFormatFieldBytes);
    std::uint16_t tag = 0;
    ASSERT_TRUE(ReadU16(stream, &tag));
    EXPECT_EQ(tag, kPcm);
    ASSERT_TRUE(SkipChunk(stream, size - 2));
    ASSERT_TRUE(FindChunk(stream, "data"));
    ASSERT_TRUE(ReadU32(stream, &size));
    EXPECT_EQ(size, 2u);
    char data[2];
    ASSERT_EQ(std::fread(data, 1, 2, stream), 2u);
    EXPECT_EQ(std::string(data, 2), "xy");
    EXPECT_FALSE(FindChunk(stream, "LIST"));
    std::fclose(stream);
}

}  // namespace riff_wave_test
