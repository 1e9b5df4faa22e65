// The wave file writer made by the kernel by class id and driven through
// its hooks: the files it writes read back byte by byte and by libsndfile,
// its metadata, and the names given to it while it runs.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <thread>
#include <functional>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/testing/file_size_limit.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ITimeSeries.h"
#include "sdk/testing/catalog_kernel.h"

namespace wave_file_writer_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::ReadAll;
using tqc::testing::FileSizeLimit;
using tqc::testing::TestFolder;

std::uint32_t U32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int k = 3; k >= 0; --k)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(k)]);
    return value;
}

// Sample j of buffer b on channel c.
double Sample(int b, int j, int c) { return 0.25 * c + (b * 441 + j) / 10000.0 - 0.5; }

// The writer, its parameters set by `configure`, fed buffers of 441 frames
// at 44100 Hz.
class Writer {
public:
    Writer(const std::string& path, int channels, const std::function<void(DrivenBlock&)>& configure = nullptr)
        : block("wave_file_writer", "Varlo"), m_channels(channels)
    {
        EXPECT_TRUE(block.SetString("param_filename", path));
        if (configure)
            configure(block);
        m_input = block.FeedTemporalData("input", std::vector<double>(441 * static_cast<std::size_t>(channels)),
                                         channels, 44100.0);
        started = block.Start();
    }
    bool Write()
    {
        auto& series = dynamic_cast<IStaticTimeSeries&>(*m_input);
        for (int c = 0; c < m_channels; ++c)
            for (int j = 0; j < 441; ++j)
                series.GetChannelData(c)[j] = Sample(m_buffers, j, c);
        ++m_buffers;
        Renew(m_input);
        return block.Execute();
    }

    DrivenBlock block;
    bool started = false;

private:
    int m_channels;
    IDatatype* m_input = nullptr;
    int m_buffers = 0;
};

// The file read by libsndfile: its frames as 32-bit floats against the
// buffers sent, from `firstBuffer` on.
void ExpectSamples(const std::string& path, int channels, int buffers, int firstBuffer = 0)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.channels, channels);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
    ASSERT_EQ(info.frames, 441 * buffers);
    std::vector<float> read(static_cast<std::size_t>(info.frames * channels));
    EXPECT_EQ(sf_readf_float(file, read.data(), info.frames), info.frames);
    sf_close(file);
    for (int b = 0; b < buffers; ++b)
        for (int j = 0; j < 441; ++j)
            for (int c = 0; c < channels; ++c)
                ASSERT_EQ(read[static_cast<std::size_t>(((b * 441) + j) * channels + c)],
                          static_cast<float>(Sample(firstBuffer + b, j, c)))
                    << b << " " << j << " " << c;
}

TEST(WaveFileWriter, WritesTwoChannelsAsFloatsWithTheirSizes)
{
    for (const std::int32_t format : {1, 0}) {
        SCOPED_TRACE(format);
        TestFolder folder;
        const std::string path = folder / "two.wav";
        {
            Writer writer(path, 2, [format](DrivenBlock& block) {
                ASSERT_TRUE(block.SetInt("add_metadata_info", 0));
                ASSERT_TRUE(block.SetInt("param_format", format));
            });
            ASSERT_TRUE(writer.started);
            for (int b = 0; b < 10; ++b)
                ASSERT_TRUE(writer.Write());
            writer.block.Finish();
            EXPECT_TRUE(writer.block.messages.empty()) << ::testing::PrintToString(writer.block.messages);
        }
        const std::string bytes = ReadAll(path);
        ASSERT_EQ(bytes.size(), 44u + 35280u);
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(U32(bytes, 4), 35316u);
        EXPECT_EQ(U32(bytes, 24), 44100u);
        EXPECT_EQ(U32(bytes, 28), 352800u);
        EXPECT_EQ(bytes[32], 8);
        EXPECT_EQ(bytes.substr(36, 4), "data");
        EXPECT_EQ(U32(bytes, 40), 35280u);
        ExpectSamples(path, 2, 10);
    }
}

