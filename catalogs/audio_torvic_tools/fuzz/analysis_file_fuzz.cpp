// Feeds arbitrary bytes to the reader of the analysis files, as a stream in
// memory, at a sampling rate the first byte picks (the file is the rest).
// Checks beside memory safety: a refused file gives its reason and leaves
// the engine as it was; a file read has a hop of at least one sample, a
// frame of at least three hops, its frame count and values within the file.
// Then a few hops are played from it, moved up or down by a pitch factor.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogs/audio_torvic_tools/torvic_engine.h"

namespace {

using Qev::torvic::TorvicObject;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "analysis file fuzz: %s\n", what);
    std::abort();
}

constexpr std::int32_t kRates[] = {16000, 22050, 44100, 48000};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::int32_t rate = kRates[data[0] % 4];
    const bool upward = data[0] & 4;
    std::vector<std::uint8_t> file(data + 1, data + size);
    std::FILE* stream = fmemopen(file.empty() ? nullptr : file.data(), file.size(), "rb");
    if (!stream)
        return 0;
    TorvicObject engine;
    std::string reason;
    const int result = engine.LoadAnalysis(stream, rate, &reason);
    std::fclose(stream);
    if (result != 0) {
        if (result != -1 || reason.empty())
            Fail("a refused file gives -1 and a reason");
        if (engine.FrameCount() != 0 || engine.HopSize() != 0 || engine.FftSize() != 0)
            Fail("a refused file changed the engine");
        return 0;
    }
    const std::int64_t frames = engine.FrameCount();
    const std::int64_t partials = engine.PartialCount();
    if (engine.HopSize() < 1 || engine.FftSize() < 3 * engine.HopSize() || partials < 1 || frames < 0 ||
        engine.StoredFrames() != frames)
        Fail("a file read has a hop, a frame of three hops and its frames");
    if (16 + frames * partials * 8 > static_cast<std::int64_t>(file.size()))
        Fail("more frames read than the file holds");
    // Playing: kept to frames of 16384 samples, so that an input takes
    // little time.
    if (engine.FftSize() > 16384)
        return 0;
    std::vector<double> y(static_cast<std::size_t>(engine.HopSize()));
    engine.RewindPlayback();
    for (int hop = 0; hop < 6; ++hop)
        engine.SynthesizeHop(y.data(), hop % 2 ? 0.5 : 1.5, upward ? 2.0 : 0.5);
    return 0;
}
