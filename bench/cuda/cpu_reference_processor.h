#pragma once
// The CUDA processor of the CUDA benchmarks: one, on the CPU reference
// device (chosen for the whole process), made once and kept.
#include <memory>

#include "catalogs/cuda_computing_device/processor.h"
#include "libs/cuda_runtime/cuda_runtime.h"

namespace qev_cuda_bench {

inline Qev::CProcessorImpl* TheProcessor()
{
    namespace rt = Qev::cuda_runtime;
    static const std::unique_ptr<rt::IBackend> backend = rt::MakeCpuReferenceBackend();
    static const rt::ScopedBackend scoped(*backend);
    static Qev::CProcessorImpl* processor = [] {
        auto* made = new Qev::CProcessorImpl(0, 16, 16, 1, 0);
        made->AddRef();
        return made;
    }();
    return processor;
}

}  // namespace qev_cuda_bench
