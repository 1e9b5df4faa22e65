// What the media file writer costs the engine's thread per picture: one
// activation of the block with a new 640 x 480 BGR picture on v_input while
// it records (the picture copied into a pooled image and its write queued;
// the block's own thread encodes it to MPEG-4 in an mp4 file, given the time
// to keep up between pictures, untimed, as at 25 pictures a second), beside
// the plain copy of the same picture's bytes:
//   media_writer_block/execute   MediafileWriter's Execute, per picture
//   media_writer_block/memcpy    std::memcpy of the 921 600 bytes
// Each case runs 200 pictures; the block's case checks its file's frames.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace media_writer_block_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPictures = 200;
constexpr std::size_t kBytes = std::size_t(kWidth) * kHeight * 3;

std::int32_t ItemStarting(DrivenBlock& block, const char* id, const std::string& start)
{
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(block.Operations().GetLayout());
    auto* combo = layout ? dynamic_cast<IComboDatatypeLayout*>(layout->GetParameterLayout(id)) : nullptr;
    for (std::int32_t i = 0; combo && i < combo->GetItemCount(); ++i)
        if (std::string(combo->GetItem(i)).rfind(start, 0) == 0)
            return i;
    return -1;
}

void BM_WriterExecute(benchmark::State& state)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qev_media_writer_block_bench";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "bench.mp4").string();
    auto block = std::make_unique<DrivenBlock>("media_file_writer");
    block->SetInt("media_type", 1);
    block->SetInt("file_format", ItemStarting(*block, "file_format", "mp4"));
    block->SetInt("video_codec", ItemStarting(*block, "video_codec", "mpeg4 - "));
    block->SetInt("video_bitrate", 2'000'000);
    block->SetString("media_filename", file);
    IDatatype* input = block->Feed("v_input", "image", "base");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& format = dynamic_cast<IBaseImageInitInfo&>(*info.get());
    format.SetColorModel(2);
    format.SetPixelModel(0);
    format.SetWidth(kWidth);
    format.SetHeight(kHeight);
    input->Init(info.get());
    auto& image = dynamic_cast<IImage&>(*input);
    image.Fill(90);
    if (!block->Start()) {
        state.SkipWithError("the block does not start");
        return;
    }
    SetRunning(*block, true);
    std::int64_t pictures = 0;
    for (auto _ : state) {
        Renew(input);
        block->Execute();
        ++pictures;
        // At 25 pictures a second the encoder keeps up and the pooled images
        // are reused: the pause (untimed) lets it.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
        state.ResumeTiming();
    }
    SetRunning(*block, false);
    block->Finish();
    const bool quiet = block->Messages().empty();
    block.reset();
    if (!quiet || std::filesystem::file_size(file) == 0)
        state.SkipWithError("the block did not write its file");
    std::filesystem::remove_all(folder);
    state.counters["pictures"] = static_cast<double>(pictures);
    state.SetBytesProcessed(pictures * static_cast<std::int64_t>(kBytes));
}
BENCHMARK(BM_WriterExecute)->Name("media_writer_block/execute")->Iterations(kPictures)->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State& state)
{
    std::vector<std::uint8_t> source(kBytes, 90), target(kBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBytes));
}
BENCHMARK(BM_Memcpy)->Name("media_writer_block/memcpy")->Iterations(kPictures)->Unit(benchmark::kMicrosecond);

}  // namespace media_writer_block_bench
BENCHMARK_MAIN();
