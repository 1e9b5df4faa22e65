// The AIFF chunk reader on files built byte by byte: where the index finds
// the chunks (pad bytes, a size-0 chunk, duplicates, negative sizes), the
// chunk readers' padding rules, the end of the file inside a chunk, and the
// sample-rate conversion.
#include "catalogs/base_audio/aiff/iff.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogs/base_audio/testing/aiff_bytes.h"

namespace iff_test {

using namespace Qev::testing::aiff;

std::istringstream Stream(const std::string& bytes)
{
    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    in.unsetf(std::ios::skipws);
    return in;
}

struct IndexCase {
    const char* name;
    std::string bytes;
    std::string form;
    iff::chunk_index index;
};

void PrintTo(const IndexCase& c, std::ostream* out) { *out << c.name; }

class ChunkIndex : public ::testing::TestWithParam<IndexCase> {};

TEST_P(ChunkIndex, FindsTheDataOfEachChunk)
{
    const IndexCase& c = GetParam();
    std::istringstream in = Stream(c.bytes);
    const auto [form, index] = iff::build_chunk_index(in);
    EXPECT_EQ(form, c.form);
    EXPECT_EQ(index, c.index);
}

const std::string kComm = Common(2, 4, 16, 44100);
const std::string kSound = Sound(std::string(16, '\x01'));

INSTANTIATE_TEST_SUITE_P(
    Layouts, ChunkIndex,
    ::testing::Values(
        IndexCase{"CommonThenSound", Form(kComm + kSound), "AIFF", {{"COMM", 20}, {"SSND", 46}}},
        // A 5-byte NAME: the next chunk after its pad byte (8 + 5 + 1).
        IndexCase{"OddSizeIsPadded", Form(Chunk("NAME", "abcde") + kComm), "AIFF", {{"NAME", 20}, {"COMM", 34}}},
        // Everything from a chunk of size 0 on is left out.
        IndexCase{"SizeZeroEndsTheIndex", Form(kComm + Chunk("ANNO", "") + kSound), "AIFF", {{"COMM", 20}}},
        // The later of two chunks of one id.
        IndexCase{"LastDuplicateKept", Form(Markers({{1, 10, "a"}}) + Markers({{2, 20, "bb"}}) + kComm), "AIFF",
                  {{"MARK", 38}, {"COMM", 58}}},
        IndexCase{"CompressedForm", Form(kComm, "AIFC"), "AIFC", {{"COMM", 20}}},
        // Neither the form's id nor its length is tested.
        IndexCase{"FormLengthIgnored", "RIFF" + U32(2) + "AIFF" + kComm + kSound, "AIFF", {{"COMM", 20}, {"SSND", 46}}},
        // 0x20 and 0x0A are data: a size of 0x0A and of 0x20 bytes.
        IndexCase{"WhiteSpaceBytesAreData",
                  Form(Chunk("NAME", std::string(0x0A, ' ')) + Chunk("AUTH", std::string(0x20, '\n')) + kComm),
                  "AIFF", {{"NAME", 20}, {"AUTH", 38}, {"COMM", 78}}},
        // A chunk whose size runs past the end: indexed, and the scan ends.
        IndexCase{"SizePastTheEnd", Form(kComm + ChunkWithSize("SSND", 1000, "12345678")), "AIFF",
                  {{"COMM", 20}, {"SSND", 46}}},
        IndexCase{"Empty", "", std::string(4, '\0'), {}},
        IndexCase{"FormOnly", "FORM" + U32(4) + "AIFF", "AIFF", {}},
        IndexCase{"TruncatedHeader", Form("") + "COMM" + std::string(2, '\0'), "AIFF", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChunkIndex, ASizeWithTheTopBitSetIsRefused)
{
    for (const std::uint32_t size : {0x80000000u, 0xFFFFFFFFu}) {
        std::istringstream in = Stream(Form(kComm + ChunkWithSize("SSND", size, "")));
        try {
            iff::build_chunk_index(in);
            ADD_FAILURE() << "no error for size " << size;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "chunk size should be at least 0");
        }
    }
}

TEST(ChunkReaders, TheCommonChunkReadsEveryByteAsData)
{
    // Channels 0x0A20, frames 0x200A0A20, bits 0x0A20 (white-space bytes).
    std::istringstream in = Stream("\x0A\x20\x20\x0A\x0A\x20\x0A\x20" + Extended(44100));
    const iff::common_chunk_type common = iff::read_common_chunk(in);
    EXPECT_EQ(common.id, "COMM");
    EXPECT_EQ(common.num_channels, 0x0A20);
    EXPECT_EQ(common.num_sample_frames, 0x200A0A20u);
    EXPECT_EQ(common.sample_size, 0x0A20);
    EXPECT_EQ(iff::extended_to_uint(common.sample_rate), 44100u);
}

TEST(ChunkReaders, MarkerNamesTakeAnEvenNumberOfBytes)
{
    // An empty name (count and pad), an odd name "abc" (no pad), an even one.
    const std::string data =
        U16(3) + U16(7) + U32(100) + PString("") + U16(8) + U32(0xFFFFFFFF) + PString("abc") + U16(9) + U32(5) +
        PString("ab");
    std::istringstream in = Stream(data);
    const iff::marker_chunk_type chunk = iff::read_marker_chunk(in);
    ASSERT_EQ(chunk.markers.size(), 3u);
    EXPECT_EQ(chunk.markers[0].id, 7);
    EXPECT_EQ(chunk.markers[0].name, "");
    EXPECT_EQ(chunk.markers[1].id, 8);
    EXPECT_EQ(chunk.markers[1].position, 0xFFFFFFFFu);
    EXPECT_EQ(chunk.markers[1].name, "abc");
    EXPECT_EQ(chunk.markers[2].id, 9);
    EXPECT_EQ(chunk.markers[2].position, 5u);
    EXPECT_EQ(chunk.markers[2].name, "ab");
    EXPECT_FALSE(in.eof());
}

TEST(ChunkReaders, CommentsArePaddedAfterAnOddLength)
{
    const std::string longText(300, 'x');
    std::istringstream in =
        Stream(Comments({{1, 0, "abc"}, {2, 1, "defg"}, {3, 2, longText}, {4, 3, "h"}}).substr(8));
    const iff::comment_chunk_type chunk = iff::read_comment_chunk(in);
    ASSERT_EQ(chunk.comments.size(), 4u);
    EXPECT_EQ(chunk.comments[0].text, "abc");
    EXPECT_EQ(chunk.comments[1].time_stamp, 2u);
    EXPECT_EQ(chunk.comments[1].text, "defg");
    EXPECT_EQ(chunk.comments[2].text, longText);
    EXPECT_EQ(chunk.comments[3].marker_id, 3);
    EXPECT_EQ(chunk.comments[3].text, "h");
}

TEST(ChunkReaders, TextChunksAreReadWholeOrAsFarAsTheFileGoes)
{
    const std::string text(600, 'n');
    std::istringstream in = Stream(text);
    iff::info_chunk_type chunk("NAME");
    chunk.size = 600;
    iff::read_info_text(in, chunk);
    EXPECT_EQ(chunk.text, text);
    std::istringstream shorter = Stream("abc");
    chunk.size = 0x7FFFFFFF;
    iff::read_info_text(shorter, chunk);
    EXPECT_EQ(chunk.text, "abc");
}

TEST(ChunkReaders, NumbersPastTheEndReadAsZero)
{
    std::istringstream in = Stream(std::string("\x00\x02\x00", 3));
    const iff::common_chunk_type common = iff::read_common_chunk(in);
    EXPECT_EQ(common.num_channels, 2);
    EXPECT_EQ(common.num_sample_frames, 0u);
    EXPECT_TRUE(in.eof());
    std::istringstream sound = Stream(U32(12));
    const iff::sound_data_header_chunk_type header = iff::read_sound_data_header(sound);
    EXPECT_EQ(header.offset, 12u);
    EXPECT_EQ(header.block_size, 0u);
    std::istringstream marks = Stream(U16(65535));
    EXPECT_EQ(iff::read_marker_chunk(marks).markers.size(), 65535u);
}

struct RateCase {
    std::string bytes;
    std::uint32_t rate;
};

void PrintTo(const RateCase& c, std::ostream* out) { *out << c.rate; }

class SampleRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(SampleRate, ConvertsTheExtendedNumber)
{
    std::array<std::uint8_t, 10> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(GetParam().bytes[i]);
    EXPECT_EQ(iff::extended_to_uint(bytes), GetParam().rate);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, SampleRate,
    ::testing::Values(RateCase{std::string("\x40\x0E\xAC\x44\0\0\0\0\0\0", 10), 44100},
                      RateCase{std::string("\x40\x0E\xBB\x80\0\0\0\0\0\0", 10), 48000},
                      RateCase{Extended(44100.5), 44101}, RateCase{Extended(0.5), 1}, RateCase{Extended(1), 1},
                      RateCase{Extended(8000), 8000}, RateCase{Extended(96000), 96000},
                      RateCase{Extended(4294967295.0), 4294967295u}, RateCase{std::string(10, '\0'), 0},
                      // The sign is ignored.
                      RateCase{std::string("\xC0\x0E\xAC\x44\0\0\0\0\0\0", 10), 44100}));

}  // namespace iff_test
