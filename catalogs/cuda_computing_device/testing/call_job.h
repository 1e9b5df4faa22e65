#pragma once
// For tests and benchmarks that run code on a CUDA processor's thread (where
// its OpenGL context is current): a call as a job, and the call run there and
// waited for (what it throws comes back as the processor gives it).
#include <functional>
#include <utility>

#include "catalogs/cuda_computing_device/cuda_processor.h"

namespace Qev::testing {

class CallJob final : public IJob {
public:
    explicit CallJob(std::function<void()> body) : m_body(std::move(body)) {}
    void Execute(std::int32_t*, std::int32_t) override { m_body(); }
    void Release(std::int32_t) override {}

private:
    std::function<void()> m_body;
};

inline void RunOn(IProcessor& processor, const std::function<void()>& body)
{
    CallJob job(body);
    processor.Execute(&job, 1);
}

}  // namespace Qev::testing
