// Every frame of a C3D file of 50 labelled markers over 60,000 frames (float
// form, 48 MB) read by the C3D reader made by the kernel library, in Bang
// mode, one frame per Execute, its labelled set written each time: what a
// patch pays per frame. Beside it a plain reader of the same file that reads
// it frame after frame with fread and decodes the points into an array of
// doubles. Names: c3d/50_markers/<block|plain_reader>.
//
// Before timing, the block's points of the last frame are compared with the
// plain reader's; a difference skips the case with an error.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "catalogs/varlo/testing/c3d_writer.h"
#include "catalogs/varlo/testing/set_points.h"
#include "common/files/test_folder.h"
#include "sdk/testing/catalog_kernel.h"

namespace c3d_reader_bench {

using namespace Qev;
using namespace Qev::testing;
using Qev::varlo::testing::C3DWriter;

constexpr int kMarkers = 50;
constexpr int kFrames = 60'000;

struct File {
    tqc::testing::TestFolder folder{tqc::testing::MemoryFolder()};
    std::string path;
    std::size_t dataStart = 0;
    File()
    {
        C3DWriter writer;
        writer.points = kMarkers;
        writer.labelLength = 4;
        for (int i = 0; i < kMarkers; ++i)
            writer.labels.push_back("M" + std::to_string(i));
        writer.frames.resize(kFrames);
        for (int f = 0; f < kFrames; ++f)
            for (int i = 0; i < kMarkers; ++i)
                writer.frames[f].push_back({f * 0.001f, static_cast<float>(i), -f * 0.5f});
        const std::vector<std::uint8_t> bytes = writer.Bytes();
        dataStart = bytes.size() - writer.FrameSize() * kFrames;
        path = folder / "walk.c3d";
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
};

const File& TheFile()
{
    static const File file;
    return file;
}

// The plain reader: the frames in order, each decoded into xyz.
void PlainPass(const File& file, std::vector<double>& xyz)
{
    std::FILE* in = std::fopen(file.path.c_str(), "rb");
    std::fseek(in, static_cast<long>(file.dataStart), SEEK_SET);
    std::array<float, 4 * kMarkers> frame;
    for (int f = 0; f < kFrames; ++f) {
        if (std::fread(frame.data(), sizeof frame, 1, in) != 1)
            break;
        for (int i = 0; i < kMarkers; ++i) {
            xyz[3 * i] = frame[4 * i];
            xyz[3 * i + 1] = frame[4 * i + 1];
            xyz[3 * i + 2] = frame[4 * i + 2];
        }
        benchmark::DoNotOptimize(xyz.data());
        benchmark::ClobberMemory();
    }
    std::fclose(in);
}

void BM_Block(benchmark::State& state)
{
    const File& file = TheFile();
    DrivenBlock block("QualisysC3DReader", "Varlo");
    block.SetString("file_name", file.path);
    block.SetInt("read_mode", 0);
    IDatatype* trigger = block.Feed("input_read", "trigger");
    if (!block.Start()) {
        state.SkipWithError("the reader does not start");
        return;
    }
    IDatatype* output = block.Output("output_labelled_set");
    // One pass first: the last frame is checked against the plain reader's.
    for (int f = 0; f < kFrames; ++f) {
        Renew(trigger);
        block.Execute();
    }
    std::vector<double> xyz(3 * kMarkers);
    PlainPass(file, xyz);
    if (!varlo::testing::HoldsNumberedPoints(output, "M", kMarkers, xyz.data())) {
        state.SkipWithError("the points differ");
        return;
    }
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f) {
            Renew(trigger);
            block.Execute();
            benchmark::DoNotOptimize(output);
        }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_PlainReader(benchmark::State& state)
{
    const File& file = TheFile();
    std::vector<double> xyz(3 * kMarkers);
    for (auto _ : state)
        PlainPass(file, xyz);
    state.SetItemsProcessed(state.iterations() * kFrames);
}

BENCHMARK(BM_Block)->Name("c3d/50_markers/block")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReader)->Name("c3d/50_markers/plain_reader")->Unit(benchmark::kMillisecond);

}  // namespace c3d_reader_bench
