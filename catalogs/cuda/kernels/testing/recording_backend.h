#pragma once
// For the kernel catalogue's tests: the CPU reference device, keeping what
// the last launch was given.
#include <functional>
#include <string>

#include "libs/cuda_runtime/cuda_runtime.h"
#include "libs/cuda_runtime/testing/forwarding_backend.h"

namespace cuda::testing {

namespace rt = Qev::cuda_runtime;

// The CPU reference device, keeping the entry, grid, block and argument
// addresses of the last launch.
class CRecordingBackend final : public rt::testing::CForwardingBackend {
public:
    rt::cudaError_t LaunchKernel(const void* entry, const rt::KernelEntry* kernel, rt::dim3 grid, rt::dim3 block,
                                 void** args) override
    {
        ++launches;
        lastEntry = entry;
        lastGrid = grid;
        lastBlock = block;
        lastArgs = args;
        lastName = kernel ? kernel->name : "";
        if (onLaunch)
            onLaunch(args);
        return CForwardingBackend::LaunchKernel(entry, kernel, grid, block, args);
    }

    int launches = 0;
    const void* lastEntry = nullptr;
    rt::dim3 lastGrid;
    rt::dim3 lastBlock;
    void** lastArgs = nullptr;  // valid during the launch only
    std::string lastName;
    std::function<void(void**)> onLaunch;
};

}  // namespace cuda::testing
