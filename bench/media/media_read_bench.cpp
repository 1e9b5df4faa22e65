// A 10 s movie, 640 x 480 H.264 at 25 frames a second with 48000 Hz AAC sound
// (made by the ffmpeg command at start), decoded whole, single-threaded:
//   media_read/reader    the reading layer as the media file reader uses it:
//                        per frame the video track's picture as BGR and one
//                        40 ms buffer of 16-bit stereo sound from the audio
//                        track
//   media_read/ffmpeg    the ffmpeg command on the same file:
//                        ffmpeg -threads 1 -i <file> -pix_fmt bgr24 -f null -
// Both report frames a second (the counter "fps"); each case first checks
// that it read the whole file. And one full-range 640 x 480 picture (the
// "J" format motion JPEG decodes to) made BGR by the scaler, frame after
// frame through a cached context:
//   media_read/jpeg_range   as the reading layer does it: the plain format
//                           with a full source range (scaler_source.h)
//   media_read/jpeg_format  the decoder's format as it comes, which the
//                           scaler's cache takes for another each time
// Both report pictures a second.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/media/ffmpeg_command_case.h"
#include "catalogs/media_management/ffmpeg/media_reader.h"
#include "common/media/scaler_source.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
#include <libswscale/swscale.h>
}

namespace media_read_bench {

using namespace Qev::ffmpeg;

constexpr int kSeconds = 10;
constexpr int kFrames = 25 * kSeconds;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSamples = 1920;  // 40 ms at 48000 Hz

std::string Movie()
{
    const std::string path = (std::filesystem::temp_directory_path() / "qev_media_read_bench.mp4").string();
    if (!std::filesystem::exists(path)) {
        const std::string seconds = std::to_string(kSeconds);
        if (tqc::RunProgram({QEV_FFMPEG, "-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                             "testsrc=size=640x480:rate=25:duration=" + seconds, "-f", "lavfi", "-i",
                             "sine=frequency=440:sample_rate=48000:duration=" + seconds, "-c:v", "libx264", "-pix_fmt",
                             "yuv420p", "-c:a", "aac", path}) != 0)
            return {};
    }
    return path;
}

void Reader(benchmark::State& state)
{
    const std::string file = Movie();
    if (file.empty()) {
        state.SkipWithError("the ffmpeg command failed");
        return;
    }
    std::vector<std::uint8_t> picture(std::size_t(kWidth) * kHeight * 3);
    std::vector<std::int16_t> sound(std::size_t(kSamples) * 2);
    const std::int64_t request = 40000;
    for (auto _ : state) {
        media_reader reader;
        reader.open(file, kAudioStream | kVideoStream, &request, "");
        auto video = reader.first_video_track();
        auto audio = reader.first_audio_track();
        audio->set_output_format(AV_SAMPLE_FMT_S16, 2, 48000);
        int shown = 0;
        for (int frame = 0; frame < reader.get_frame_count(); ++frame) {
            if (video->seek_to_frame(frame) && video->convert_to_bgr(picture.data(), kWidth * 3))
                ++shown;
            audio->seek_to_frame(frame);
            audio->read_samples(sound.data(), int(sound.size() * sizeof(std::int16_t)));
            benchmark::DoNotOptimize(picture.data());
            benchmark::DoNotOptimize(sound.data());
        }
        if (shown != kFrames) {
            state.SkipWithError(("read " + std::to_string(shown) + " frames").c_str());
            return;
        }
    }
    state.counters["fps"] = benchmark::Counter(double(kFrames) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void Command(benchmark::State& state) { media_bench::RunFFmpegDecoding(state, Movie(), kFrames); }

// One full-range picture made BGR again and again, the scaler's context
// taken from its cache each time.
void FullRangePicture(benchmark::State& state, bool asPlain)
{
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUVJ420P;
    frame->width = kWidth;
    frame->height = kHeight;
    frame->color_range = AVCOL_RANGE_JPEG;
    if (av_frame_get_buffer(frame, 0) < 0) {
        state.SkipWithError("no frame");
        return;
    }
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < (plane ? kHeight / 2 : kHeight); ++y)
            for (int x = 0; x < (plane ? kWidth / 2 : kWidth); ++x)
                frame->data[plane][y * frame->linesize[plane] + x] = static_cast<std::uint8_t>(x + y * 3 + plane * 50);
    std::vector<std::uint8_t> bgr(std::size_t(kWidth) * kHeight * 3);
    std::uint8_t* planes[4] = {bgr.data(), nullptr, nullptr, nullptr};
    int steps[4] = {kWidth * 3, 0, 0, 0};
    SwsContext* scaler = nullptr;
    const auto silent = [](void*, int, const char*, std::va_list) {};
    av_log_set_callback(silent);
    for (auto _ : state) {
        const Qev::media::ScalerSource source =
            asPlain ? Qev::media::ScalerSourceOf(AV_PIX_FMT_YUVJ420P) : Qev::media::ScalerSource{AV_PIX_FMT_YUVJ420P};
        scaler = sws_getCachedContext(scaler, kWidth, kHeight, source.format, kWidth, kHeight, AV_PIX_FMT_BGR24,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (asPlain)
            Qev::media::SetScalerSourceRange(scaler, source);
        sws_scale(scaler, frame->data, frame->linesize, 0, kHeight, planes, steps);
        benchmark::DoNotOptimize(bgr.data());
    }
    sws_freeContext(scaler);
    av_frame_free(&frame);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void PlainWithRange(benchmark::State& state) { FullRangePicture(state, true); }
void DecoderFormat(benchmark::State& state) { FullRangePicture(state, false); }

BENCHMARK(PlainWithRange)->Name("media_read/jpeg_range")->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(DecoderFormat)->Name("media_read/jpeg_format")->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(Reader)->Name("media_read/reader")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(Command)->Name("media_read/ffmpeg")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace media_read_bench

BENCHMARK_MAIN();
