// The 640 x 480 MPEG-4 test pattern (25 fps, 4 s, a key frame every 12
// frames; made by the ffmpeg command at start) read as BGR frames, one
// decoder thread:
//   video_read/grabber          the movie frame grabber from the start to the
//                               end: each frame asked for, waited for and
//                               taken into a BGR image of the image datatype
//   video_read/decode_and_scale the same file through libavformat,
//                               libavcodec and swscale in a loop of its own,
//                               each frame scaled into one BGR buffer
//   video_read/grabber_seek     the grabber's seek to a frame and the frame
//                               taken, cycling over frames 5, 30, 55, 80
//                               (none a key frame)
//   video_read/av_seek_and_decode
//                               av_seek_frame to the key frame before, then
//                               decoding up to the frame and scaling it
// Frames per second are the "frames" rate; each case first checks the
// frames it reads and skips with an error otherwise.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "catalogs/system/media/media_test_files.h"
#include "catalogs/system/media/movie_video_grabber.h"
#include "qev/IImage.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace video_read_bench {

using namespace Qev;
using Qev::testing::MediaFile;
using Qev::testing::Services;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 100;
constexpr TIME kFrame = 400000;
constexpr int kSeekFrames[] = {5, 30, 55, 80};

counted<IImageInitInfo> BgrFormat()
{
    auto info = CreateDatatypeInitInfoAs<IImageInitInfo>(&Services(), "base", "image");
    info->SetColorModel(COLOR_MODEL_BGR);
    info->SetPixelModel(PIXEL_MODEL_8U);
    info->SetWidth(kWidth);
    info->SetHeight(kHeight);
    return info;
}

struct Grabber {
    Grabber() : grabber(&Services(), MediaFile("pattern.avi"), nullptr, 0, 0)
    {
        image = CreateDatatypeAs<IImage>(&Services(), "base", "image");
        image->Init(BgrFormat().get());
        grabber.SetOutputFormat(BgrFormat().get());
        grabber.Open();
        grabber.WaitOpened();
    }
    ~Grabber() { grabber.Close(); }

    bool Take()
    {
        const bool taken = grabber.TakeFrame(0, image.get());
        grabber.RequestFrames({0, 0, kWidth, kHeight});
        grabber.WaitRequest();
        return taken;
    }

    CDShowMovieVideoGrabber grabber;
    counted<IImage> image;
};

