// The wave file writer made by class id and driven through its hooks, its
// files read back byte by byte and by libsndfile: the header of each format,
// the samples, switching files while running, names that cannot be written,
// a full device, buffers of another size, and the engine waiting for a slow
// disk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "catalogs/base/audio/audio_save.h"
#include "catalogs/base/audio/audio_test_buffers.h"
#include "common/files/test_folder.h"

namespace audio_save_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::vector<std::uint8_t> Bytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::int16_t S16(const std::vector<std::uint8_t>& b, std::size_t at) { return static_cast<std::int16_t>(U16(b, at)); }

struct Header {
    std::uint16_t tag, channels;
    std::uint32_t rate, byteRate;
    std::uint16_t blockAlign, bits;
    std::uint32_t riffSize, dataSize;
};
Header HeaderOf(const std::vector<std::uint8_t>& b)
{
    EXPECT_GE(b.size(), 44u);
    if (b.size() < 44)
        return {};
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(U32(b, 16), 16u);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    return {U16(b, 20), U16(b, 22), U32(b, 24), U32(b, 28), U16(b, 32), U16(b, 34), U32(b, 4), U32(b, 40)};
}

// A writer with its file and format set, its input fed with audio buffers.
struct Writer {
    Writer(const std::string& file, std::int32_t format = 1)
    {
        input = block.Feed("input_audio_stream", "audio_buffer", "base");
        EXPECT_TRUE(block.SetString("file", file));
        EXPECT_TRUE(block.SetInt("format", format));
    }
    bool Start(const Channels& first, double rate = 44100.0)
    {
        Fill(input, rate, first);
        return block.Start();
    }
    bool Next(const Channels& buffer, double rate = 44100.0)
    {
        Fill(input, rate, buffer);
        Renew(input);
        return block.Execute();
    }
    DrivenBlock block{"audiosave"};
    IDatatype* input = nullptr;
};

TEST(WaveFileWriter, TheHeaderOfEachFormat)
{
    const tqc::testing::TestFolder folder;
    struct Case {
        const char* name;
        std::int32_t format;
        double rate;
        Channels buffer;
        Header header;  // the sizes for two buffers
        std::vector<std::int32_t> firstSamples;
    };
    const Case cases[] = {
        {"PCM16 stereo", 1, 44100.0, {{0.5, -0.5, 1.0}, {0.25, 0.0, -1.0}},
         {1, 2, 44100, 176400, 4, 16, 36 + 24, 24}, {16383, 8191, -16383, 0, 32767, -32767}},
        {"PCM16 mono, rate truncated", 1, 22050.9, {{0.5, -0.5}}, {1, 1, 22050, 44100, 2, 16, 36 + 8, 8},
         {16384, -16384}},
        {"PCM8 silence is 128", 0, 8000.0, {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}}, {1, 2, 8000, 16000, 2, 8, 36 + 12, 12},
         {128, 128, 128, 128, 128, 128}},
        {"PCM8 mono, odd data size", 0, 11025.0, {{-1.0, 1.0, 0.0}}, {1, 1, 11025, 11025, 1, 8, 36 + 6, 6},
         {0, 255, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / (std::string(c.name) + ".wav");
        {
            Writer writer(path, c.format);
            ASSERT_TRUE(writer.Start(c.buffer, c.rate));
            ASSERT_TRUE(writer.Next(c.buffer, c.rate));
            ASSERT_TRUE(writer.Next(c.buffer, c.rate));
            writer.block.Finish();
            EXPECT_THAT(writer.block.messages, IsEmpty());
        }
        const std::vector<std::uint8_t> bytes = Bytes(path);
        const Header h = HeaderOf(bytes);
        EXPECT_EQ(h.tag, c.header.tag);
        EXPECT_EQ(h.channels, c.header.channels);
        EXPECT_EQ(h.rate, c.header.rate);
        EXPECT_EQ(h.byteRate, c.header.byteRate);
        EXPECT_EQ(h.blockAlign, c.header.blockAlign);
        EXPECT_EQ(h.bits, c.header.bits);
        EXPECT_EQ(h.riffSize, c.header.riffSize);
        EXPECT_EQ(h.dataSize, c.header.dataSize);
        EXPECT_EQ(h.riffSize, bytes.size() - 8);
        EXPECT_EQ(h.dataSize, bytes.size() - 44);
        std::vector<std::int32_t> first;
        for (std::size_t i = 0; i < c.firstSamples.size(); ++i)
            first.push_back(h.bits == 8 ? bytes[44 + i] : S16(bytes, 44 + 2 * i));
        EXPECT_EQ(first, c.firstSamples);
    }
}

TEST(WaveFileWriter, LibsndfileReadsTheSamplesBack)
{
    const tqc::testing::TestFolder folder;
    const std::string path = folder / "tone.wav";
    constexpr double kRate = 48000.0;
    constexpr int kBuffers = 10;
    constexpr int kLength = 4800;
    std::vector<double> written;
    {
        Writer writer(path);
        ASSERT_TRUE(writer.Start({std::vector<double>(kLength)}, kRate));
        for (int b = 0; b < kBuffers; ++b) {
            std::vector<double> buffer(kLength);
            for (int j = 0; j < kLength; ++j)
                buffer[j] = 0.8 * std::sin(2.0 * M_PI * 440.0 * (b * kLength + j) / kRate);
            written.insert(written.end(), buffer.begin(), buffer.end());
            ASSERT_TRUE(writer.Next({buffer}, kRate));
        }
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.samplerate, 48000);
    ASSERT_EQ(info.frames, kBuffers * kLength);
    std::vector<short> samples(static_cast<std::size_t>(info.frames));
    EXPECT_EQ(sf_readf_short(file, samples.data(), info.frames), info.frames);
    sf_close(file);
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], static_cast<short>(std::round(written[i] * 32768.0))) << i;
}

