// The CUDA backend, qev_cuda_backend.so: the layer's calls on the CUDA
// runtime library, which this part links. The layer loads the part (and with
// it the library) at its first call, not when a module binds; the build makes
// the part where it found a CUDA toolkit. The library's current calls stand
// for the older ones the layer offers: a launch through cudaLaunchKernel, the
// buffer objects through graphics resources, the OpenGL device through the
// device selection, the thread's exit through a device reset. The library's
// statuses are passed on with its texts, but for its invalid device, which is
// the layer's 10.
#include <cuda_gl_interop.h>
#include <cuda_runtime_api.h>

#include <cstring>
#include <map>
#include <mutex>

#include "common/base/export.h"
#include "libs/cuda_runtime/cuda_runtime.h"
#include "libs/cuda_runtime/gl_context.h"

namespace {

namespace rt = Qev::cuda_runtime;

rt::cudaError_t Status(cudaError_t status)
{
    return status == cudaErrorInvalidDevice ? rt::cudaErrorInvalidDevice : static_cast<rt::cudaError_t>(status);
}

dim3 Dim(rt::dim3 d) { return dim3(d.x, d.y, d.z); }

cudaMemcpyKind Kind(rt::cudaMemcpyKind kind) { return static_cast<cudaMemcpyKind>(kind); }

class CCudaBackend final : public rt::IBackend {
public:
    rt::cudaError_t GetDeviceCount(int* count) override { return Status(cudaGetDeviceCount(count)); }

    const char* GetErrorString(rt::cudaError_t error) override
    {
        return error == rt::cudaErrorInvalidDevice ? nullptr : cudaGetErrorString(static_cast<cudaError_t>(error));
    }

    rt::cudaError_t SetDevice(int device) override { return Status(cudaSetDevice(device)); }

    rt::cudaError_t GetDeviceProperties(rt::cudaDeviceProp* properties, int device) override
    {
        cudaDeviceProp library{};
        const cudaError_t status = cudaGetDeviceProperties(&library, device);
        *properties = rt::cudaDeviceProp{};
        if (status != cudaSuccess)
            return Status(status);
        std::memcpy(properties->name, library.name, sizeof properties->name - 1);
        properties->maxThreadsPerBlock = library.maxThreadsPerBlock;
        for (int i = 0; i < 3; ++i) {
            properties->maxThreadsDim[i] = library.maxThreadsDim[i];
            properties->maxGridSize[i] = library.maxGridSize[i];
        }
        return rt::cudaSuccess;
    }

    // Interoperability needs no device of its own any more: the selection binds it.
    rt::cudaError_t GLSetGLDevice(int device) override { return Status(cudaSetDevice(device)); }

    rt::cudaError_t Malloc(void** pointer, std::size_t bytes) override { return Status(cudaMalloc(pointer, bytes)); }

    rt::cudaError_t MallocPitch(void** pointer, std::size_t* pitch, std::size_t rowBytes, std::size_t rows) override
    {
        return Status(cudaMallocPitch(pointer, pitch, rowBytes, rows));
    }

    rt::cudaError_t Free(void* pointer) override { return Status(cudaFree(pointer)); }

    rt::cudaError_t Memcpy(void* destination, const void* source, std::size_t bytes,
                           rt::cudaMemcpyKind kind) override
    {
        return Status(cudaMemcpy(destination, source, bytes, Kind(kind)));
    }

    rt::cudaError_t Memcpy2D(void* destination, std::size_t destinationPitch, const void* source,
                             std::size_t sourcePitch, std::size_t rowBytes, std::size_t rows,
                             rt::cudaMemcpyKind kind) override
    {
        return Status(cudaMemcpy2D(destination, destinationPitch, source, sourcePitch, rowBytes, rows, Kind(kind)));
    }

    rt::cudaError_t Memset2D(void* destination, std::size_t pitch, int value, std::size_t rowBytes,
                             std::size_t rows) override
    {
        return Status(cudaMemset2D(destination, pitch, value, rowBytes, rows));
    }

    rt::cudaError_t GLRegisterBufferObject(unsigned int buffer) override
    {
        cudaGraphicsResource* resource = nullptr;
        const cudaError_t status = cudaGraphicsGLRegisterBuffer(&resource, buffer, cudaGraphicsRegisterFlagsNone);
        if (status == cudaSuccess) {
            const std::lock_guard lock(m_lock);
            m_resources[rt::CurrentGLBuffer(buffer)] = resource;
        }
        return Status(status);
    }

    rt::cudaError_t GLMapBufferObject(void** pointer, unsigned int buffer) override
    {
        cudaGraphicsResource* resource = Resource(buffer);
        if (!resource)
            return rt::cudaErrorInvalidResourceHandle;
        cudaError_t status = cudaGraphicsMapResources(1, &resource, nullptr);
        std::size_t bytes = 0;
        if (status == cudaSuccess)
            status = cudaGraphicsResourceGetMappedPointer(pointer, &bytes, resource);
        return Status(status);
    }

    rt::cudaError_t GLUnmapBufferObject(unsigned int buffer) override
    {
        cudaGraphicsResource* resource = Resource(buffer);
        if (!resource)
            return rt::cudaErrorInvalidResourceHandle;
        return Status(cudaGraphicsUnmapResources(1, &resource, nullptr));
    }

    rt::cudaError_t GLUnregisterBufferObject(unsigned int buffer) override
    {
        cudaGraphicsResource* resource = nullptr;
        {
            const std::lock_guard lock(m_lock);
            const auto found = m_resources.find(rt::CurrentGLBuffer(buffer));
            if (found == m_resources.end())
                return rt::cudaErrorInvalidResourceHandle;
            resource = found->second;
            m_resources.erase(found);
        }
        return Status(cudaGraphicsUnregisterResource(resource));
    }

    rt::cudaError_t LaunchKernel(const void* entry, const rt::KernelEntry*, rt::dim3 grid, rt::dim3 block,
                                 void** args) override
    {
        return Status(cudaLaunchKernel(entry, Dim(grid), Dim(block), args, 0, nullptr));
    }

    rt::cudaError_t ThreadExit() override { return Status(cudaDeviceReset()); }

private:
    cudaGraphicsResource* Resource(unsigned int buffer)
    {
        const std::lock_guard lock(m_lock);
        const auto found = m_resources.find(rt::CurrentGLBuffer(buffer));
        return found == m_resources.end() ? nullptr : found->second;
    }

    std::mutex m_lock;
    std::map<rt::GLBufferKey, cudaGraphicsResource*> m_resources;  // per (context, buffer)
};

}  // namespace

// The part's one export: a new backend, which the layer keeps.
QEV_EXTERN_C rt::IBackend* QevCudaBackend_Create() { return new CCudaBackend; }
