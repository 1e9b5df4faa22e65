#pragma once
// For the kernel catalogue's tests: the CPU reference device, keeping what
// the last launch was given.
#include <functional>
#include <memory>
#include <string>

#include "libs/cuda_runtime/cuda_runtime.h"

namespace cuda::testing {

namespace rt = Qev::cuda_runtime;

// The CPU reference device, keeping the entry, grid, block and argument
// addresses of the last launch.
class CRecordingBackend final : public rt::IBackend {
public:
    rt::cudaError_t GetDeviceCount(int* count) override { return m_cpu->GetDeviceCount(count); }
    const char* GetErrorString(rt::cudaError_t error) override { return m_cpu->GetErrorString(error); }
    rt::cudaError_t SetDevice(int device) override { return m_cpu->SetDevice(device); }
    rt::cudaError_t GetDeviceProperties(rt::cudaDeviceProp* properties, int device) override
    {
        return m_cpu->GetDeviceProperties(properties, device);
    }
    rt::cudaError_t GLSetGLDevice(int device) override { return m_cpu->GLSetGLDevice(device); }
    rt::cudaError_t Malloc(void** pointer, std::size_t bytes) override { return m_cpu->Malloc(pointer, bytes); }
    rt::cudaError_t MallocPitch(void** pointer, std::size_t* pitch, std::size_t rowBytes, std::size_t rows) override
    {
        return m_cpu->MallocPitch(pointer, pitch, rowBytes, rows);
    }
    rt::cudaError_t Free(void* pointer) override { return m_cpu->Free(pointer); }
    rt::cudaError_t Memcpy(void* destination, const void* source, std::size_t bytes, rt::cudaMemcpyKind kind) override
    {
        return m_cpu->Memcpy(destination, source, bytes, kind);
    }
    rt::cudaError_t Memcpy2D(void* destination, std::size_t destinationPitch, const void* source,
                             std::size_t sourcePitch, std::size_t rowBytes, std::size_t rows,
                             rt::cudaMemcpyKind kind) override
    {
        return m_cpu->Memcpy2D(destination, destinationPitch, source, sourcePitch, rowBytes, rows, kind);
    }
    rt::cudaError_t GLRegisterBufferObject(unsigned int buffer) override { return m_cpu->GLRegisterBufferObject(buffer); }
    rt::cudaError_t GLMapBufferObject(void** pointer, unsigned int buffer) override
    {
        return m_cpu->GLMapBufferObject(pointer, buffer);
    }
    rt::cudaError_t GLUnmapBufferObject(unsigned int buffer) override { return m_cpu->GLUnmapBufferObject(buffer); }
    rt::cudaError_t GLUnregisterBufferObject(unsigned int buffer) override
    {
        return m_cpu->GLUnregisterBufferObject(buffer);
    }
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
        return m_cpu->LaunchKernel(entry, kernel, grid, block, args);
    }
    rt::cudaError_t ThreadExit() override { return m_cpu->ThreadExit(); }

    int launches = 0;
    const void* lastEntry = nullptr;
    rt::dim3 lastGrid;
    rt::dim3 lastBlock;
    void** lastArgs = nullptr;  // valid during the launch only
    std::string lastName;
    std::function<void(void**)> onLaunch;

private:
    std::unique_ptr<rt::IBackend> m_cpu = rt::MakeCpuReferenceBackend();
};

}  // namespace cuda::testing
