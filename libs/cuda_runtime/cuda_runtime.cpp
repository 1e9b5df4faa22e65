#include "libs/cuda_runtime/cuda_runtime.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <shared_mutex>

#include "common/system/part_on_first_use.h"

#ifndef QEV_CUDA_BACKEND
#define QEV_CUDA_BACKEND 0
#endif

namespace Qev::cuda_runtime {

namespace {

// The layer's state: the backend chosen at the first call (kept to the end of
// the process), a test's backend in its place, and the registered kernels.
struct Layer {
    std::once_flag chosen;
    std::unique_ptr<IBackend> own;
    IBackend* scoped = nullptr;
    std::shared_mutex kernelsLock;
    std::map<const void*, KernelEntry> kernels;
};

Layer& State()
{
    static Layer* layer = new Layer;  // never freed: modules may call while the process ends
    return *layer;
}

bool Simulated()
{
    const char* value = std::getenv("QEV_CUDA_SIMULATED");
    return value && std::strcmp(value, "1") == 0;
}

IBackend* Backend()
{
    Layer& layer = State();
    if (layer.scoped)
        return layer.scoped;
    std::call_once(layer.chosen, [&layer] { layer.own = MakeDefaultBackend(Simulated()); });
    return layer.own.get();
}

#if QEV_CUDA_BACKEND
// The CUDA backend's part (cuda_backend.cpp), beside this library: a path of
// its own, not the loader's search, which a process whose dlopen is wrapped
// (the sanitizers') makes from the wrapper's folder.
constexpr const char kBackendPartFile[] = "qev_cuda_backend.so";
constexpr const char kBackendCreateExport[] = "QevCudaBackend_Create";

std::string BackendPartFile()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&BackendPartFile), &info) == 0 || !info.dli_fname)
        return kBackendPartFile;
    return (std::filesystem::path(info.dli_fname).parent_path() / kBackendPartFile).string();
}

tqc::PartOnFirstUse& BackendPart()
{
    // Never destroyed: a module may call while the process ends.
    alignas(tqc::PartOnFirstUse) static unsigned char storage[sizeof(tqc::PartOnFirstUse)];
    static tqc::PartOnFirstUse* part = new (storage) tqc::PartOnFirstUse(&BackendPartFile, {kBackendCreateExport});
    return *part;
}
#endif

}  // namespace

bool HasCudaBackend() { return QEV_CUDA_BACKEND != 0; }

std::unique_ptr<IBackend> MakeCudaBackend()
{
#if QEV_CUDA_BACKEND
    try {
        using Create = IBackend* (*)();
        const auto create = reinterpret_cast<Create>(BackendPart().Exports()[0]);
        return std::unique_ptr<IBackend>(create());
    } catch (const tqc::PartLoadError&) {
        // No runtime library on this machine: no device.
        return nullptr;
    }
#else
    return nullptr;
#endif
}

std::unique_ptr<IBackend> MakeDefaultBackend(bool simulated)
{
    if (simulated)
        return MakeCpuReferenceBackend();
    return MakeCudaBackend();
}

ScopedBackend::ScopedBackend(IBackend& backend) : m_previous(State().scoped) { State().scoped = &backend; }

ScopedBackend::~ScopedBackend() { State().scoped = m_previous; }

cudaError_t cudaLoadRuntime() { return Backend() ? cudaSuccess : cudaErrorNoDevice; }

cudaError_t cudaGetDeviceCount(int* count)
{
    if (!count)
        return cudaErrorInvalidValue;
    *count = 0;
    IBackend* backend = Backend();
    return backend ? backend->GetDeviceCount(count) : cudaErrorNoDevice;
}

const char* cudaGetErrorString(cudaError_t error)
{
    if (IBackend* backend = Backend())
        if (const char* text = backend->GetErrorString(error))
            return text;
    switch (error) {
    case cudaSuccess:
        return "no error";
    case cudaErrorMemoryAllocation:
        return "out of memory";
    case cudaErrorLaunchFailure:
        return "unspecified launch failure";
    case cudaErrorInvalidDeviceFunction:
        return "invalid device function";
    case cudaErrorInvalidConfiguration:
        return "invalid configuration argument";
    case cudaErrorInvalidDevice:
        return "invalid device ordinal";
    case cudaErrorInvalidValue:
        return "invalid argument";
    case cudaErrorInvalidPitchValue:
        return "invalid pitch argument";
    case cudaErrorMapBufferObjectFailed:
        return "mapping of buffer object failed";
    case cudaErrorUnmapBufferObjectFailed:
        return "unmapping of buffer object failed";
    case cudaErrorInvalidDevicePointer:
        return "invalid device pointer";
    case cudaErrorInvalidMemcpyDirection:
        return "invalid copy direction for memcpy";
    case cudaErrorInvalidResourceHandle:
        return "invalid resource handle";
    case cudaErrorInsufficientDriver:
        return "CUDA driver version is insufficient for CUDA runtime version";
    case cudaErrorNoDevice:
        return "no CUDA-capable device is detected";
    default:
        return "unrecognized error code";
    }
}

