// The response file reader on files the test writes byte by byte: the
// chunks it skips (with the pad byte of an odd size), the fmt chunks it takes
// and the ones it refuses with their messages, the blocks of samples (8 and
// 16 bits, mono and stereo, short, stopped at the data chunk's end); and on
// files sox writes, read back equal to sox's own samples.
#include "catalogs/convolution/wave_ir_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/convolution/testing/wave_bytes.h"
#include "common/files/test_folder.h"
#include "sdk/testing/sox.h"

namespace wave_ir_reader_test {

using namespace Qev::convolution;
using namespace Qev::testing;
using tqc::testing::TestFolder;

struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

// The file opened past its 12-byte preamble.
File Opened(const TestFolder& folder, const std::string& bytes)
{
    const std::string path = folder.Write("ir.wav", bytes);
    File file(std::fopen(path.c_str(), "rb"));
    EXPECT_TRUE(file);
    if (file)
        std::fseek(file.get(), 12, SEEK_SET);
    return file;
}

struct Header {
    int result = 0;
    int rate = 0, channels = 0, bits = 0;
    std::uint32_t dataSize = 0;
    std::string error;  // what it wrote on the standard error stream
};

Header ReadHeader(std::FILE* file)
{
    Header h;
    ::testing::internal::CaptureStderr();
    h.result = ReadWaveHeader(file, &h.rate, &h.channels, &h.bits, &h.dataSize);
    h.error = ::testing::internal::GetCapturedStderr();
    return h;
}

// Every block of frames until the reader says 0, appended.
std::vector<std::int16_t> AllBlocks(std::FILE* file, int frames, const Header& h, std::vector<int>* counts = nullptr)
{
    std::vector<std::int16_t> all, block(static_cast<std::size_t>(frames * h.channels), 12345);
    std::int64_t remaining = h.dataSize;
    for (int read; (read = ReadSampleBlock(file, frames, h.bits, h.channels, true, block.data(), nullptr,
                                           &remaining)) > 0;) {
        if (counts)
            counts->push_back(read);
        all.insert(all.end(), block.begin(), block.end());
    }
    return all;
}

struct HeaderCase {
    const char* name;
    std::string bytes;
    int result;
    std::string error;
};
void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

class WaveHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WaveHeaders, TakenOrRefusedWithTheirMessage)
{
    const HeaderCase& c = GetParam();
    const TestFolder folder;
    File file = Opened(folder, c.bytes);
    const Header h = ReadHeader(file.get());
    EXPECT_EQ(h.result, c.result);
    EXPECT_EQ(h.error, c.error);
}

Format Changed(void (*change)(Format&))
{
    Format f;
    change(f);
    return f;
}

const std::string kData = Chunk("data", Samples16({1, 2, 3, 4}));

