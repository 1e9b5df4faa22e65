#pragma once
// For tests: a backend that passes every call to the CPU reference device,
// for a test's backend to override the calls it watches or scripts.
#include <memory>

#include "libs/cuda_runtime/cuda_runtime.h"

namespace Qev::cuda_runtime::testing {

class CForwardingBackend : public IBackend {
public:
    cudaError_t GetDeviceCount(int* count) override { return m_cpu->GetDeviceCount(count); }
    const char* GetErrorString(cudaError_t error) override { return m_cpu->GetErrorString(error); }
    cudaError_t SetDevice(int device) override { return m_cpu->SetDevice(device); }
    cudaError_t GetDeviceProperties(cudaDeviceProp* properties, int device) override
    {
        return m_cpu->GetDeviceProperties(properties, device);
    }
    cudaError_t GLSetGLDevice(int device) override { return m_cpu->GLSetGLDevice(device); }
    cudaError_t Malloc(void** pointer, std::size_t bytes) override { return m_cpu->Malloc(pointer, bytes); }
    cudaError_t MallocPitch(void** pointer, std::size_t* pitch, std::size_t rowBytes, std::size_t rows) override
    {
        return m_cpu->MallocPitch(pointer, pitch, rowBytes, rows);
    }
    cudaError_t Free(void* pointer) override { return m_cpu->Free(pointer); }
    cudaError_t Memcpy(void* destination, const void* source, std::size_t bytes, cudaMemcpyKind kind) override
    {
        return m_cpu->Memcpy(destination, source, bytes, kind);
    }
    cudaError_t Memcpy2D(void* destination, std::size_t destinationPitch, const void* source, std::size_t sourcePitch,
                         std::size_t rowBytes, std::size_t rows, cudaMemcpyKind kind) override
    {
        return m_cpu->Memcpy2D(destination, destinationPitch, source, sourcePitch, rowBytes, rows, kind);
    }
    cudaError_t Memset2D(void* destination, std::size_t pitch, int value, std::size_t rowBytes,
                         std::size_t rows) override
    {
        return m_cpu->Memset2D(destination, pitch, value, rowBytes, rows);
    }
    cudaError_t GLRegisterBufferObject(unsigned int buffer) override { return m_cpu->GLRegisterBufferObject(buffer); }
    cudaError_t GLMapBufferObject(void** pointer, unsigned int buffer) override
    {
        return m_cpu->GLMapBufferObject(pointer, buffer);
    }
    cudaError_t GLUnmapBufferObject(unsigned int buffer) override { return m_cpu->GLUnmapBufferObject(buffer); }
    cudaError_t GLUnregisterBufferObject(unsigned int buffer) override
    {
        return m_cpu->GLUnregisterBufferObject(buffer);
    }
    cudaError_t LaunchKernel(const void* entry, const KernelEntry* kernel, dim3 grid, dim3 block,
                             void** args) override
    {
        return m_cpu->LaunchKernel(entry, kernel, grid, block, args);
    }
    cudaError_t ThreadExit() override { return m_cpu->ThreadExit(); }

private:
    std::unique_ptr<IBackend> m_cpu = MakeCpuReferenceBackend();
};

}  // namespace Qev::cuda_runtime::testing