// Each call on the backend, or cudaErrorNoDevice without one.
#define QEV_CUDA_CALL(call)                                   \
    do {                                                      \
        IBackend* backend = Backend();                        \
        return backend ? backend->call : cudaErrorNoDevice; \
    } while (false)

cudaError_t cudaSetDevice(int device) { QEV_CUDA_CALL(SetDevice(device)); }

cudaError_t cudaGetDeviceProperties(cudaDeviceProp* properties, int device)
{
    if (!properties)
        return cudaErrorInvalidValue;
    QEV_CUDA_CALL(GetDeviceProperties(properties, device));
}

cudaError_t cudaGLSetGLDevice(int device) { QEV_CUDA_CALL(GLSetGLDevice(device)); }

cudaError_t cudaMalloc(void** pointer, std::size_t bytes)
{
    if (!pointer)
        return cudaErrorInvalidValue;
    *pointer = nullptr;
    QEV_CUDA_CALL(Malloc(pointer, bytes));
}

cudaError_t cudaMallocPitch(void** pointer, std::size_t* pitch, std::size_t rowBytes, std::size_t rows)
{
    if (!pointer || !pitch)
        return cudaErrorInvalidValue;
    *pointer = nullptr;
    *pitch = 0;
    QEV_CUDA_CALL(MallocPitch(pointer, pitch, rowBytes, rows));
}

cudaError_t cudaFree(void* pointer) { QEV_CUDA_CALL(Free(pointer)); }

cudaError_t cudaMemcpy(void* destination, const void* source, std::size_t bytes, cudaMemcpyKind kind)
{
    QEV_CUDA_CALL(Memcpy(destination, source, bytes, kind));
}

cudaError_t cudaMemcpy2D(void* destination, std::size_t destinationPitch, const void* source,
                         std::size_t sourcePitch, std::size_t rowBytes, std::size_t rows, cudaMemcpyKind kind)
{
    QEV_CUDA_CALL(Memcpy2D(destination, destinationPitch, source, sourcePitch, rowBytes, rows, kind));
}

cudaError_t cudaMemset2D(void* destination, std::size_t pitch, int value, std::size_t rowBytes, std::size_t rows)
{
    QEV_CUDA_CALL(Memset2D(destination, pitch, value, rowBytes, rows));
}

cudaError_t cudaGLRegisterBufferObject(unsigned int buffer) { QEV_CUDA_CALL(GLRegisterBufferObject(buffer)); }

cudaError_t cudaGLMapBufferObject(void** pointer, unsigned int buffer)
{
    if (!pointer)
        return cudaErrorInvalidValue;
    *pointer = nullptr;
    QEV_CUDA_CALL(GLMapBufferObject(pointer, buffer));
}

cudaError_t cudaGLUnmapBufferObject(unsigned int buffer) { QEV_CUDA_CALL(GLUnmapBufferObject(buffer)); }

cudaError_t cudaGLUnregisterBufferObject(unsigned int buffer) { QEV_CUDA_CALL(GLUnregisterBufferObject(buffer)); }

cudaError_t cudaLaunchKernel(const void* entry, dim3 grid, dim3 block, void** args)
{
    Layer& layer = State();
    KernelEntry kernel;
    bool known = false;
    {
        const std::shared_lock lock(layer.kernelsLock);
        const auto found = layer.kernels.find(entry);
        if (found != layer.kernels.end()) {
            kernel = found->second;
            known = true;
        }
    }
    QEV_CUDA_CALL(LaunchKernel(entry, known ? &kernel : nullptr, grid, block, args));
}

cudaError_t cudaThreadExit() { QEV_CUDA_CALL(ThreadExit()); }

#undef QEV_CUDA_CALL

void cudaRegisterKernel(const KernelEntry& kernel)
{
    Layer& layer = State();
    const std::unique_lock lock(layer.kernelsLock);
    layer.kernels[kernel.entry] = kernel;
}

void cudaUnregisterKernel(const void* entry)
{
    Layer& layer = State();
    const std::unique_lock lock(layer.kernelsLock);
    layer.kernels.erase(entry);
}

}  // namespace Qev::cuda_runtime
