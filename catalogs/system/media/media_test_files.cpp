#include "catalogs/system/media/media_test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/files/programs.h"
#include "common/files/test_bytes.h"
#include "common/files/test_folder.h"

namespace Qev::testing {

namespace {

using Arguments = std::vector<std::string>;

Arguments operator+(Arguments first, const Arguments& more)
{
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// The grey clip: frame n of level 4n.
constexpr const char* kGreyClip = "color=c=black:s=64x48:r=25:d=2,format=gray,geq=lum='4*N'";

// Frames that show their index: 64 x 8, bit b of n light (235) or dark (16)
// in columns 4b to 4b + 3.
Arguments IndexClip(const char* rate, const char* seconds)
{
    return {"-f", "lavfi", "-i",
            std::string("color=c=black:s=64x8:r=") + rate + ":d=" + seconds +
                ",format=gray,geq=lum='if(bitand(N\\,pow(2\\,floor(X/4)))\\,235\\,16)'"};
}

void Run(Arguments arguments)
{
    std::string line;
    for (const std::string& argument : arguments)
        line += " " + argument;
    tqc::ProgramOptions quiet;
    quiet.out = quiet.err = tqc::ProgramStream::kDiscard;
    ASSERT_EQ(tqc::RunProgram(std::move(arguments), quiet), 0) << line;
}

Arguments Ffmpeg(const Arguments& arguments)
{
    return Arguments{"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y"} + arguments;
}

Arguments Lavfi(const std::string& source) { return {"-f", "lavfi", "-i", source}; }

const tqc::testing::TestFolder& Folder()
{
    static const tqc::testing::TestFolder folder;
    return folder;
}

// Makes the file (and what it is made from) when it is not there yet.
void Make(const std::string& name)
{
    const auto& folder = Folder();
    const std::string path = folder / name;
    if (std::filesystem::exists(path))
        return;
    // The encoders on one thread: their threads (a slice or a frame each)
    // make another file on another number of cores.
    const Arguments encoded = {"-threads", "1", path};
    const Arguments grey = Lavfi(kGreyClip);
    if (name == "grey_ffv1.mkv") {
        Run(Ffmpeg(grey + Arguments{"-c:v", "ffv1"} + encoded));
    } else if (name == "grey_long_ffv1.mkv") {
        Run(Ffmpeg(Lavfi("color=c=black:s=64x48:r=25:d=2.56,format=gray,geq=lum='4*N'") + Arguments{"-c:v", "ffv1"} +
                   encoded));
    } else if (name == "grey40_ffv1.mkv" || name == "grey40_mpeg4.mp4") {
        const bool ffv1 = name == "grey40_ffv1.mkv";
        Run(Ffmpeg(Lavfi("color=c=black:s=64x48:r=25:d=1.6,format=gray,geq=lum='4*N'") +
                   (ffv1 ? Arguments{"-c:v", "ffv1"} : Arguments{"-c:v", "mpeg4", "-q:v", "2", "-pix_fmt", "yuv420p"}) +
                   encoded));
    } else if (name == "grey_mpeg4.avi") {
        Run(Ffmpeg(grey + Arguments{"-c:v", "mpeg4", "-q:v", "2"} + encoded));
    } else if (name == "pattern.avi") {
        Run(Ffmpeg(Lavfi("testsrc=size=640x480:rate=25:duration=4") +
                   Arguments{"-pix_fmt", "yuv420p", "-c:v", "mpeg4", "-q:v", "3"} + encoded));
    } else if (name == "colour_ffv1.mkv") {
        // Colours kept as they are made: RGB frames, losslessly.
        Run(Ffmpeg(Lavfi("testsrc=size=64x48:rate=25:duration=1") + Arguments{"-pix_fmt", "bgr0", "-c:v", "ffv1"} +
                   encoded));
    } else if (name == "bright_ffv1.mkv") {
        Run(Ffmpeg(Lavfi("color=c=black:s=64x48:r=25:d=2,format=gray,geq=lum=200") + Arguments{"-c:v", "ffv1"} +
                   encoded));
    } else if (name == "slow_ffv1.mkv") {
        Run(Ffmpeg(Lavfi("color=c=black:s=80x60:r=10:d=1,format=gray,geq=lum=100") + Arguments{"-c:v", "ffv1"} +
                   encoded));
    } else if (name == "audio.wav") {
        Run(Ffmpeg(Lavfi("sine=frequency=440:duration=1") + Arguments{"-c:a", "pcm_s16le"} + encoded));
    } else if (name == "two_streams.mkv") {
        Make("grey_ffv1.mkv");
        Run(Ffmpeg(Arguments{"-i", folder / "grey_ffv1.mkv"} +
                   Lavfi("color=c=black:s=32x24:r=25:d=2,format=gray,geq=lum='200-2*N'") +
                   Arguments{"-map", "0:v", "-map", "1:v", "-c:v", "ffv1"} + encoded));
    } else if (name == "long_audio.mkv") {
        Make("grey_ffv1.mkv");
        Run(Ffmpeg(Arguments{"-i", folder / "grey_ffv1.mkv"} + Lavfi("sine=frequency=440:duration=3") +
                   Arguments{"-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "pcm_s16le"} + encoded));
    } else if (name == "interlaced_tt.mkv" || name == "interlaced_bb.mkv") {
        const bool top = name == "interlaced_tt.mkv";
        Run(Ffmpeg(Lavfi("color=c=gray:s=64x48:r=25:d=0.4") +
                   Arguments{"-c:v", "mpeg2video", "-flags", "+ilme+ildct", "-top", top ? "1" : "0", "-field_order",
                             top ? "tt" : "bb"} + encoded));
    } else if (name == "truncated.avi") {
        Make("grey_mpeg4.avi");
        const std::string mpeg4 = tqc::testing::ReadAll(folder / "grey_mpeg4.avi");
        ASSERT_GT(mpeg4.size(), 1000u);
        folder.Write(name, mpeg4.substr(0, 1000));
    } else if (name.rfind("tone_", 0) == 0) {
        const bool mp3 = name.ends_with(".mp3");
        const std::string rate = name.find("44k") != std::string::npos ? "44100" : "48000";
        const std::string length = name == "tone_short.wav" ? "0.5" : "2";
        Run(Ffmpeg(Lavfi("sine=frequency=1000:sample_rate=" + rate + ":duration=" + length) +
                   (name.find("stereo") != std::string::npos ? Arguments{"-ac", "2"} : Arguments{}) +
                   (mp3 ? Arguments{"-c:a", "libmp3lame", "-b:a", "128k"} : Arguments{"-c:a", "pcm_s16le"}) +
                   encoded));
    } else if (name == "sox_3s_stereo.wav") {
        Run({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", "3", "sine", "660"});
    } else if (name == "index_mjpeg.avi") {
        Run(Ffmpeg(IndexClip("25", "8") + Arguments{"-c:v", "mjpeg", "-q:v", "3", "-pix_fmt", "yuvj420p"} + encoded));
    } else if (name == "index_mjpeg_long.avi") {
        Run(Ffmpeg(IndexClip("10", "1800") + Arguments{"-c:v", "mjpeg", "-q:v", "5", "-pix_fmt", "yuvj420p"} +
                   encoded));
    } else if (name == "index_h264.ts" || name == "index_h264.mp4" || name == "index_h264.mkv") {
        // A key frame every 50 frames, B frames between.
        Run(Ffmpeg(IndexClip("25", "12") + Arguments{"-c:v", "libx264", "-preset", "ultrafast", "-crf", "12", "-g", "50",
                                                     "-bf", "2", "-pix_fmt", "yuv420p"} + encoded));
    } else if (name == "index_mpeg2.mpg") {
        // An MPEG-2 program stream, whose container's duration is an
        // estimate from its rate.
        Run(Ffmpeg(IndexClip("25", "4") +
                   Arguments{"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2", "-f", "mpeg"} + encoded));
    } else if (name == "index_vp8.webm") {
        Run(Ffmpeg(IndexClip("25", "8") +
                   Arguments{"-c:v", "libvpx", "-crf", "4", "-b:v", "1M", "-g", "50", "-pix_fmt", "yuv420p"} + encoded));
    } else if (name == "bars_ffv1.mkv") {
        Run(Ffmpeg(Lavfi("smptebars=size=140x80:rate=25:duration=1") +
                   Arguments{"-pix_fmt", "yuv444p", "-c:v", "ffv1"} + encoded));
    } else if (name == "random.bin") {
        folder.Write(name, tqc::testing::PseudoRandomBytes(4096));
    }
}

// "<description> (0x<eight upper-case hexadecimal digits>)".
bool IsLibraryFailureText(const std::string& text)
{
    const std::size_t open = text.rfind(" (0x");
    if (open == std::string::npos || open == 0 || text.size() != open + 4 + 8 + 1 || text.back() != ')')
        return false;
    return std::all_of(text.begin() + open + 4, text.end() - 1,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

}  // namespace

std::string MediaFile(const std::string& name)
{
    static std::mutex lock;
    {
        std::lock_guard guard(lock);
        Make(name);
    }
    const std::string path = Folder() / name;
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    return path;
}

std::vector<std::uint8_t> DecodedByCommand(const std::string& file, const std::string& filter,
                                           const std::string& pixelFormat, int frames)
{
    const std::string out = Folder() / "decoded.raw";
    Run(Ffmpeg(Arguments{"-i", file} + (filter.empty() ? Arguments{} : Arguments{"-vf", filter}) +
               (frames > 0 ? Arguments{"-frames:v", std::to_string(frames)} : Arguments{}) +
               Arguments{"-pix_fmt", pixelFormat, "-f", "rawvideo", out}));
    const std::string bytes = tqc::testing::ReadAll(out);
    std::filesystem::remove(out);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> FrameAtByCommand(const std::string& file, std::int64_t time, const std::string& pixelFormat)
{
    const std::string out = Folder() / "frame.raw";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%lld.%07lld", static_cast<long long>(time / 10'000'000),
                  static_cast<long long>(time % 10'000'000));
    Run(Ffmpeg({"-i", file, "-ss", seconds, "-frames:v", "1", "-pix_fmt", pixelFormat, "-f", "rawvideo", out}));
    const std::string bytes = tqc::testing::ReadAll(out);
    std::filesystem::remove(out);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::int16_t> AudioByCommand(const std::string& file)
{
    const std::string out = Folder() / "decoded.pcm";
    Run(Ffmpeg({"-i", file, "-f", "s16le", "-c:a", "pcm_s16le", out}));
    const std::string bytes = tqc::testing::ReadAll(out);
    std::filesystem::remove(out);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

void ExpectFailureText(const char* text, const char* expected)
{
    if (expected)
        EXPECT_STREQ(text, expected);
    else
        EXPECT_TRUE(IsLibraryFailureText(text)) << text;
}

}  // namespace Qev::testing
