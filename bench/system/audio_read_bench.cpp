// A 10-minute 44100 Hz stereo sine as WAV and as MP3 (made by the ffmpeg
// command at start) read whole into 1764-frame audio buffers:
//   audio_read/reader/<file>    the AudioFileReader block, made by the kernel
//                               from the module, executed once a period on
//                               the test clock: its opening thread and the
//                               file's decoding thread prepare each buffer
//   audio_read/av_loop/<file>   the same file through libavformat,
//                               libavcodec and swresample in a loop of its
//                               own, to interleaved 16-bit samples cut into
//                               1764-frame buffers of doubles
// Each case first checks that it read the whole file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files/programs.h"
#include "qev/IAudioBuffer.h"
#include "qev/ITimeSeries.h"
#include "sdk/testing/catalog_kernel.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace audio_read_bench {

using namespace Qev;
using Qev::testing::DrivenBlock;

constexpr int kFrames = 1764;
constexpr TIME kPeriod = 400'000;
constexpr int kSeconds = 600;
constexpr std::int64_t kFileFrames = 44100LL * kSeconds;

std::string File(const std::string& extension)
{
    const std::string path = (std::filesystem::temp_directory_path() / ("qev_audio_read_bench" + extension)).string();
    if (!std::filesystem::exists(path)) {
        std::vector<std::string> command = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
                                            "-i", "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(kSeconds),
                                            "-ac", "2"};
        if (extension == ".mp3")
            command.insert(command.end(), {"-c:a", "libmp3lame", "-b:a", "192k"});
        else
            command.insert(command.end(), {"-c:a", "pcm_s16le"});
        command.push_back(path);
        if (tqc::RunProgram(std::move(command)) != 0)
            return {};
    }
    return path;
}

void Reader(benchmark::State& state, const std::string& extension)
{
    const std::string file = File(extension);
    if (file.empty()) {
        state.SkipWithError("the ffmpeg command failed");
        return;
    }
    // The module's implementation part (and the media libraries with it)
    // loads with its first block, once a process: not a cost of reading.
    { DrivenBlock first("audio_file_reader_mmstream", "system"); }
    std::int64_t buffers = 0;
    for (auto _ : state) {
        DrivenBlock reader("audio_file_reader_mmstream", "system");
        reader.SetString("filename", file);
        reader.SetInt("eof", 0);
        if (!reader.Start()) {
            state.SkipWithError("the reader did not start");
            return;
        }
        std::int64_t read = 0;
        // The file and the period the reader plays past its end; then it
        // stops (an MP3 may hold a little more than the tone).
        for (std::int64_t k = 0; k < kFileFrames / kFrames + 10 && reader.GetInt("status") != 0; ++k) {
            reader.Clock().now += kPeriod - 1;
            reader.Execute();
            auto& buffer = dynamic_cast<IAudioBuffer&>(*reader.Output("audio_stream"));
            benchmark::DoNotOptimize(dynamic_cast<ITimeSeries&>(buffer).GetChannelData(0)[kFrames / 2]);
            ++read;
        }
        if (reader.GetInt("status") != 0) {
            state.SkipWithError("the reader did not reach the end");
            return;
        }
        reader.Finish();
        buffers += read;
    }
    state.counters["buffers"] = benchmark::Counter(static_cast<double>(buffers), benchmark::Counter::kIsRate);
}

// The libraries alone: decoded, converted to interleaved 16-bit, cut into
// buffers of 1764 frames and scaled into doubles per channel.
std::int64_t AvLoop(const std::string& file, std::vector<std::vector<double>>& channels)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0)
        return -1;
    avformat_find_stream_info(format, nullptr);
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
    avcodec_open2(context, codec, nullptr);
    SwrContext* swr = nullptr;
    swr_alloc_set_opts2(&swr, &context->ch_layout, AV_SAMPLE_FMT_S16, context->sample_rate, &context->ch_layout,
                        context->sample_fmt, context->sample_rate, 0, nullptr);
    swr_init(swr);
    const int count = context->ch_layout.nb_channels;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<std::int16_t> pending;
    std::int64_t frames = 0;
    auto cut = [&] {
        while (pending.size() >= static_cast<std::size_t>(kFrames * count)) {
            for (int c = 0; c < count; ++c)
                for (int i = 0; i < kFrames; ++i)
                    channels[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
                        pending[static_cast<std::size_t>(i * count + c)] / 32768.0;
            benchmark::DoNotOptimize(channels[0][kFrames / 2]);
            pending.erase(pending.begin(), pending.begin() + kFrames * count);
            frames += kFrames;
        }
    };
    auto receive = [&] {
        while (avcodec_receive_frame(context, frame) >= 0) {
            const std::size_t start = pending.size();
            pending.resize(start + static_cast<std::size_t>(frame->nb_samples * count));
            auto* out = reinterpret_cast<std::uint8_t*>(pending.data() + start);
            const int got = swr_convert(swr, &out, frame->nb_samples, const_cast<const std::uint8_t**>(frame->extended_data),
                                        frame->nb_samples);
            pending.resize(start + static_cast<std::size_t>(std::max(got, 0) * count));
            cut();
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(context, packet) >= 0)
            receive();
        av_packet_unref(packet);
    }
    avcodec_send_packet(context, nullptr);
    receive();
    frames += static_cast<std::int64_t>(pending.size()) / count;
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&swr);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return frames;
}

void AvLoopCase(benchmark::State& state, const std::string& extension)
{
    const std::string file = File(extension);
    if (file.empty()) {
        state.SkipWithError("the ffmpeg command failed");
        return;
    }
    std::vector<std::vector<double>> channels(2, std::vector<double>(kFrames));
    std::int64_t buffers = 0;
    for (auto _ : state) {
        const std::int64_t frames = AvLoop(file, channels);
        // An MP3 may carry a frame's padding more or less.
        if (frames < kFileFrames - 2 * 1152 || frames > kFileFrames + 2 * 1152) {
            state.SkipWithError("the loop did not read the whole file");
            return;
        }
        buffers += frames / kFrames;
    }
    state.counters["buffers"] = benchmark::Counter(static_cast<double>(buffers), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(Reader, wav, std::string(".wav"))->Name("audio_read/reader/wav")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(AvLoopCase, wav, std::string(".wav"))->Name("audio_read/av_loop/wav")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Reader, mp3, std::string(".mp3"))->Name("audio_read/reader/mp3")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(AvLoopCase, mp3, std::string(".mp3"))->Name("audio_read/av_loop/mp3")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace audio_read_bench

BENCHMARK_MAIN();
