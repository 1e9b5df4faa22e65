// The wave file writer's file layout: files put together from its pieces,
// read back byte by byte, by libsndfile (as 32-bit floats) and, for the iXML
// chunk, by the XML parser.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogs/varlo/wave/wave_format.h"
#include "common/files/test_folder.h"
#include "common/files/xml_document.h"

namespace wave_format_test {

using namespace Qev::varlo::wave;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;

std::uint32_t U32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int k = 3; k >= 0; --k)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(k)]);
    return value;
}
std::uint16_t U16(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

// A file of `buffers` buffers of 441 frames of a ramp on each channel (the
// channel's index + sample / 1000), with the metadata of the mode (0 none, 1
// LIST, 2 iXML), its sizes put in.
std::string FileOf(std::uint16_t channels, int buffers, int mode, const Tags& tags)
{
    std::string bytes = Header(channels, 44100.0);
    const std::string list = mode == 1 ? InfoList(tags) : std::string();
    bytes += list + DataChunkHeader();
    std::vector<std::vector<double>> samples(channels, std::vector<double>(441));
    std::vector<const double*> pointers;
    for (std::uint16_t c = 0; c < channels; ++c)
        pointers.push_back(samples[c].data());
    for (int b = 0; b < buffers; ++b) {
        for (std::uint16_t c = 0; c < channels; ++c)
            for (int j = 0; j < 441; ++j)
                samples[c][static_cast<std::size_t>(j)] = c + (b * 441 + j) / 1000.0 - 0.5;
        AppendFrames(bytes, pointers.data(), channels, 441);
    }
    const std::string ixml = mode == 2 ? Ixml(tags) : std::string();
    bytes += ixml;
    const Sizes sizes = SizesOf(channels, std::uint64_t{441} * static_cast<std::uint64_t>(buffers), list.size(),
                                ixml.size());
    bytes.replace(4, 4, LittleEndian32(sizes.riff));
    bytes.replace(sizes.dataSizeOffset, 4, LittleEndian32(sizes.data));
    return bytes;
}

TEST(WaveFormat, TheHeaderAndSizesOfTwoChannelsAt44100)
{
    const std::string bytes = FileOf(2, 10, 0, {});
    ASSERT_EQ(bytes.size(), 44u + 35280u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(U32(bytes, 4), 35316u);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(U32(bytes, 16), 16u);
    EXPECT_EQ(U16(bytes, 20), 3u);
    EXPECT_EQ(U16(bytes, 22), 2u);
    EXPECT_EQ(U32(bytes, 24), 44100u);
    EXPECT_EQ(U32(bytes, 28), 352800u);
    EXPECT_EQ(U16(bytes, 32), 8u);
    EXPECT_EQ(U16(bytes, 34), 32u);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(U32(bytes, 40), 35280u);
    EXPECT_EQ(U32(bytes, 4), bytes.size() - 8);
}

TEST(WaveFormat, TheInfoListHoldsTheTagsInTheOrderOfTheirIds)
{
    Tags title;
    title.title = "Title";
    const std::string one = InfoList(title);
    EXPECT_EQ(one, std::string("LIST\x12\0\0\0INFOINAM\x06\0\0\0Title\0", 26));
    const std::string bytes = FileOf(1, 1, 1, title);
    EXPECT_EQ(bytes.substr(62, 4), "data");
    EXPECT_EQ(U32(bytes, 66), 441u * 4u);
    EXPECT_EQ(U32(bytes, 4), bytes.size() - 8);

    const Tags all{"ab", "2024-01-02", "c", "01:02:03:04"};
    const std::string list = InfoList(all);
    EXPECT_EQ(list.substr(8, 4), "INFO");
    std::vector<std::string> ids;
    for (std::size_t at = 12; at < list.size();) {
        ids.push_back(list.substr(at, 4));
        const std::uint32_t size = U32(list, at + 4);
        EXPECT_EQ(list[at + 8 + size - 1], '\0');
        at += 8 + size + size % 2;
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"ICMT", "ICRD", "INAM", "ISMP"}));
    EXPECT_EQ(U32(list, 4), list.size() - 8);
    EXPECT_EQ(InfoList({}), "");
}

TEST(WaveFormat, TheIxmlChunkHoldsEveryTextEscapedAndWhole)
{
    const std::string empty = Ixml({});
    EXPECT_EQ(empty.substr(8, U32(empty, 4)),
              "<BWFXML>\n<PROJECT></PROJECT>\n<SPEED>\n<NOTE></NOTE>\n</SPEED>\n<NOTE></NOTE>\n<BEXT>\n"
              "<BWF_ORIGINATION_DATE></BWF_ORIGINATION_DATE>\n</BEXT>\n</BWFXML> ");
    EXPECT_EQ(empty.size() % 2, 0u);

    const Tags tags{"a<b & c", "\"now\" 'then'", std::string(400, 'x') + ">", "01:00:00:00"};
    const std::string chunk = Ixml(tags);
    EXPECT_EQ(chunk.size() % 2, 0u);
    const TestFolder folder;
    const std::string path = folder.Write("ixml.xml", chunk.substr(8, U32(chunk, 4)));
    const tqc::xml::Document document = tqc::xml::Document::Parse(path);
    EXPECT_EQ(tqc::xml::GetText(tqc::xml::FindElement(document.get(), "PROJECT")), tags.title);
    const std::vector<tqc::xml::Element*> notes = tqc::xml::FindElements(document.get(), "NOTE");
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(tqc::xml::GetText(notes[0]), tags.datetime);
    EXPECT_EQ(tqc::xml::GetText(notes[1]), tags.comment);
    EXPECT_EQ(tqc::xml::GetText(tqc::xml::FindElement(document.get(), "BWF_ORIGINATION_DATE")), tags.timecode);
}

