// Ten minutes of 25-frame LTC at 48 kHz (28.8 million samples, made by the
// LTC library's encoder) decoded by the SMPTE decoder block made by the
// kernel library, in buffers of 1920 samples (one per Execute), beside a
// bare loop of the library's decoder over the same samples in the same
// chunks. Names: ltc/10_minutes/<block|library>.
//
// Before timing, the block's last output is compared with the library's
// last word; a difference skips the case with an error.
#include <benchmark/benchmark.h>
#include <ltc.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "qev/IPCMAudioBuffer.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace ltc_decoder_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr int kRate = 48000;
constexpr int kBuffer = 1920;
constexpr std::size_t kSamples = std::size_t{10} * 60 * kRate;
constexpr std::size_t kChunk = 1024;

const std::vector<short>& Signal()
{
    static const std::vector<short> samples = [] {
        std::vector<short> made;
        made.reserve(kSamples + 4096);
        LTCEncoder* encoder = ltc_encoder_create(kRate, 25, LTC_TV_625_50, LTC_BGF_DONT_TOUCH);
        SMPTETimecode start{};
        start.hours = 1;
        ltc_encoder_set_timecode(encoder, &start);
        while (made.size() < kSamples) {
            ltc_encoder_encode_frame(encoder);
            ltcsnd_sample_t* bytes = nullptr;
            const int count = ltc_encoder_get_bufferptr(encoder, &bytes, 1);
            for (int k = 0; k < count; ++k)
                made.push_back(static_cast<short>((bytes[k] - 128) * 256));
            ltc_encoder_inc_timecode(encoder);
        }
        ltc_encoder_free(encoder);
        made.resize(kSamples);
        return made;
    }();
    return samples;
}

// The bare loop: the buffers in chunks of 1024 at most, the words read after
// each chunk; the time of the last word's frame count.
std::int64_t LibraryPass(const std::vector<short>& samples)
{
    LTCDecoder* decoder = ltc_decoder_create(kRate / 25, 2);
    std::vector<short> chunk(kChunk);
    std::int64_t frames = 0;
    for (std::size_t buffer = 0; buffer + kBuffer <= samples.size(); buffer += kBuffer)
        for (std::size_t at = buffer; at < buffer + kBuffer; at += kChunk) {
            const std::size_t size = std::min(kChunk, buffer + kBuffer - at);
            std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(at), size, chunk.begin());
            ltc_decoder_write_s16(decoder, chunk.data(), size, static_cast<ltc_off_t>(at));
            LTCFrameExt word;
            bool first = true;
            while (ltc_decoder_read(decoder, &word) > 0)
                if (first) {
                    first = false;
                    SMPTETimecode time;
                    ltc_frame_to_time(&time, &word.ltc, 0);
                    frames = ((std::int64_t{time.hours} * 60 + time.mins) * 60 + time.secs) * 25 + time.frame;
                }
        }
    ltc_decoder_free(decoder);
    return frames;
}

void BM_Block(benchmark::State& state)
{
    const std::vector<short>& samples = Signal();
    DrivenBlock block("smpte_decoder", "Varlo");
    block.SetInt("output_correction_mode", 0);
    IDatatype* input = block.Feed("input", "pcm_audio_buffer", "base");
    auto info = CreateDatatypeInitInfoAs<IPCMAudioBufferInitInfo>(&Services(), "base", "pcm_audio_buffer");
    info->SetSampleRate(kRate);
    info->SetChannels(1);
    info->SetSampleFormat(PCM_FORMAT_16S);
    info->SetNumberOfSamples(kBuffer);
    input->Done();
    input->Init(info.get());
    if (!block.Start()) {
        state.SkipWithError("the decoder does not start");
        return;
    }
    auto& buffer = dynamic_cast<IPCMAudioBuffer&>(*input);
    auto* output = &dynamic_cast<ITime&>(*block.Output("output"));
    const auto pass = [&] {
        for (std::size_t at = 0; at + kBuffer <= samples.size(); at += kBuffer) {
            buffer.ConvertFrom16s(samples.data() + at, 1);
            Renew(input);
            block.Execute();
        }
    };
    pass();
    if (output->GetValue() != LibraryPass(samples) * 1000 / 25 * 10'000) {
        state.SkipWithError("the block's last time is not the library's");
        return;
    }
    for (auto _ : state)
        pass();
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(samples.size()));
}

void BM_Library(benchmark::State& state)
{
    const std::vector<short>& samples = Signal();
    for (auto _ : state)
        benchmark::DoNotOptimize(LibraryPass(samples));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(samples.size()));
}

BENCHMARK(BM_Block)->Name("ltc/10_minutes/block")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Library)->Name("ltc/10_minutes/library")->Unit(benchmark::kMillisecond);

}  // namespace ltc_decoder_bench
