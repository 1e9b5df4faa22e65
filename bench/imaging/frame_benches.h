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

// A block's case ("<name>/block/threads:1") beside OpenCV's, which runs on
// one thread and on all ("<name>/opencv/threads:1" and ".../threads:0"; the
// OpenCV function takes its thread count from state.range(0)).
template <class... Args, class... Values>
void RegisterBlockBesideOpenCv(const std::string& name, void (*block)(benchmark::State&, Args...),
                               void (*opencv)(benchmark::State&, Args...), Values&&... args)
{
    benchmark::RegisterBenchmark((name + "/block/threads:1").c_str(), block, args...)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((name + "/opencv").c_str(), opencv, args...)
        ->ArgName("threads")
        ->Arg(1)
        ->Arg(0)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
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
