#pragma once
// What the image file benchmarks share: the frame sizes, the kinds of file,
// the folder of their files, the picture they hold, and the registration of
// the block's case beside OpenCV's for each kind and size
// (<prefix>/<kind>/<width>x<height>/<block|opencv>).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>

#include "common/files/test_folder.h"

namespace Qev::bench {

struct FrameSize {
    int width;
    int height;
};
inline constexpr FrameSize kFrameSizes[] = {{640, 480}, {1920, 1080}};

struct FileKind {
    const char* name;
    const char* extension;
    double tolerance;  // of the mean difference of a frame read from the file
};

inline const tqc::testing::TestFolder& BenchFolder()
{
    static const tqc::testing::TestFolder folder;
    return folder;
}

// A smooth BGR picture with grain, rows `step` bytes apart.
inline void DrawGrainedPicture(std::uint8_t* bytes, std::ptrdiff_t step, FrameSize size)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> grain(-12, 12);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            for (int c = 0; c < 3; ++c)
                bytes[y * step + x * 3 + c] = static_cast<std::uint8_t>(
                    std::clamp((x * (c + 1) / 4 + y * (3 - c) / 5) % 200 + 28 + grain(random), 0, 255));
}

using FileBench = void (*)(benchmark::State&, FileKind, FrameSize);

inline bool RegisterFileBenches(const char* prefix, std::span<const FileKind> kinds, FileBench block,
                                FileBench opencv)
{
    for (const FileKind& kind : kinds)
        for (const FrameSize& size : kFrameSizes) {
            const std::string name = std::string(prefix) + "/" + kind.name + "/" + std::to_string(size.width) + "x" +
                                     std::to_string(size.height);
            benchmark::RegisterBenchmark((name + "/block").c_str(), block, kind, size)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark((name + "/opencv").c_str(), opencv, kind, size)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    return true;
}

}  // namespace Qev::bench