TEST(WaveFileWriter, SwitchingFilesWhileRunning)
{
    const tqc::testing::TestFolder folder;
    const std::string a = folder / "a.wav";
    const std::string b = folder / "b.wav";
    Writer writer(a);
    ASSERT_TRUE(writer.Start({{0.5, 0.5}}));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(writer.Next({{0.5, 0.5}}));
    ASSERT_TRUE(writer.block.SetString("file", b));
    ASSERT_TRUE(writer.Next({{-0.5, -0.5}}));
    // The empty name closes B and writes nothing more.
    ASSERT_TRUE(writer.block.SetString("file", ""));
    ASSERT_TRUE(writer.Next({{0.25, 0.25}}));
    // A's buffers and its header are on disk before B's Done (the worker's order).
    writer.block.Finish();
    EXPECT_THAT(writer.block.messages, IsEmpty());
    const auto bytesA = Bytes(a), bytesB = Bytes(b);
    EXPECT_EQ(HeaderOf(bytesA).dataSize, 12u);
    EXPECT_EQ(bytesA.size(), 56u);
    EXPECT_EQ(S16(bytesA, 54), 16384);
    EXPECT_EQ(HeaderOf(bytesB).dataSize, 4u);
    EXPECT_EQ(bytesB.size(), 48u);
    EXPECT_EQ(S16(bytesB, 44), -16384);
}

TEST(WaveFileWriter, AnEmptyNameWritesNothingAndSaysNothing)
{
    Writer writer("");
    ASSERT_TRUE(writer.Start({{0.5}}));
    EXPECT_TRUE(writer.Next({{0.5}}));
    writer.block.Finish();
    EXPECT_THAT(writer.block.messages, IsEmpty());
}

TEST(WaveFileWriter, ARestartTruncatesTheFile)
{
    const tqc::testing::TestFolder folder;
    const std::string path = folder / "again.wav";
    for (int run = 0; run < 2; ++run) {
        Writer writer(path);
        ASSERT_TRUE(writer.Start({{0.5}}));
        for (int i = 0; i < (run == 0 ? 5 : 1); ++i)
            ASSERT_TRUE(writer.Next({{0.5}}));
    }
    EXPECT_EQ(Bytes(path).size(), 46u);
}

TEST(WaveFileWriter, ANameThatCannotBeCreatedFailsAtEachActivation)
{
    const tqc::testing::TestFolder folder;
    const std::string path = folder / "missing/folder.wav";
    Writer writer(path);
    ASSERT_TRUE(writer.Start({{0.5}}));
    EXPECT_FALSE(writer.Next({{0.5}}));
    EXPECT_FALSE(writer.Next({{0.5}}));
    // Tried again at each activation; the block base's repeat filter keeps the
    // repeated texts quiet.
    EXPECT_THAT(writer.block.messages, ElementsAre("3: Failed to open file " + path + ": the folder \"" +
                                                       folder / "missing" + "\" does not exist\n",
                                                   "3: Block base::audiosave: error in method Execute\n"));
    // The folder made: the same name opens at the next activation.
    std::filesystem::create_directory(folder / "missing");
    EXPECT_TRUE(writer.Next({{0.5}}));
    writer.block.Finish();
    EXPECT_EQ(Bytes(path).size(), 46u);
    // A folder for a file.
    Writer another(folder.Path());
    ASSERT_TRUE(another.Start({{0.5}}));
    EXPECT_FALSE(another.Next({{0.5}}));
    EXPECT_THAT(another.block.messages,
                Contains("3: Failed to open file " + folder.Path() + ": it is a folder, not a file\n"));
}