TEST(WaveFileWriter, PutsTheInfoListBeforeTheData)
{
    TestFolder folder;
    const std::string path = folder / "list.wav";
    {
        Writer writer(path, 1, [](DrivenBlock& block) {
            ASSERT_TRUE(block.SetInt("add_metadata_info", 1));
            ASSERT_TRUE(block.SetString("param_title", "Title"));
        });
        ASSERT_TRUE(writer.Write());
        writer.block.Finish();
    }
    const std::string bytes = ReadAll(path);
    EXPECT_EQ(bytes.substr(36, 26), std::string("LIST\x12\0\0\0INFOINAM\x06\0\0\0Title\0", 26));
    EXPECT_EQ(bytes.substr(62, 4), "data");
    EXPECT_EQ(U32(bytes, 66), 441u * 4u);
    EXPECT_EQ(U32(bytes, 4), bytes.size() - 8);
    ExpectSamples(path, 1, 1);
}

TEST(WaveFileWriter, AppendsTheIxmlChunkWithItsTextsEscaped)
{
    TestFolder folder;
    const std::string path = folder / "ixml.wav";
    const std::string comment(400, 'c');
    {
        Writer writer(path, 1, [&comment](DrivenBlock& block) {
            ASSERT_TRUE(block.SetString("param_title", "a<b & c"));
            ASSERT_TRUE(block.SetString("param_comment", comment));
        });
        ASSERT_TRUE(writer.Write());
        ASSERT_TRUE(writer.Write());
        writer.block.Finish();
    }
    const std::string bytes = ReadAll(path);
    const std::size_t at = 44 + 2 * 441 * 4;
    ASSERT_GT(bytes.size(), at + 8);
    EXPECT_EQ(bytes.substr(at, 4), "iXML");
    const std::string text = bytes.substr(at + 8, U32(bytes, at + 4));
    EXPECT_EQ(text, "<BWFXML>\n<PROJECT>a&lt;b &amp; c</PROJECT>\n<SPEED>\n<NOTE></NOTE>\n</SPEED>\n<NOTE>" + comment +
                        "</NOTE>\n<BEXT>\n<BWF_ORIGINATION_DATE></BWF_ORIGINATION_DATE>\n</BEXT>\n</BWFXML> ");
    EXPECT_EQ(U32(bytes, 4), bytes.size() - 8);
    ExpectSamples(path, 1, 2);
}

// Names given while running: each new one closes the file before; an empty
// one stops the recording; a name that got no buffer leaves its file as it
// was ("a" and "ab" typed on the way to "abc").
TEST(WaveFileWriter, NamesGivenWhileRunningLeaveTheFilesTheyDidNotRecord)
{
    TestFolder folder;
    const std::string a = folder.Write("a", "an earlier file");
    const std::string ab = folder.Write("ab", "another one");
    const std::string abc = folder / "abc";
    {
        Writer writer(folder / "first.wav", 1);
        ASSERT_TRUE(writer.Write());
        for (const std::string& name : {a, ab, abc})
            ASSERT_TRUE(writer.block.SetString("param_filename", name));
        ASSERT_TRUE(writer.Write());
        ASSERT_TRUE(writer.Write());
        ASSERT_TRUE(writer.block.SetString("param_filename", ""));
        ASSERT_TRUE(writer.Write());
        writer.block.Finish();
    }
    EXPECT_EQ(ReadAll(a), "an earlier file");
    EXPECT_EQ(ReadAll(ab), "another one");
    ExpectSamples(folder / "first.wav", 1, 1);
    ExpectSamples(abc, 1, 2, 1);
    // A recording that got no buffer makes no file.
    {
        Writer writer(folder / "never.wav", 1);
        writer.block.Finish();
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "never.wav"));
}

