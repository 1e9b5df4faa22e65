// A 10 s Windows Media file, 640 x 480 wmv2 at 25 frames a second with 44100
// Hz stereo wmav2 sound in ASF (made by the ffmpeg command at start), read
// whole, single-threaded:
//   wmv_read/reader    the Windows Media reader as the WMVReader block uses
//                      it: every sample in file order, pictures as bottom-up
//                      BGR rows, sound as interleaved 16-bit PCM
//   wmv_read/ffmpeg    the ffmpeg command on the same file:
//                      ffmpeg -threads 1 -i <file> -pix_fmt bgr24 -f null -
//                      (the null muxer takes the sound as 16-bit PCM)
// Both report pictures a second (the counter "fps"); the reader's case first
// checks that it read every picture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/media/ffmpeg_command_case.h"
#include "catalogs/media_format/wmv_file_reader.h"

namespace wmv_read_bench {

constexpr int kSeconds = 10;
constexpr int kFrames = 25 * kSeconds;

std::string File()
{
    const std::string path = (std::filesystem::temp_directory_path() / "qev_wmv_read_bench.wmv").string();
    if (!std::filesystem::exists(path)) {
        const std::string seconds = std::to_string(kSeconds);
        if (tqc::RunProgram({QEV_FFMPEG, "-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                             "testsrc=size=640x480:rate=25:duration=" + seconds, "-f", "lavfi", "-i",
                             "sine=frequency=440:sample_rate=44100:duration=" + seconds, "-c:v", "wmv2", "-b:v", "2M",
                             "-c:a", "wmav2", "-ac", "2", "-f", "asf", path}) != 0)
            return {};
    }
    return path;
}

void Reader(benchmark::State& state)
{
    const std::string file = File();
    if (file.empty()) {
        state.SkipWithError("the ffmpeg command failed");
        return;
    }
    for (auto _ : state) {
        wmv::CWmvFileReader reader;
        reader.Open(file, false);
        reader.RequestUncompressedSamples(static_cast<std::uint32_t>(reader.FindFirstVideoOutput()));
        reader.SetRange(0, 0);
        int pictures = 0;
        const std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        std::uint64_t time = 0, duration = 0;
        bool ended = false;
        std::int32_t output = 0;
        do {
            reader.ReadNextSample();
            output = reader.GetCurrentSample(&data, &length, &time, &duration, &ended);
            pictures += output == 0;
            benchmark::DoNotOptimize(data);
        } while (output >= 0);
        if (pictures != kFrames) {
            state.SkipWithError(("read " + std::to_string(pictures) + " pictures").c_str());
            return;
        }
    }
    state.counters["fps"] = benchmark::Counter(double(kFrames) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void Command(benchmark::State& state) { media_bench::RunFFmpegDecoding(state, File(), kFrames); }

BENCHMARK(Reader)->Name("wmv_read/reader")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(Command)->Name("wmv_read/ffmpeg")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace wmv_read_bench

BENCHMARK_MAIN();