INSTANTIATE_TEST_SUITE_P(
    Files, WaveHeaders,
    ::testing::Values(
        HeaderCase{"plain", Riff(FmtChunk({}) + kData), 1, ""},
        // A LIST chunk before "fmt ", another between it and "data".
        HeaderCase{"chunksSkipped", Riff(Chunk("LIST", "INFOabcd") + FmtChunk({}) + Chunk("fact", "wxyz") + kData), 1,
                   ""},
        // An odd-sized chunk and its pad byte, before and after "fmt ".
        HeaderCase{"oddChunksPadded", Riff(Chunk("LIST", "abc") + FmtChunk({}) + Chunk("note", "12345") + kData), 1,
                   ""},
        // An 18-byte fmt with its cbSize.
        HeaderCase{"fmtOf18Bytes", Riff(FmtChunk(Changed([](Format& f) { f.extra = Le16(0); })) + kData), 1, ""},
        HeaderCase{"anotherForm", Riff(FmtChunk({}) + kData, "AVI "), 1, ""},
        HeaderCase{"rate44100", Riff(FmtChunk(Changed([](Format& f) { f.rate = 44100; })) + kData), 1, ""},
        HeaderCase{"noFmt", Riff(Chunk("LIST", "INFO") + kData), -1, "Corrupted WAVE file: no \"fmt \"\n"},
        HeaderCase{"noData", Riff(FmtChunk({}) + Chunk("LIST", "INFO")), -1, "Corrupted WAVE file: no \"data\"\n"},
        HeaderCase{"float", Riff(FmtChunk(Changed([](Format& f) { f.tag = 3; f.bits = 32; })) + kData), -1,
                   "Only PCM encoding is supported\n"},
        HeaderCase{"bits24", Riff(FmtChunk(Changed([](Format& f) { f.bits = 24; })) + kData), -1,
                   "Only 8/16-bit linear supported\n"},
        HeaderCase{"threeChannels", Riff(FmtChunk(Changed([](Format& f) { f.channels = 3; })) + kData), -1,
                   "Only mono and (intensity) stereo supported\n"},
        // No channel at all would leave no frame to read.
        HeaderCase{"noChannel", Riff(FmtChunk(Changed([](Format& f) { f.channels = 0; f.align = 1; f.byteRate = 1; })) +
                                     kData),
                   -1, "Only mono and (intensity) stereo supported\n"},
        HeaderCase{"negativeChannels", Riff(FmtChunk(Changed([](Format& f) { f.channels = 0xFFFF; })) + kData), -1,
                   "Only mono and (intensity) stereo supported\n"},
        HeaderCase{"rate12000", Riff(FmtChunk(Changed([](Format& f) { f.rate = 12000; })) + kData), -1,
                   "Only 8 kHz (narrowband) and 16 kHz (wideband) supported (plus 11.025 kHz and 22.05 kHz, but your "
                   "mileage may vary)\n"},
        HeaderCase{"byteRate", Riff(FmtChunk(Changed([](Format& f) { f.byteRate = 1234; })) + kData), -1,
                   "Corrupted header: ByteRate mismatch\n"},
        HeaderCase{"blockAlign", Riff(FmtChunk(Changed([](Format& f) { f.align = 4; })) + kData), -1,
                   "Corrupted header: BlockAlign mismatch\n"},
        HeaderCase{"fmtCutShort", Riff(Chunk("fmt ", Le16(1) + Le16(1))), -1, "Corrupted WAVE file: no \"fmt \"\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveHeader, GivesTheFormatAndLeavesTheStreamAtTheFirstSample)
{
    const TestFolder folder;
    Format stereo;
    stereo.channels = 2;
    stereo.bits = 8;
    stereo.rate = 22050;
    const std::string data = Chunk("data", std::string("\x80\x81\x7F\x00", 4));
    File file = Opened(folder, Riff(Chunk("LIST", "abc") + FmtChunk(stereo) + data));
    const Header h = ReadHeader(file.get());
    ASSERT_EQ(h.result, 1);
    EXPECT_EQ(h.rate, 22050);
    EXPECT_EQ(h.channels, 2);
    EXPECT_EQ(h.bits, 8);
    EXPECT_EQ(h.dataSize, 4u);
    EXPECT_EQ(std::fgetc(file.get()), 0x80);
}

// 8-bit samples b as (b - 128) x 256, interleaved; blocks of three frames.
TEST(WaveSamples, EightBitsBecomeSixteen)
{
    const TestFolder folder;
    Format f;
    f.bits = 8;
    f.channels = 2;
    File file = Opened(folder, Riff(FmtChunk(f) + Chunk("data", std::string("\x80\x00\xFF\x01\x7F\x81", 6))));
    const Header h = ReadHeader(file.get());
    ASSERT_EQ(h.result, 1);
    EXPECT_EQ(AllBlocks(file.get(), 3, h), (std::vector<std::int16_t>{0, -32768, 32512, -32512, -256, 256}));
}

// The last block: the bytes the data chunk has, the rest of the block zeros,
// and nothing of the chunk after "data" (where the block would have read it).
TEST(WaveSamples, TheLastBlockStopsAtTheDataChunksEnd)
{
    const TestFolder folder;
    File file = Opened(folder, Riff(FmtChunk({}) + Chunk("data", Samples16({1, 2, 3, 4, 5})) +
                                    Chunk("LIST", Samples16({7777, 8888, 9999}))));
    const Header h = ReadHeader(file.get());
    ASSERT_EQ(h.result, 1);
    std::vector<int> counts;
    EXPECT_EQ(AllBlocks(file.get(), 4, h, &counts), (std::vector<std::int16_t>{1, 2, 3, 4, 5, 0, 0, 0}));
    EXPECT_EQ(counts, (std::vector<int>{4, 1}));
}

// A data size not a multiple of the block (an odd byte count): the last
// block's frames are those read whole, zeros after.
TEST(WaveSamples, ADataSizeOfNoWholeBlock)
{
    const TestFolder folder;
    File file = Opened(folder, Riff(FmtChunk({}) + Chunk("data", Samples16({10, 20, 30}) + "\x01")));
    const Header h = ReadHeader(file.get());
    ASSERT_EQ(h.result, 1);
    EXPECT_EQ(h.dataSize, 7u);
    EXPECT_EQ(AllBlocks(file.get(), 2, h), (std::vector<std::int16_t>{10, 20, 30, 0}));
}

// Sixteen bits without the lsb flag: every sample's bytes swapped.
TEST(WaveSamples, BigEndianWithoutTheLsbFlag)
{
    const TestFolder folder;
    File file = Opened(folder, Riff(FmtChunk({}) + Chunk("data", Samples16({0x0102, -2}))));
    const Header h = ReadHeader(file.get());
    ASSERT_EQ(h.result, 1);
    std::vector<std::int16_t> block(2);
    EXPECT_EQ(ReadSampleBlock(file.get(), 2, 16, 1, false, block.data(), nullptr, nullptr), 2);
    EXPECT_EQ(block, (std::vector<std::int16_t>{0x0201, static_cast<std::int16_t>(0xFEFF)}));
}

struct SoxCase {
    int bits;
    int channels;
};

class SoxFiles : public ::testing::TestWithParam<SoxCase> {};

// sox writes a chirp-like sound of 8 or 16 bits, mono or stereo; the reader's
// samples are the ones sox reads from it as 16-bit signed integers.
TEST_P(SoxFiles, ReadBackAsSoxReadsThem)
{
    const SoxCase& c = GetParam();
    const TestFolder folder;
    const std::string wave = folder / "sox.wav";
    std::vector<std::string> make = {"-n", "-r", "16000", "-b", std::to_string(c.bits), "-c",
                                     std::to_string(c.channels), wave, "synth", "0.05", "sine", "300-3000"};
    if (c.channels == 2)
        make.insert(make.end(), {"sine", "500"});
    make.insert(make.end(), {"gain", "-3"});
    SoxSays(QEV_SOX, make, folder);
    const std::string raw = folder / "sox.raw";
    SoxSays(QEV_SOX, {wave, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", raw}, folder);
    const std::string bytes = tqc::testing::ReadAll(raw);
    std::vector<std::int16_t> expected(bytes.size() / 2);
    for (std::size_t i = 0; i < expected.size(); ++i)
        expected[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                                (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    File file(std::fopen(wave.c_str(), "rb"));
    ASSERT_TRUE(file);
    std::fseek(file.get(), 12, SEEK_SET);
    const Header h = ReadHeader(file.get());
    ASSERT_EQ(h.result, 1) << h.error;
    EXPECT_EQ(h.bits, c.bits);
    EXPECT_EQ(h.channels, c.channels);
    EXPECT_EQ(h.rate, 16000);
    std::vector<std::int16_t> got = AllBlocks(file.get(), 128, h);
    ASSERT_GE(got.size(), expected.size());
    got.resize(expected.size());
    EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, SoxFiles,
                         ::testing::Values(SoxCase{8, 1}, SoxCase{8, 2}, SoxCase{16, 1}, SoxCase{16, 2}),
                         [](const auto& info) {
                             return "bits" + std::to_string(info.param.bits) + "channels" +
                                    std::to_string(info.param.channels);
                         });

}  // namespace wave_ir_reader_test
