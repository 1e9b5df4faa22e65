// The CUDA backend: the calls of the layer on the CUDA runtime library,
// loaded with dlopen at the first call (not when a module binds). The build
// compiles it where it found a CUDA toolkit (QEV_CUDA_BACKEND); the library's
// current calls stand for the older ones the layer offers: a launch through
// cudaLaunchKernel, the buffer objects through graphics resources, the OpenGL
// device through the device selection, the thread's exit through a device
// reset. The library's statuses are passed on, but for its invalid device
// (101 in its current numbering), which is the layer's 10.
#include "libs/cuda_runtime/cuda_runtime.h"

#if QEV_CUDA_BACKEND

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <mutex>
#include <type_traits>

namespace Qev::cuda_runtime {

namespace {

constexpr cudaError_t kLibraryInvalidDevice = 101;
// cudaDeviceAttr values.
constexpr int kAttrMaxThreadsPerBlock = 1;
constexpr int kAttrMaxBlockDimX = 2;
constexpr int kAttrMaxGridDimX = 5;

struct Library {
    using GetDeviceCount = int (*)(int*);
    using GetErrorString = const char* (*)(int);
    using SetDevice = int (*)(int);
    using DeviceGetAttribute = int (*)(int*, int, int);
    using GetDeviceProperties = int (*)(void*, int);
    using Malloc = int (*)(void**, std::size_t);
    using MallocPitch = int (*)(void**, std::size_t*, std::size_t, std::size_t);
    using Free = int (*)(void*);
    using Memcpy = int (*)(void*, const void*, std::size_t, int);
    using Memcpy2D = int (*)(void*, std::size_t, const void*, std::size_t, std::size_t, std::size_t, int);
    using GraphicsGLRegisterBuffer = int (*)(void**, unsigned int, unsigned int);
    using GraphicsMapResources = int (*)(int, void**, void*);
    using GraphicsResourceGetMappedPointer = int (*)(void**, std::size_t*, void*);
    using GraphicsUnmapResources = int (*)(int, void**, void*);
    using GraphicsUnregisterResource = int (*)(void*);
    using LaunchKernel = int (*)(const void*, dim3, dim3, void**, std::size_t, void*);
    using DeviceReset = int (*)();

    GetDeviceCount getDeviceCount = nullptr;
    GetErrorString getErrorString = nullptr;
    SetDevice setDevice = nullptr;
    DeviceGetAttribute deviceGetAttribute = nullptr;
    GetDeviceProperties getDeviceProperties = nullptr;
    Malloc malloc = nullptr;
    MallocPitch mallocPitch = nullptr;
    Free free = nullptr;
    Memcpy memcpy = nullptr;
    Memcpy2D memcpy2D = nullptr;
    GraphicsGLRegisterBuffer graphicsGLRegisterBuffer = nullptr;
    GraphicsMapResources graphicsMapResources = nullptr;
    GraphicsResourceGetMappedPointer graphicsResourceGetMappedPointer = nullptr;
    GraphicsUnmapResources graphicsUnmapResources = nullptr;
    GraphicsUnregisterResource graphicsUnregisterResource = nullptr;
    LaunchKernel launchKernel = nullptr;
    DeviceReset deviceReset = nullptr;

    bool Load()
    {
        void* handle = nullptr;
        for (const char* name : {"libcudart.so", "libcudart.so.12", "libcudart.so.11.0"})
            if ((handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)))
                break;
        if (!handle)
            return false;
        const auto symbol = [handle](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            return function != nullptr;
        };
        bool ok = symbol(getDeviceCount, "cudaGetDeviceCount") && symbol(getErrorString, "cudaGetErrorString") &&
                  symbol(setDevice, "cudaSetDevice") && symbol(deviceGetAttribute, "cudaDeviceGetAttribute") &&
                  symbol(malloc, "cudaMalloc") && symbol(mallocPitch, "cudaMallocPitch") &&
                  symbol(free, "cudaFree") && symbol(memcpy, "cudaMemcpy") && symbol(memcpy2D, "cudaMemcpy2D") &&
                  symbol(graphicsGLRegisterBuffer, "cudaGraphicsGLRegisterBuffer") &&
                  symbol(graphicsMapResources, "cudaGraphicsMapResources") &&
                  symbol(graphicsResourceGetMappedPointer, "cudaGraphicsResourceGetMappedPointer") &&
                  symbol(graphicsUnmapResources, "cudaGraphicsUnmapResources") &&
                  symbol(graphicsUnregisterResource, "cudaGraphicsUnregisterResource") &&
                  symbol(launchKernel, "cudaLaunchKernel") && symbol(deviceReset, "cudaDeviceReset");
        if (ok && !symbol(getDeviceProperties, "cudaGetDeviceProperties_v2"))
            ok = symbol(getDeviceProperties, "cudaGetDeviceProperties");
        return ok;
    }
};

cudaError_t Status(int status) { return status == kLibraryInvalidDevice ? cudaErrorInvalidDevice : status; }

class CCudaBackend final : public IBackend {
public:
    explicit CCudaBackend(const Library& library) : m_cuda(library) {}

    cudaError_t GetDeviceCount(int* count) override { return Status(m_cuda.getDeviceCount(count)); }

