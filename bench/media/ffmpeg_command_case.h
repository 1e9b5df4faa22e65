#pragma once
// The baseline of the media reading benchmarks: the ffmpeg command decoding
// the whole file on one thread to BGR24 pictures (and 16-bit sound) into the
// null muxer, its rate counted in the file's pictures a second ("fps").
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/files/programs.h"

namespace media_bench {

inline void RunFFmpegDecoding(benchmark::State& state, const std::string& file, int frames)
{
    if (file.empty()) {
        state.SkipWithError("the ffmpeg command failed");
        return;
    }
    const std::vector<std::string> command = {QEV_FFMPEG, "-hide_banner", "-nostdin", "-loglevel", "error", "-threads", "1",
                                              "-i", file, "-pix_fmt", "bgr24", "-f", "null", "-"};
    for (auto _ : state) {
        if (tqc::RunProgram(command) != 0) {
            state.SkipWithError("the ffmpeg command failed");
            return;
        }
    }
    state.counters["fps"] = benchmark::Counter(double(frames) * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace media_bench
