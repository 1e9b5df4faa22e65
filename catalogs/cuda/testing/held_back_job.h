#pragma once
// For tests: a job that holds a CUDA processor's worker thread until the test
// lets it go (at most a minute), so that the jobs posted behind it wait.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>

#include "catalogs/cuda_computing_device/cuda_processor.h"

namespace Qev::cuda::testing {

struct HeldBack final : IJob {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    std::atomic<bool> finished{false};
    void Execute(std::int32_t*, std::int32_t) override
    {
        started.set_value();
        released.wait_for(std::chrono::seconds(60));
        finished = true;
    }
    void Release(std::int32_t) override {}
};

}  // namespace Qev::cuda::testing