// A file that cannot be written (its folder missing, a FIFO, a folder) is
// told at the execution after its close, without waiting on the FIFO; the
// next file is written.
TEST(WaveFileWriter, AFileThatCannotBeWrittenIsToldAtTheNextExecution)
{
    TestFolder folder;
    const std::string fifo = folder / "fifo.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder.wav");
    for (const std::string& name : {folder / "missing/out.wav", fifo, folder / "folder.wav"}) {
        SCOPED_TRACE(name);
        Writer writer(name, 1);
        ASSERT_TRUE(writer.Write());
        ASSERT_TRUE(writer.block.SetString("param_filename", folder / "out.wav"));
        ASSERT_TRUE(writer.Write());
        ASSERT_FALSE(writer.block.messages.empty());
        EXPECT_EQ(writer.block.messages[0].rfind("3: Failed to write file " + name + ": ", 0), 0u)
            << writer.block.messages[0];
        writer.block.Finish();
        ExpectSamples(folder / "out.wav", 1, 1, 1);
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "folder.wav"));
}

// A long recording goes to the disk as it is made, beside its name, which
// keeps its old content until the recording closes; nothing else stays.
TEST(WaveFileWriter, WritesALongRecordingAsItComesBesideItsName)
{
    TestFolder folder;
    const std::string path = folder.Write("long.wav", "an earlier file");
    constexpr int kBuffers = 1200;  // about 2 MB of samples
    Writer writer(path, 1);
    for (int b = 0; b < kBuffers; ++b)
        ASSERT_TRUE(writer.Write());
    const auto besideSize = [&] {
        std::uintmax_t size = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            if (entry.path() != path)
                size = std::max(size, entry.file_size());
        return size;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (besideSize() < (std::uintmax_t{1} << 20) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(besideSize(), std::uintmax_t{1} << 20);
    EXPECT_EQ(ReadAll(path), "an earlier file");
    writer.block.Finish();
    EXPECT_TRUE(writer.block.messages.empty()) << ::testing::PrintToString(writer.block.messages);
    ExpectSamples(path, 1, kBuffers);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// A write that fails in the middle of a recording (the process's file size
// limit reached) is told at the next execution with the file written and the
// system's reason, and the take reads whole up to the last buffer that
// fitted. Over a file of that name, the name keeps its old file and the
// refused take beside it is removed as the take ends (said).
TEST(WaveFileWriter, AWriteThatFailsMidRecordingIsToldAndWhatFittedStaysReadable)
{
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over a file" : "a new name");
        TestFolder folder;
        const std::string path = existing ? folder.Write("limited.wav", "an earlier file") : folder / "limited.wav";
        const std::string written = existing ? path + ".partial" : path;
        const std::string fitted = folder / "fitted.wav";
        {
            Writer writer(path, 1);
            {
                const FileSizeLimit limit(rlim_t{1} << 20);
                for (int b = 0; b < 1200 && writer.block.messages.empty(); ++b) {  // about 2 MB of samples
                    ASSERT_TRUE(writer.Write());
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            }
            ASSERT_EQ(writer.block.messages.size(), 1u) << ::testing::PrintToString(writer.block.messages);
            EXPECT_EQ(writer.block.messages[0], "3: Failed to write file " + path + ": File too large\n");
            // What fitted, as it stands before the take ends (a new name ends it).
            std::filesystem::copy_file(written, fitted);
            ASSERT_TRUE(writer.block.SetString("param_filename", ""));
            ASSERT_TRUE(writer.Write());
            writer.block.Finish();
            EXPECT_EQ(writer.block.messages.size(), existing ? 2u : 1u) << ::testing::PrintToString(writer.block.messages);
        }
        if (existing) {
            EXPECT_EQ(ReadAll(path), "an earlier file");
            EXPECT_FALSE(std::filesystem::exists(written));
        }
        const std::string read = existing ? fitted : path;
        SF_INFO info{};
        SNDFILE* taken = sf_open(read.c_str(), SFM_READ, &info);
        ASSERT_NE(taken, nullptr) << sf_strerror(nullptr);
        sf_close(taken);
        EXPECT_EQ(info.frames % 441, 0);
        EXPECT_GT(info.frames, 441 * 500);
        ExpectSamples(read, 1, static_cast<int>(info.frames / 441));
    }
}

}  // namespace wave_file_writer_test
