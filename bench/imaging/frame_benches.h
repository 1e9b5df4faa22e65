#pragma once
// What the per-frame block benchmarks share: OpenCV's thread setting and the
// registration of the block's case beside OpenCV's for each operation, frame
// size and setting (<family>/<operation>/<width>x<height>/<1|all>/
// <block|opencv>; "1" runs OpenCV on one thread, "all" on all of them).
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <span>
#include <string>

#include "bench/imaging/image_file_bench.h"

namespace Qev::bench {

inline void SetOpenCvThreads(bool all) { cv::setNumThreads(all ? cv::getNumberOfCPUs() : 1); }

template <class Op>
using FrameBench = void (*)(benchmark::State&, Op, FrameSize, bool);

// Op has a name.
template <class Op>
bool RegisterFrameBenches(const char* family, std::span<const Op> ops, FrameBench<Op> block, FrameBench<Op> opencv)
{
    for (const bool all : {false, true})
        for (const Op& op : ops)
            for (const FrameSize& size : kFrameSizes) {
                const std::string name = std::string(family) + "/" + op.name + "/" + std::to_string(size.width) +
                                         "x" + std::to_string(size.height) + "/" + (all ? "all" : "1");
                benchmark::RegisterBenchmark((name + "/block").c_str(), block, op, size, all)
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime();
                benchmark::RegisterBenchmark((name + "/opencv").c_str(), opencv, op, size, all)
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime();
            }
    return true;
}

// The timed loop of one frame operation, counted in the frame's pixels.
template <class F>
void TimeFrames(benchmark::State& state, FrameSize size, F&& run)
{
    for (auto _ : state)
        run();
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

}  // namespace Qev::bench