    const char* GetErrorString(cudaError_t error) override
    {
        return error == cudaErrorInvalidDevice ? nullptr : m_cuda.getErrorString(error);
    }

    cudaError_t SetDevice(int device) override { return Status(m_cuda.setDevice(device)); }

    cudaError_t GetDeviceProperties(cudaDeviceProp* properties, int device) override
    {
        *properties = cudaDeviceProp{};
        // The library's record begins with the name; it is larger in every
        // version than this buffer's first part.
        alignas(16) static thread_local unsigned char record[16384];
        std::memset(record, 0, sizeof record);
        int status = m_cuda.getDeviceProperties(record, device);
        if (status != 0)
            return Status(status);
        std::memcpy(properties->name, record, sizeof properties->name - 1);
        status = m_cuda.deviceGetAttribute(&properties->maxThreadsPerBlock, kAttrMaxThreadsPerBlock, device);
        for (int i = 0; i < 3 && status == 0; ++i)
            status = m_cuda.deviceGetAttribute(&properties->maxThreadsDim[i], kAttrMaxBlockDimX + i, device);
        for (int i = 0; i < 3 && status == 0; ++i)
            status = m_cuda.deviceGetAttribute(&properties->maxGridSize[i], kAttrMaxGridDimX + i, device);
        return Status(status);
    }

    cudaError_t GLSetGLDevice(int device) override { return Status(m_cuda.setDevice(device)); }

    cudaError_t Malloc(void** pointer, std::size_t bytes) override { return Status(m_cuda.malloc(pointer, bytes)); }

    cudaError_t MallocPitch(void** pointer, std::size_t* pitch, std::size_t rowBytes, std::size_t rows) override
    {
        return Status(m_cuda.mallocPitch(pointer, pitch, rowBytes, rows));
    }

    cudaError_t Free(void* pointer) override { return Status(m_cuda.free(pointer)); }

    cudaError_t Memcpy(void* destination, const void* source, std::size_t bytes, cudaMemcpyKind kind) override
    {
        return Status(m_cuda.memcpy(destination, source, bytes, kind));
    }

    cudaError_t Memcpy2D(void* destination, std::size_t destinationPitch, const void* source,
                         std::size_t sourcePitch, std::size_t rowBytes, std::size_t rows,
                         cudaMemcpyKind kind) override
    {
        return Status(m_cuda.memcpy2D(destination, destinationPitch, source, sourcePitch, rowBytes, rows, kind));
    }

    cudaError_t GLRegisterBufferObject(unsigned int buffer) override
    {
        void* resource = nullptr;
        const int status = m_cuda.graphicsGLRegisterBuffer(&resource, buffer, 0);
        if (status == 0) {
            const std::lock_guard lock(m_lock);
            m_resources[buffer] = resource;
        }
        return Status(status);
    }

    cudaError_t GLMapBufferObject(void** pointer, unsigned int buffer) override
    {
        void* resource = Resource(buffer);
        if (!resource)
            return cudaErrorInvalidResourceHandle;
        int status = m_cuda.graphicsMapResources(1, &resource, nullptr);
        std::size_t bytes = 0;
        if (status == 0)
            status = m_cuda.graphicsResourceGetMappedPointer(pointer, &bytes, resource);
        return Status(status);
    }

    cudaError_t GLUnmapBufferObject(unsigned int buffer) override
    {
        void* resource = Resource(buffer);
        if (!resource)
            return cudaErrorInvalidResourceHandle;
        return Status(m_cuda.graphicsUnmapResources(1, &resource, nullptr));
    }

    cudaError_t GLUnregisterBufferObject(unsigned int buffer) override
    {
        void* resource = nullptr;
        {
            const std::lock_guard lock(m_lock);
            const auto found = m_resources.find(buffer);
            if (found == m_resources.end())
                return cudaErrorInvalidResourceHandle;
            resource = found->second;
            m_resources.erase(found);
        }
        return Status(m_cuda.graphicsUnregisterResource(resource));
    }

    cudaError_t LaunchKernel(const void* entry, const KernelEntry*, dim3 grid, dim3 block, void** args) override
    {
        return Status(m_cuda.launchKernel(entry, grid, block, args, 0, nullptr));
    }

    cudaError_t ThreadExit() override { return Status(m_cuda.deviceReset()); }

private:
    void* Resource(unsigned int buffer)
    {
        const std::lock_guard lock(m_lock);
        const auto found = m_resources.find(buffer);
        return found == m_resources.end() ? nullptr : found->second;
    }

    Library m_cuda;
    std::mutex m_lock;
    std::map<unsigned int, void*> m_resources;
};

}  // namespace

bool HasCudaBackend() { return true; }

std::unique_ptr<IBackend> MakeCudaBackend()
{
    Library library;
    if (!library.Load())
        return nullptr;
    return std::make_unique<CCudaBackend>(library);
}

}  // namespace Qev::cuda_runtime

#else

namespace Qev::cuda_runtime {

bool HasCudaBackend() { return false; }

std::unique_ptr<IBackend> MakeCudaBackend() { return nullptr; }

}  // namespace Qev::cuda_runtime

#endif
