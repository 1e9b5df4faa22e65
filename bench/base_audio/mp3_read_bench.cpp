// MP3_FileReader's playback decoding a 10-minute 44.1 kHz stereo MP3 file
// (made by the ffmpeg command when the run starts) on a render clock that
// runs free, beside a plain demux-decode-convert loop over the same file, in
// the same run; both cut the samples into buffers of 1764 frames of 16-bit
// samples, as the block's output does:
//   mp3_read/playback  the reader's decoding thread handing its frames over a
//                      locked queue to the thread that fills the buffers
//   mp3_read/libavcodec the demuxer, decoder and sample conversion called in
//                      one loop on the thread that fills the buffers
// Before timing, the two are checked to give the same samples; a mismatch
// skips the case with an error. On a busy machine the two drift apart from
// one repetition to the next: compare them with
// --benchmark_repetitions=6 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/base_audio/files/mp3_playback.h"
#include "catalogs/base_audio/testing/mp3_files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace {

using namespace Qev;
using namespace Qev::base_audio;

constexpr std::size_t kFrames = 1764;
constexpr std::size_t kChannels = 2;
constexpr std::size_t kBufferSamples = kFrames * kChannels;

// A render clock that never waits.
class FreeClock final : public IRenderClock {
public:
    void Start() override {}
    bool WaitUntil(TIME) override { return true; }
    void Interrupt() override {}
};

// Fills buffers of 1764 frames from pieces of interleaved samples; a
// checksum of every buffer filled.
struct Buffers {
    void Take(const std::int16_t* samples, std::size_t count)
    {
        while (count > 0) {
            const std::size_t n = std::min(count, kBufferSamples - filled);
            std::copy_n(samples, n, buffer.begin() + static_cast<std::ptrdiff_t>(filled));
            filled += n;
            samples += n;
            count -= n;
            if (filled == kBufferSamples) {
                ++buffers;
                for (std::size_t i = 0; i < kBufferSamples; i += 97)
                    sum = sum * 31 + static_cast<std::uint16_t>(buffer[i]);
                filled = 0;
            }
        }
    }
    std::vector<std::int16_t> buffer = std::vector<std::int16_t>(kBufferSamples);
    std::size_t filled = 0;
    std::int64_t buffers = 0;
    std::uint64_t sum = 0;
};

// The whole file through the playback's decoding thread. The thread that
// fills the buffers takes what is queued whenever it looks, as the block's
// periodic activations do, and looks again a millisecond later when it finds
// nothing.
Buffers ThroughPlayback(const std::string& path)
{
    std::mutex lock;
    std::deque<std::vector<std::int16_t>> queue;
    CMp3Playback playback(
        [&](std::vector<std::int16_t>&& samples) {
            const std::lock_guard<std::mutex> held(lock);
            queue.push_back(std::move(samples));
        },
        std::make_unique<FreeClock>());
    Buffers buffers;
    if (!playback.Open(path).empty())
        return buffers;
    playback.Start();
    std::deque<std::vector<std::int16_t>> taken;
    for (;;) {
        bool playing = true;
        {
            const std::lock_guard<std::mutex> held(lock);
            taken.swap(queue);
            // The thread queues its last frame before it stops playing.
            playing = playback.IsPlaying();
        }
        if (taken.empty()) {
            if (!playing)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        for (const std::vector<std::int16_t>& samples : taken)
            buffers.Take(samples.data(), samples.size());
        taken.clear();
    }
    return buffers;
}

// The whole file through a plain loop of the libraries' calls.
Buffers ThroughLibraries(const std::string& path)
{
    Buffers buffers;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return buffers;
    avformat_find_stream_info(format, nullptr);
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
    avcodec_open2(codec, decoder, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwrContext* converter = nullptr;
    std::vector<std::int16_t> samples;
    auto drain = [&] {
        while (avcodec_receive_frame(codec, frame) == 0) {
            if (!converter) {
                swr_alloc_set_opts2(&converter, &frame->ch_layout, AV_SAMPLE_FMT_S16, frame->sample_rate,
                                    &frame->ch_layout, static_cast<AVSampleFormat>(frame->format),
                                    frame->sample_rate, 0, nullptr);
                swr_init(converter);
            }
            samples.resize(static_cast<std::size_t>(frame->nb_samples) * kChannels);
            auto* out = reinterpret_cast<std::uint8_t*>(samples.data());
            const int n = swr_convert(converter, &out, frame->nb_samples,
                                      const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
            if (n > 0)
                buffers.Take(samples.data(), static_cast<std::size_t>(n) * kChannels);
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream)
            avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        drain();
    }
    avcodec_send_packet(codec, nullptr);
    drain();
    swr_free(&converter);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return buffers;
}

const std::string& LongFile()
{
    static const std::string path = Qev::testing::mp3::File("long.mp3");
    return path;
}

bool SameSamples(benchmark::State& state)
{
    static const bool same = [] {
        const Buffers a = ThroughPlayback(LongFile());
        const Buffers b = ThroughLibraries(LongFile());
        return a.buffers > 14000 && a.buffers == b.buffers && a.sum == b.sum;
    }();
    if (!same)
        state.SkipWithError("the playback and the plain loop give different samples");
    return same;
}

// The whole file read again and again by the one way.
template <Buffers (*Read)(const std::string&)>
void BM_Mp3Read(benchmark::State& state)
{
    if (!SameSamples(state))
        return;
    std::int64_t buffers = 0;
    for (auto _ : state) {
        const Buffers b = Read(LongFile());
        benchmark::DoNotOptimize(b.sum);
        buffers += b.buffers;
    }
    state.counters["buffers/s"] = benchmark::Counter(static_cast<double>(buffers), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mp3Read<ThroughPlayback>)->Name("mp3_read/playback")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mp3Read<ThroughLibraries>)->Name("mp3_read/libavcodec")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