// Each metadata mode read back by libsndfile as 32-bit floats, the samples
// as sent.
TEST(WaveFormat, LibsndfileReadsTheSamplesBack)
{
    const TestFolder folder;
    const Tags tags{"Title", "2024", "odd", "01:02:03:04"};
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        const std::string path = folder.Write("mode" + std::to_string(mode) + ".wav", FileOf(2, 3, mode, tags));
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.samplerate, 44100);
        EXPECT_EQ(info.frames, 3 * 441);
        EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
        std::vector<float> read(static_cast<std::size_t>(info.frames) * 2);
        EXPECT_EQ(sf_readf_float(file, read.data(), info.frames), info.frames);
        for (std::size_t j = 0; j < 3 * 441; ++j)
            for (std::size_t c = 0; c < 2; ++c)
                ASSERT_EQ(read[2 * j + c], static_cast<float>(static_cast<double>(c) + j / 1000.0 - 0.5))
                    << j << " " << c;
        if (mode == 1) {
            const char* title = sf_get_string(file, SF_STR_TITLE);
            EXPECT_STREQ(title ? title : "", "Title");
        }
        sf_close(file);
    }
}

// A take of 4.5 GiB (a size made up: the frames counted, not written): the
// frames that fit end the file whole within its 32-bit sizes, which say
// exactly what it holds; the file made of that header and its frames (a
// sparse file of that length) reads, by libsndfile, its whole length.
TEST(WaveFormat, ATakePastFourGibEndsWholeWithinItsSizes)
{
    constexpr std::uint16_t kChannels = 30;  // ten markers of three coordinates
    constexpr std::uint64_t kFrameBytes = kChannels * kBytesPerSample;
    const std::uint64_t wanted = (std::uint64_t{9} << 29) / kFrameBytes;  // 4.5 GiB of frames
    struct Case {
        const char* name;
        std::size_t listSize;
    };
    const TestFolder folder;
    const Tags tags{"Title", "", "", ""};
    for (const Case& c : {Case{"no LIST chunk", 0}, Case{"a LIST chunk", InfoList(tags).size()}}) {
        SCOPED_TRACE(c.name);
        // Written a buffer at a time: 4410 frames each.
        std::uint64_t frames = 0;
        std::uint64_t fit = 0;
        do {
            fit = FramesThatFit(kChannels, frames, c.listSize, std::min<std::uint64_t>(4410, wanted - frames));
            frames += fit;
        } while (fit == 4410 && frames < wanted);
        EXPECT_LT(frames, wanted);
        const Sizes sizes = SizesOf(kChannels, frames, c.listSize, kIxmlRoom);
        EXPECT_EQ(sizes.data, frames * kFrameBytes) << "the data size wrapped";
        EXPECT_EQ(sizes.riff, 36 + c.listSize + frames * kFrameBytes + kIxmlRoom);
        EXPECT_LE(std::uint64_t{sizes.riff}, kMostRiffBytes);
        // Not one frame more fits.
        EXPECT_EQ(FramesThatFit(kChannels, frames, c.listSize, 1), 0u);
        EXPECT_GT(std::uint64_t{sizes.riff} + kFrameBytes, kMostRiffBytes - 8);
        // The file: its header, its frames (a hole), no iXML chunk.
        const Sizes header = SizesOf(kChannels, frames, c.listSize, 0);
        std::string bytes = Header(kChannels, 100.0) + (c.listSize ? InfoList(tags) : std::string()) + DataChunkHeader();
        const std::string riff = LittleEndian32(header.riff);
        const std::string data = LittleEndian32(header.data);
        bytes.replace(4, 4, riff);
        bytes.replace(header.dataSizeOffset, 4, data);
        const std::string path = folder.Write("long.wav", bytes);
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(bytes.size() + frames * kFrameBytes)), 0);
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(static_cast<std::uint64_t>(info.frames), frames);
        EXPECT_EQ(info.channels, kChannels);
        // Its last frame is there.
        ASSERT_EQ(sf_seek(file, info.frames - 1, SEEK_SET), info.frames - 1);
        std::vector<float> last(kChannels, 1.0f);
        EXPECT_EQ(sf_readf_float(file, last.data(), 1), 1);
        EXPECT_EQ(last[0], 0.0f);
        sf_close(file);
        std::filesystem::remove(path);
    }
}

}  // namespace wave_format_test