TEST(WaveFileWriter, AFullDeviceIsReportedOnceAndTheRunGoesOn)
{
    Writer writer("/dev/full");
    ASSERT_TRUE(writer.Start({{0.5, 0.5}}));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(writer.Next({{0.5, 0.5}}));
    writer.block.Finish();
    EXPECT_THAT(writer.block.messages, ElementsAre("3: Failed to write file /dev/full: No space left on device\n"));
}

TEST(WaveFileWriter, BuffersOfAnotherSizeAreWrittenInTheFilesFormat)
{
    const tqc::testing::TestFolder folder;
    const std::string path = folder / "sizes.wav";
    {
        Writer writer(path);
        ASSERT_TRUE(writer.Start({{0.5, 0.5}, {0.25, 0.25}}));
        // Each format change comes when the worker has given the buffer of
        // the last one back: the recycled buffer is of another format.
        const auto next = [&](const Channels& buffer) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            return writer.Next(buffer);
        };
        ASSERT_TRUE(next({{0.5, 0.5}, {0.25, 0.25}}));
        // Longer: written whole.
        ASSERT_TRUE(next({std::vector<double>(1000, 0.5), std::vector<double>(1000, -0.5)}));
        // Three channels: the first two written, a warning once.
        ASSERT_TRUE(next({{0.5}, {0.25}, {1.0}}));
        ASSERT_TRUE(next({{0.5}, {0.25}, {1.0}}));
        // One channel: the second is silent.
        ASSERT_TRUE(next({{0.5}}));
        writer.block.Finish();
        EXPECT_THAT(writer.block.messages,
                    ElementsAre("2: The audio buffer has 3 channels, the wave file " + path +
                                " 2: it is written in the file's channels\n"));
    }
    const auto bytes = Bytes(path);
    EXPECT_EQ(HeaderOf(bytes).dataSize, 4u * (2 + 1000 + 1 + 1 + 1));
    EXPECT_EQ(S16(bytes, 44 + 4 * 2 + 4 * 999 + 2), -16383);
    const std::size_t three = 44 + 4 * 1002;
    EXPECT_EQ(S16(bytes, three), 16383);
    EXPECT_EQ(S16(bytes, three + 2), 8191);
    EXPECT_EQ(S16(bytes, three + 8), 16383);
    EXPECT_EQ(S16(bytes, three + 10), 0);
}

TEST(WaveFileWriter, TheEngineWaitsForASlowDiskAndNothingIsDropped)
{
    // A pipe holds some 64 KiB: the worker blocks on it until the reader starts,
    // and the engine thread, past the pool's bound, waits for a buffer back.
    const tqc::testing::TestFolder folder;
    const std::string path = folder / "slow.wav";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    constexpr int kBuffers = 200;
    constexpr std::size_t kLength = 1000;
    std::vector<std::uint8_t> read;
    std::thread reader([&] {
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::uint8_t chunk[4096];
        for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
            read.insert(read.end(), chunk, chunk + n);
        ::close(fd);
    });
    {
        Writer writer(path);
        ASSERT_TRUE(writer.Start({std::vector<double>(kLength)}));
        for (int i = 0; i < kBuffers; ++i)
            ASSERT_TRUE(writer.Next({std::vector<double>(kLength, (i % 100) / 100.0)}));
        writer.block.Finish();
        // A pipe cannot be patched: the header's sizes fail at Close.
        EXPECT_THAT(writer.block.messages,
                    ElementsAre("2: Writing " + path + " falls behind: the engine waits for the disk (32 buffers queued)\n",
                                "3: Failed to write file " + path + ": Illegal seek\n"));
    }
    reader.join();
    ASSERT_EQ(read.size(), 44 + kBuffers * kLength * 2);
    for (int i = 0; i < kBuffers; ++i)
        ASSERT_EQ(S16(read, 44 + (i * kLength + kLength - 1) * 2), static_cast<std::int16_t>(std::round((i % 100) / 100.0 * 32768.0)))
            << i;
}

}  // namespace audio_save_test
