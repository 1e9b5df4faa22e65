#pragma once
// Media files made for the tests by the ffmpeg command (QEV_FFMPEG): the test
// pattern and a 440 Hz sine of its lavfi sources, encoded as each case asks,
// and the pictures and the sound the command itself decodes from a file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"

namespace Qev::testing {

// Runs the ffmpeg command with the arguments (quiet, overwriting); true when
// it succeeded.
inline bool RunFFmpeg(const tqc::testing::TestFolder& folder, std::vector<std::string> arguments)
{
    std::vector<std::string> command = {QEV_FFMPEG, "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    tqc::testing::TestProcess run(command, folder / "ffmpeg.out", folder / "ffmpeg.err");
    if (!run.Started())
        return false;
    const int code = run.Wait();
    EXPECT_EQ(code, 0) << run.Err();
    return code == 0;
}

// The lavfi inputs: the 320 x 240 test pattern at the rate ("25",
// "30000/1001") and the sine, for the seconds given.
inline std::vector<std::string> TestPatternInput(const std::string& rate, double seconds)
{
    return {"-f", "lavfi", "-i",
            "testsrc=size=320x240:rate=" + rate + ":duration=" + std::to_string(seconds)};
}
inline std::vector<std::string> SineInput(double seconds, int rate = 48000)
{
    return {"-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=" + std::to_string(rate) + ":duration=" + std::to_string(seconds)};
}

// Makes folder/name from the inputs and the output options; its path. The
// encoders run on one thread: an encoder's threads (a slice or a frame each)
// make another file on another number of cores, with other time stamps.
inline std::string MakeMediaFile(const tqc::testing::TestFolder& folder, const std::string& name,
                                 std::vector<std::vector<std::string>> inputs, std::vector<std::string> options)
{
    std::vector<std::string> arguments;
    for (const auto& input : inputs)
        arguments.insert(arguments.end(), input.begin(), input.end());
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"-threads", "1"});
    const std::string path = folder / name;
    arguments.push_back(path);
    EXPECT_TRUE(RunFFmpeg(folder, arguments));
    return path;
}

// Every picture of the file as the command decodes it, packed BGR, one
// after the other.
inline std::vector<std::uint8_t> DecodedByFFmpeg(const tqc::testing::TestFolder& folder, const std::string& file)
{
    const std::string raw = folder / "decoded.bgr";
    EXPECT_TRUE(RunFFmpeg(folder, {"-i", file, "-f", "rawvideo", "-pix_fmt", "bgr24", raw}));
    std::ifstream in(raw, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every picture of the file's first video stream as the command decodes
// it, each once (no picture repeated to keep a rate), packed BGR.
inline std::vector<std::uint8_t> FramesDecodedByFFmpeg(const tqc::testing::TestFolder& folder,
                                                       const std::string& file)
{
    const std::string raw = folder / "frames.bgr";
    EXPECT_TRUE(RunFFmpeg(folder, {"-i", file, "-map", "0:v:0", "-fps_mode", "passthrough", "-f", "rawvideo",
                                   "-pix_fmt", "bgr24", raw}));
    std::ifstream in(raw, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file's first sound stream as the command decodes it: interleaved
// 16-bit samples of that many channels at that rate (-ac, -ar), the
// decoder's samples one after the other.
inline std::vector<std::int16_t> SoundDecodedByFFmpeg(const tqc::testing::TestFolder& folder, const std::string& file,
                                                      int channels, int rate)
{
    const std::string raw = folder / "decoded.s16";
    EXPECT_TRUE(RunFFmpeg(folder, {"-i", file, "-map", "0:a:0", "-f", "s16le", "-acodec", "pcm_s16le", "-ac",
                                   std::to_string(channels), "-ar", std::to_string(rate), raw}));
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The same, each sample in its place on the file's time line: interleaved
// 16-bit samples of that many channels at that rate (-ac, -ar), each in its
// place on the file's time line (time 0 at the file's start: a stream that
// starts later, or whose decoder gives its first frame later, begins with
// that much silence; the resampler's first time is 0).
inline std::vector<std::int16_t> SoundPlacedByFFmpeg(const tqc::testing::TestFolder& folder, const std::string& file,
                                                     int channels, int rate)
{
    const std::string raw = folder / "decoded.s16";
    EXPECT_TRUE(RunFFmpeg(folder, {"-i", file, "-map", "0:a:0", "-af", "aresample=" + std::to_string(rate) + ":first_pts=0",
                                   "-f", "s16le", "-acodec", "pcm_s16le", "-ac", std::to_string(channels), "-ar",
                                   std::to_string(rate), raw}));
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Peak signal-to-noise ratio of two pictures of 8-bit samples (infinite when
// equal).
inline double PSNR(const std::uint8_t* a, const std::uint8_t* b, std::size_t bytes)
{
    double squares = 0.0;
    for (std::size_t i = 0; i < bytes; ++i) {
        const double d = double(a[i]) - double(b[i]);
        squares += d * d;
    }
    if (squares == 0.0)
        return INFINITY;
    return 10.0 * std::log10(255.0 * 255.0 / (squares / double(bytes)));
}

// The frequency of a sampled tone from its rising zero crossings (linear
// interpolation between samples).
inline double ToneFrequency(const std::vector<double>& samples, double rate)
{
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0.0 && samples[i] >= 0.0) {
            const double at = double(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
            if (first < 0.0)
                first = at;
            else
                ++crossings;
            last = at;
        }
    }
    return crossings > 0 ? rate * crossings / (last - first) : 0.0;
}

}  // namespace Qev::testing
