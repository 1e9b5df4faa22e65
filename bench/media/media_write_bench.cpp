// 24 s of 640 x 480 pictures at 25 frames a second (600 BGR frames, 25
// distinct ones in turn) and 24 s of 44100 Hz stereo 16-bit sound, encoded to
// MPEG-4 part 2 at 2 Mbit/s and AAC at 128 kbit/s in an mp4 file, on one
// thread:
//   media_write/writer   the writing layer as the media file writer uses it:
//                        per frame one picture and 40 ms of sound
//   media_write/ffmpeg   the ffmpeg command on the same raw frames and sound:
//                        ffmpeg -f rawvideo -pix_fmt bgr24 ... -f s16le ...
//                          -c:v mpeg4 -b:v 2M -g 12 -c:a aac -b:a 128k -threads 1
//   media_write/wav_writer   the sound alone as 16-bit PCM in a wave file
//                        through the writing layer, its sizes put in with
//                        every packet (a file that reads whole wherever it
//                        ends)
//   media_write/wav_ffmpeg   the ffmpeg command on the same sound to a wave file
// Both report frames a second (the counter "fps"); each checks its file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogs/media_management/ffmpeg/media_writer.h"
#include "common/files/programs.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/samplefmt.h>
}

namespace media_write_bench {

using namespace Qev::ffmpeg;

constexpr int kFrames = 600;
constexpr int kDistinct = 25;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRate = 44100;
constexpr int kSamplesPerFrame = kRate / 25;
constexpr std::size_t kFrameBytes = std::size_t(kWidth) * kHeight * 3;

std::filesystem::path Folder() { return std::filesystem::temp_directory_path() / "qev_media_write_bench"; }

struct Input {
    std::vector<std::uint8_t> frames;
    std::vector<std::int16_t> sound;
};

const Input& Source()
{
    static const Input input = [] {
        Input in;
        in.frames.resize(kFrameBytes * kDistinct);
        for (int i = 0; i < kDistinct; ++i)
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    std::uint8_t* p = in.frames.data() + kFrameBytes * std::size_t(i) + (std::size_t(y) * kWidth + x) * 3;
                    p[0] = std::uint8_t(x + i * 8);
                    p[1] = std::uint8_t(y * 2 - i * 3);
                    p[2] = std::uint8_t(((x / 32 + y / 32 + i / 5) % 2) * 180 + 40);
                }
        in.sound.resize(std::size_t(kSamplesPerFrame) * kFrames * 2);
        for (std::size_t i = 0; i < in.sound.size() / 2; ++i) {
            const double t = double(i) / kRate;
            in.sound[2 * i] = std::int16_t(std::lround(12000 * std::sin(2 * M_PI * 440 * t)));
            in.sound[2 * i + 1] = std::int16_t(std::lround(9000 * std::sin(2 * M_PI * 554 * t)));
        }
        std::filesystem::create_directories(Folder());
        std::ofstream(Folder() / "frames.bgr", std::ios::binary)
            .write(reinterpret_cast<const char*>(in.frames.data()), std::streamsize(in.frames.size()));
        std::ofstream(Folder() / "sound.s16", std::ios::binary)
            .write(reinterpret_cast<const char*>(in.sound.data()), std::streamsize(in.sound.size() * 2));
        return in;
    }();
    return input;
}

void Writer(benchmark::State& state)
{
    const Input& in = Source();
    const std::string file = (Folder() / "writer.mp4").string();
    for (auto _ : state) {
        ffmpeg_media_writer writer;
        writer.set_file_format("mp4");
        writer.set_video_codec(AV_CODEC_ID_MPEG4);
        writer.set_audio_codec(AV_CODEC_ID_AAC);
        writer.set_video_parameters(kWidth, kHeight, 2'000'000, 1, 25);
        writer.set_audio_parameters(kRate, 2, AV_SAMPLE_FMT_S16, 128'000);
        writer.set_filename(std::wstring(file.begin(), file.end()));
        writer.open({});
        for (int frame = 0; frame < kFrames; ++frame) {
            writer.write_video_frame(in.frames.data() + kFrameBytes * std::size_t(frame % kDistinct), kWidth, kHeight,
                                     kWidth * 3);
            writer.write_audio(in.sound.data() + std::size_t(frame) * kSamplesPerFrame * 2,
                               std::size_t(kSamplesPerFrame) * 4);
        }
        writer.close();
    }
    if (std::filesystem::file_size(file) < 4'000'000)
        state.SkipWithError("the file is too small for 24 s at 2 Mbit/s");
    state.counters["fps"] = benchmark::Counter(double(kFrames) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void Command(benchmark::State& state)
{
    Source();
    const std::string folder = Folder().string();
    const std::string file = folder + "/command.mp4";
    const std::vector<std::string> command = {
        QEV_FFMPEG, "-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgr24", "-s",
        std::to_string(kWidth) + "x" + std::to_string(kHeight), "-r", "25", "-stream_loop",
        std::to_string(kFrames / kDistinct - 1), "-i", folder + "/frames.bgr", "-f", "s16le", "-ar", "44100", "-ac", "2",
        "-i", folder + "/sound.s16", "-c:v", "mpeg4", "-b:v", "2M", "-g", "12", "-pix_fmt", "yuv420p", "-c:a", "aac",
        "-b:a", "128k", "-threads", "1", file};
    for (auto _ : state) {
        if (tqc::RunProgram(command) != 0) {
            state.SkipWithError("the ffmpeg command failed");
            return;
        }
    }
    if (std::filesystem::file_size(file) < 4'000'000)
        state.SkipWithError("the file is too small for 24 s at 2 Mbit/s");
    state.counters["fps"] = benchmark::Counter(double(kFrames) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void WaveWriter(benchmark::State& state)
{
    const Input& in = Source();
    const std::string file = (Folder() / "writer.wav").string();
    for (auto _ : state) {
        ffmpeg_media_writer writer;
        writer.set_file_format("wav");
        writer.set_audio_codec(AV_CODEC_ID_PCM_S16LE);
        writer.set_audio_parameters(kRate, 2, AV_SAMPLE_FMT_S16, 0);
        writer.set_filename(std::wstring(file.begin(), file.end()));
        writer.open({});
        for (int frame = 0; frame < kFrames; ++frame)
            writer.write_audio(in.sound.data() + std::size_t(frame) * kSamplesPerFrame * 2,
                               std::size_t(kSamplesPerFrame) * 4);
        writer.close();
    }
    if (std::filesystem::file_size(file) < in.sound.size() * 2)
        state.SkipWithError("the file is too small for 24 s of sound");
    state.counters["fps"] = benchmark::Counter(double(kFrames) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void WaveCommand(benchmark::State& state)
{
    const Input& in = Source();
    const std::string folder = Folder().string();
    const std::string file = folder + "/command.wav";
    const std::vector<std::string> command = {QEV_FFMPEG, "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
                                              "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", folder + "/sound.s16",
                                              "-c:a", "pcm_s16le", file};
    for (auto _ : state) {
        if (tqc::RunProgram(command) != 0) {
            state.SkipWithError("the ffmpeg command failed");
            return;
        }
    }
    if (std::filesystem::file_size(file) < in.sound.size() * 2)
        state.SkipWithError("the file is too small for 24 s of sound");
    state.counters["fps"] = benchmark::Counter(double(kFrames) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(Writer)->Name("media_write/writer")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(Command)->Name("media_write/ffmpeg")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(WaveWriter)->Name("media_write/wav_writer")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(WaveCommand)->Name("media_write/wav_ffmpeg")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace media_write_bench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(media_write_bench::Folder(), ignored);
    return 0;
}
