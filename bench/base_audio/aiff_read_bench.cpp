// AIFFReader reading a 10-minute 44.1 kHz stereo 16-bit AIFF file (written by
// sox when the run starts) as static PCM buffers of 1764 frames, beside
// libsndfile reading the same file into 1764-frame buffers of 16-bit samples,
// in the same run; per buffer, the file going round from its start at its end:
//   aiff_read/block      the block made by the kernel library, the interval on
//                        its input, driven through Execute as the engine does
//   aiff_read/libsndfile sf_readf_short of 1764 frames, sf_seek to the start
//                        at the end of the file
// Before timing, the block's first buffers are checked against libsndfile's;
// a mismatch skips the case with an error.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "catalogs/base_audio/testing/file_blocks.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "qev/IScalarDatatypes.h"

namespace aiff_read_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr int kFrames = 1764;
constexpr int kChannels = 2;
constexpr int kSeconds = 600;
constexpr std::int64_t kBuffers = std::int64_t{kSeconds} * 44100 / kFrames;

const std::string& SoundFile()
{
    static const tqc::testing::TestFolder folder;
    static const std::string path = [] {
        const std::string file = folder / "ten_minutes.aiff";
        tqc::testing::TestProcess sox({QEV_SOX, "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", file, "synth",
                                       std::to_string(kSeconds), "sine", "440", "sine", "661"},
                                      folder / "sox.out", folder / "sox.err");
        sox.Wait();
        return file;
    }();
    return path;
}

struct Reader {
    Reader()
    {
        block.SetInt("buffer_size_mode", 1);
        block.SetInt("interval_generation_mode", 1);
        block.SetInt("buffer_size", kFrames);
        block.SetString("filename", SoundFile());
        interval = dynamic_cast<IInt*>(block.Feed("interval", "int"));
        // The comment that sox leaves in the file is the one message.
        started = block.Start() && block.messages == std::vector<std::string>{"1: Comment000000= Processed by SoX"};
    }
    const std::int16_t* Read(std::int64_t i)
    {
        interval->SetValue(static_cast<std::int32_t>(i % kBuffers));
        Renew(interval);
        block.Execute();
        return static_cast<const std::int16_t*>(
            dynamic_cast<IPCMAudioBuffer&>(*block.Output("buffer")).GetBuffer());
    }
    DrivenBlock block{"aiffreader"};
    IInt* interval = nullptr;
    bool started = false;
};

struct SoundFileReader {
    SoundFileReader() { file = sf_open(SoundFile().c_str(), SFM_READ, &info); }
    ~SoundFileReader()
    {
        if (file)
            sf_close(file);
    }
    const std::int16_t* Read()
    {
        if (sf_readf_short(file, samples.data(), kFrames) < kFrames) {
            sf_seek(file, 0, SEEK_SET);
            sf_readf_short(file, samples.data(), kFrames);
        }
        return samples.data();
    }
    SF_INFO info{};
    SNDFILE* file = nullptr;
    std::vector<std::int16_t> samples = std::vector<std::int16_t>(kFrames * kChannels);
};

void BM_AiffReadBlock(benchmark::State& state)
{
    Reader reader;
    SoundFileReader check;
    if (!reader.started || !check.file) {
        state.SkipWithError("the reader or libsndfile could not open the file");
        return;
    }
    for (std::int64_t i = 0; i < 4; ++i)
        if (std::memcmp(reader.Read(i), check.Read(), kFrames * kChannels * 2) != 0) {
            state.SkipWithError("the block's samples are not libsndfile's");
            return;
        }
    std::int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.Read(i++));
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_AiffReadLibsndfile(benchmark::State& state)
{
    SoundFileReader reader;
    if (!reader.file) {
        state.SkipWithError("libsndfile could not open the file");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.Read());
    state.SetItemsProcessed(state.iterations() * kFrames);
}

BENCHMARK(BM_AiffReadBlock)->Name("aiff_read/block");
BENCHMARK(BM_AiffReadLibsndfile)->Name("aiff_read/libsndfile");

}  // namespace aiff_read_bench

BENCHMARK_MAIN();
