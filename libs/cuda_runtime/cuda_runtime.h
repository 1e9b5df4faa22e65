#pragma once
// The CUDA runtime as the CUDA modules call it: device enumeration and
// selection, OpenGL interoperability, pitched and plain device memory and the
// copies between it and the host, kernel launches and the registration of the
// kernels. One state per process (this is a shared library, linked by the
// modules that compute on a CUDA device); every call returns a CUDA status,
// 0 for success.
//
// The calls go to one backend, chosen at the first call:
// - the CPU reference device, when QEV_CUDA_SIMULATED=1: one device,
//   "CPU reference device" (1024 threads per block, 1024 along x); its
//   device memory is host memory whose rows start every pitch bytes, the
//   pitch a multiple of 256; a launch runs the kernel's CPU function on the
//   calling thread, in the order of the launches; the OpenGL binding of
//   device 0 succeeds and a registered buffer object maps to the memory of the
//   buffer in the OpenGL context current on the calling thread;
// - the CUDA runtime library, where the build found a CUDA toolkit: the part
//   qev_cuda_backend.so beside this library, which links it, is loaded at the
//   first call (common/system/part_on_first_use.h); on a machine without a
//   GPU the library answers every call with its own error, which is passed
//   on;
// - otherwise none: every call answers cudaErrorNoDevice (100, "no
//   CUDA-capable device is detected").
// Tests put a backend of their own in place (ScopedBackend).
#include <cstddef>
#include <memory>

#include "common/base/export.h"