// The file through the libraries directly: the first video stream decoded
// and each frame scaled into one BGR buffer.
class Decoder {
public:
    Decoder()
    {
        if (avformat_open_input(&m_format, MediaFile("pattern.avi").c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(m_format, nullptr) < 0)
            throw std::runtime_error("cannot open the pattern");
        m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVStream* stream = m_format->streams[m_stream];
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        m_codec = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(m_codec, stream->codecpar);
        m_codec->pkt_timebase = stream->time_base;
        if (avcodec_open2(m_codec, codec, nullptr) < 0)
            throw std::runtime_error("cannot decode the pattern");
        m_scaler = sws_getContext(kWidth, kHeight, m_codec->pix_fmt, kWidth, kHeight, AV_PIX_FMT_BGR24, SWS_BICUBIC,
                                  nullptr, nullptr, nullptr);
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
        m_bgr.resize(std::size_t(kWidth) * kHeight * 3);
    }
    ~Decoder()
    {
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        sws_freeContext(m_scaler);
        avcodec_free_context(&m_codec);
        avformat_close_input(&m_format);
    }

    // Back to the key frame at or before the frame.
    void SeekTo(int frame)
    {
        av_seek_frame(m_format, m_stream, frame, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(m_codec);
        m_ended = false;
    }

    // The next frame scaled into the buffer; its number, or -1 at the end.
    std::int64_t Next(bool scale = true)
    {
        for (;;) {
            if (avcodec_receive_frame(m_codec, m_frame) == 0) {
                if (scale) {
                    std::uint8_t* planes[] = {m_bgr.data()};
                    const int steps[] = {kWidth * 3};
                    sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, kHeight, planes, steps);
                }
                const std::int64_t number = m_frame->best_effort_timestamp;
                av_frame_unref(m_frame);
                return number;
            }
            if (m_ended)
                return -1;
            if (av_read_frame(m_format, m_packet) < 0) {
                avcodec_send_packet(m_codec, nullptr);
                m_ended = true;
                continue;
            }
            if (m_packet->stream_index == m_stream)
                avcodec_send_packet(m_codec, m_packet);
            av_packet_unref(m_packet);
        }
    }

    // The frame itself, scaled: the frames before it are decoded only.
    std::int64_t DecodeTo(int frame)
    {
        SeekTo(frame);
        for (;;) {
            AVFrame* decoded = m_frame;
            if (avcodec_receive_frame(m_codec, decoded) == 0) {
                const std::int64_t number = decoded->best_effort_timestamp;
                if (number >= frame) {
                    std::uint8_t* planes[] = {m_bgr.data()};
                    const int steps[] = {kWidth * 3};
                    sws_scale(m_scaler, decoded->data, decoded->linesize, 0, kHeight, planes, steps);
                }
                av_frame_unref(decoded);
                if (number >= frame)
                    return number;
                continue;
            }
            if (av_read_frame(m_format, m_packet) < 0)
                return -1;
            if (m_packet->stream_index == m_stream)
                avcodec_send_packet(m_codec, m_packet);
            av_packet_unref(m_packet);
        }
    }

    const std::vector<std::uint8_t>& Bgr() const { return m_bgr; }

private:
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    SwsContext* m_scaler = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    int m_stream = -1;
    bool m_ended = false;
    std::vector<std::uint8_t> m_bgr;
};

void VideoReadGrabber(benchmark::State& state)
{
    Grabber grabber;
    std::int64_t frames = 0;
    for (auto _ : state) {
        grabber.grabber.Seek(0);
        for (int n = 0; n < kFrames; ++n)
            if (!grabber.Take() || grabber.image->GetMediaTime() != kFrame * n) {
                state.SkipWithError("the grabber gave another frame");
                return;
            }
        frames += kFrames;
    }
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

void VideoReadDecodeAndScale(benchmark::State& state)
{
    Decoder decoder;
    std::int64_t frames = 0;
    for (auto _ : state) {
        decoder.SeekTo(0);
        int n = 0;
        for (std::int64_t number; (number = decoder.Next()) >= 0; ++n)
            if (number != n) {
                state.SkipWithError("the decoder gave another frame");
                return;
            }
        if (n != kFrames) {
            state.SkipWithError("the decoder gave another number of frames");
            return;
        }
        benchmark::DoNotOptimize(decoder.Bgr().data());
        frames += n;
    }
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

void VideoReadGrabberSeek(benchmark::State& state)
{
    Grabber grabber;
    std::size_t next = 0;
    for (auto _ : state) {
        const int frame = kSeekFrames[next++ % std::size(kSeekFrames)];
        grabber.grabber.Seek(kFrame * frame);
        if (!grabber.grabber.TakeFrame(0, grabber.image.get()) || grabber.image->GetMediaTime() != kFrame * frame) {
            state.SkipWithError("the seek gave another frame");
            return;
        }
    }
    state.counters["frames"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void VideoReadAvSeekAndDecode(benchmark::State& state)
{
    Decoder decoder;
    std::size_t next = 0;
    for (auto _ : state) {
        const int frame = kSeekFrames[next++ % std::size(kSeekFrames)];
        if (decoder.DecodeTo(frame) != frame) {
            state.SkipWithError("the seek gave another frame");
            return;
        }
        benchmark::DoNotOptimize(decoder.Bgr().data());
    }
    state.counters["frames"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(VideoReadGrabber)->Name("video_read/grabber")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VideoReadDecodeAndScale)->Name("video_read/decode_and_scale")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VideoReadGrabberSeek)->Name("video_read/grabber_seek")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(VideoReadAvSeekAndDecode)
    ->Name("video_read/av_seek_and_decode")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace video_read_bench

BENCHMARK_MAIN();
