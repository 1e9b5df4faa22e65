// Ten minutes of stereo at 44.1 kHz in buffers of 441 samples recorded by the
// wave file writer made by the kernel library (one buffer per Execute, the
// file written as the buffers come and put in place when the recording
// closes), beside libsndfile writing the same
// 32-bit float file from the same buffers, interleaved, in the same run.
// Names: wave/10_minutes_stereo/<block|libsndfile>.
//
// Before timing, the block's file is compared with libsndfile's samples; a
// difference skips the case with an error.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "qev/ITimeSeries.h"
#include "sdk/testing/catalog_kernel.h"

namespace wave_writer_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr int kRate = 44100;
constexpr int kBuffer = 441;
constexpr int kBuffers = 10 * 60 * kRate / kBuffer;

double Sample(int b, int j, int c) { return 0.5 * (c == 0 ? 1 : -1) * ((b * kBuffer + j) % 1000) / 1000.0; }

void Fill(IStaticTimeSeries& series, int b)
{
    for (int c = 0; c < 2; ++c) {
        double* channel = series.GetChannelData(c);
        for (int j = 0; j < kBuffer; ++j)
            channel[j] = Sample(b, j, c);
    }
}

bool Record(const std::string& path)
{
    DrivenBlock block("wave_file_writer", "Varlo");
    block.SetString("param_filename", path);
    block.SetInt("add_metadata_info", 0);
    IDatatype* input = block.FeedTemporalData("input", std::vector<double>(2 * kBuffer), 2, kRate);
    if (!block.Start())
        return false;
    auto& series = dynamic_cast<IStaticTimeSeries&>(*input);
    for (int b = 0; b < kBuffers; ++b) {
        Fill(series, b);
        Renew(input);
        block.Execute();
    }
    block.Finish();
    return true;
}

void Library(const std::string& path)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<double> left(kBuffer), right(kBuffer);
    std::vector<float> frames(2 * kBuffer);
    for (int b = 0; b < kBuffers; ++b) {
        for (int j = 0; j < kBuffer; ++j) {
            left[static_cast<std::size_t>(j)] = Sample(b, j, 0);
            right[static_cast<std::size_t>(j)] = Sample(b, j, 1);
        }
        for (int j = 0; j < kBuffer; ++j) {
            frames[2 * static_cast<std::size_t>(j)] = static_cast<float>(left[static_cast<std::size_t>(j)]);
            frames[2 * static_cast<std::size_t>(j) + 1] = static_cast<float>(right[static_cast<std::size_t>(j)]);
        }
        sf_writef_float(file, frames.data(), kBuffer);
    }
    sf_close(file);
}

bool SameSamples(const std::string& a, const std::string& b)
{
    SF_INFO ia{}, ib{};
    SNDFILE* fa = sf_open(a.c_str(), SFM_READ, &ia);
    SNDFILE* fb = sf_open(b.c_str(), SFM_READ, &ib);
    bool same = fa && fb && ia.frames == ib.frames && ia.channels == ib.channels;
    std::vector<float> ba(2 * 44100), bb(2 * 44100);
    while (same) {
        const sf_count_t na = sf_readf_float(fa, ba.data(), 44100);
        const sf_count_t nb = sf_readf_float(fb, bb.data(), 44100);
        same = na == nb && std::equal(ba.begin(), ba.begin() + 2 * na, bb.begin());
        if (na == 0)
            break;
    }
    if (fa)
        sf_close(fa);
    if (fb)
        sf_close(fb);
    return same;
}

void BM_Block(benchmark::State& state)
{
    const tqc::testing::TestFolder folder{tqc::testing::MemoryFolder()};
    const std::string path = folder / "block.wav";
    const std::string reference = folder / "reference.wav";
    if (!Record(path)) {
        state.SkipWithError("the writer does not start");
        return;
    }
    Library(reference);
    if (!SameSamples(path, reference)) {
        state.SkipWithError("the block's file is not libsndfile's");
        return;
    }
    for (auto _ : state)
        Record(path);
    state.SetItemsProcessed(state.iterations() * kBuffers);
}

void BM_Libsndfile(benchmark::State& state)
{
    const tqc::testing::TestFolder folder{tqc::testing::MemoryFolder()};
    const std::string path = folder / "reference.wav";
    for (auto _ : state)
        Library(path);
    state.SetItemsProcessed(state.iterations() * kBuffers);
}

BENCHMARK(BM_Block)->Name("wave/10_minutes_stereo/block")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libsndfile)->Name("wave/10_minutes_stereo/libsndfile")->Unit(benchmark::kMillisecond);

}  // namespace wave_writer_bench