namespace Qev::cuda_runtime {

using cudaError_t = int;

// The statuses that the callers and the backends of this tree name.
// Rows of pitched device memory start on multiples of this (the reference
// device's; a device's own pitch is no smaller): what a pitched image takes
// is worked out with it before it is asked for.
inline constexpr std::size_t kDevicePitchAlignment = 256;

inline constexpr cudaError_t cudaSuccess = 0;
inline constexpr cudaError_t cudaErrorMemoryAllocation = 2;
inline constexpr cudaError_t cudaErrorLaunchFailure = 4;
inline constexpr cudaError_t cudaErrorInvalidDeviceFunction = 8;
inline constexpr cudaError_t cudaErrorInvalidConfiguration = 9;
inline constexpr cudaError_t cudaErrorInvalidDevice = 10;
inline constexpr cudaError_t cudaErrorInvalidValue = 11;
inline constexpr cudaError_t cudaErrorInvalidPitchValue = 12;
inline constexpr cudaError_t cudaErrorMapBufferObjectFailed = 14;
inline constexpr cudaError_t cudaErrorUnmapBufferObjectFailed = 15;
inline constexpr cudaError_t cudaErrorInvalidDevicePointer = 17;
inline constexpr cudaError_t cudaErrorInvalidMemcpyDirection = 21;
inline constexpr cudaError_t cudaErrorInvalidResourceHandle = 33;
inline constexpr cudaError_t cudaErrorInsufficientDriver = 35;
inline constexpr cudaError_t cudaErrorNoDevice = 100;

enum cudaMemcpyKind : int {
    cudaMemcpyHostToHost = 0,
    cudaMemcpyHostToDevice = 1,
    cudaMemcpyDeviceToHost = 2,
    cudaMemcpyDeviceToDevice = 3,
};

struct dim3 {
    unsigned int x = 1;
    unsigned int y = 1;
    unsigned int z = 1;
};

// What the callers read of a device.
struct cudaDeviceProp {
    char name[256] = {};
    int maxThreadsPerBlock = 0;
    int maxThreadsDim[3] = {0, 0, 0};
    int maxGridSize[3] = {0, 0, 0};
};

// The CPU function of a kernel: the launch's grid and block and the addresses
// of its arguments, in the order of the kernel's parameters.
using CpuKernel = void (*)(dim3 grid, dim3 block, void** args);

// A kernel as the launches name it: its host entry (the address that the
// launchers pass), its name and its CPU function.
struct KernelEntry {
    const void* entry = nullptr;
    const char* name = nullptr;
    CpuKernel cpu = nullptr;
};

// One backend: the calls below, made on it by the layer.
class QEV_EXPORT IBackend {
public:
    virtual ~IBackend() = default;
    virtual cudaError_t GetDeviceCount(int* count) = 0;
    // The text of a status of this backend; null when it has none of its own.
    virtual const char* GetErrorString(cudaError_t error) = 0;
    virtual cudaError_t SetDevice(int device) = 0;
    virtual cudaError_t GetDeviceProperties(cudaDeviceProp* properties, int device) = 0;
    virtual cudaError_t GLSetGLDevice(int device) = 0;
    virtual cudaError_t Malloc(void** pointer, std::size_t bytes) = 0;
    virtual cudaError_t MallocPitch(void** pointer, std::size_t* pitch, std::size_t rowBytes, std::size_t rows) = 0;
    virtual cudaError_t Free(void* pointer) = 0;
    virtual cudaError_t Memcpy(void* destination, const void* source, std::size_t bytes, cudaMemcpyKind kind) = 0;
    virtual cudaError_t Memcpy2D(void* destination, std::size_t destinationPitch, const void* source,
                                 std::size_t sourcePitch, std::size_t rowBytes, std::size_t rows,
                                 cudaMemcpyKind kind) = 0;
    // Every byte of rows x rowBytes at the pitch set to the value.
    virtual cudaError_t Memset2D(void* destination, std::size_t pitch, int value, std::size_t rowBytes,
                                 std::size_t rows) = 0;
    virtual cudaError_t GLRegisterBufferObject(unsigned int buffer) = 0;
    virtual cudaError_t GLMapBufferObject(void** pointer, unsigned int buffer) = 0;
    virtual cudaError_t GLUnmapBufferObject(unsigned int buffer) = 0;
    virtual cudaError_t GLUnregisterBufferObject(unsigned int buffer) = 0;
    // kernel: the registered kernel of the entry, null when none is.
    virtual cudaError_t LaunchKernel(const void* entry, const KernelEntry* kernel, dim3 grid, dim3 block,
                                     void** args) = 0;
    virtual cudaError_t ThreadExit() = 0;
};

// The backends this build has, made anew (the layer keeps the one it chose).
QEV_EXPORT std::unique_ptr<IBackend> MakeCpuReferenceBackend();
// The CUDA runtime library's (its part loaded the first time), or none where
// the build has no CUDA backend or the part or the library cannot be loaded
// (the layer then answers cudaErrorNoDevice).
QEV_EXPORT std::unique_ptr<IBackend> MakeCudaBackend();
// Whether the build has the CUDA backend.
QEV_EXPORT bool HasCudaBackend();
// The backend the layer chooses when no test chose one: the CPU reference
// device when simulated, else the CUDA runtime library's, else none (null).
QEV_EXPORT std::unique_ptr<IBackend> MakeDefaultBackend(bool simulated);

// A test's backend in place of the layer's for the life of this object (the
// layer's own comes back afterwards). One at a time; not while calls run.
class QEV_EXPORT ScopedBackend {
public:
    explicit ScopedBackend(IBackend& backend);
    ~ScopedBackend();
    ScopedBackend(const ScopedBackend&) = delete;
    ScopedBackend& operator=(const ScopedBackend&) = delete;

private:
    IBackend* m_previous;
};

// Loads the backend now (the CUDA runtime library where it is the one): the
// first processor calls it, so that nothing is loaded before it. Returns the
// status of the choice: 0, or cudaErrorNoDevice when none is usable.
QEV_EXPORT cudaError_t cudaLoadRuntime();

QEV_EXPORT cudaError_t cudaGetDeviceCount(int* count);
QEV_EXPORT const char* cudaGetErrorString(cudaError_t error);
QEV_EXPORT cudaError_t cudaSetDevice(int device);
QEV_EXPORT cudaError_t cudaGetDeviceProperties(cudaDeviceProp* properties, int device);
QEV_EXPORT cudaError_t cudaGLSetGLDevice(int device);
QEV_EXPORT cudaError_t cudaMalloc(void** pointer, std::size_t bytes);
QEV_EXPORT cudaError_t cudaMallocPitch(void** pointer, std::size_t* pitch, std::size_t rowBytes, std::size_t rows);
QEV_EXPORT cudaError_t cudaFree(void* pointer);
QEV_EXPORT cudaError_t cudaMemcpy(void* destination, const void* source, std::size_t bytes, cudaMemcpyKind kind);
QEV_EXPORT cudaError_t cudaMemcpy2D(void* destination, std::size_t destinationPitch, const void* source,
                                    std::size_t sourcePitch, std::size_t rowBytes, std::size_t rows,
                                    cudaMemcpyKind kind);
QEV_EXPORT cudaError_t cudaMemset2D(void* destination, std::size_t pitch, int value, std::size_t rowBytes,
                                    std::size_t rows);
QEV_EXPORT cudaError_t cudaGLRegisterBufferObject(unsigned int buffer);
QEV_EXPORT cudaError_t cudaGLMapBufferObject(void** pointer, unsigned int buffer);
QEV_EXPORT cudaError_t cudaGLUnmapBufferObject(unsigned int buffer);
QEV_EXPORT cudaError_t cudaGLUnregisterBufferObject(unsigned int buffer);
// Queues one launch of the kernel of that host entry (on the CPU reference
// device: runs it now, on the calling thread).
QEV_EXPORT cudaError_t cudaLaunchKernel(const void* entry, dim3 grid, dim3 block, void** args);
QEV_EXPORT cudaError_t cudaThreadExit();

// Makes a kernel known by its host entry, with its CPU function; a second
// registration of the same entry replaces the first. Modules register their
// kernels when they are loaded and withdraw them when they are unloaded.
QEV_EXPORT void cudaRegisterKernel(const KernelEntry& kernel);
QEV_EXPORT void cudaUnregisterKernel(const void* entry);

}  // namespace Qev::cuda_runtime
