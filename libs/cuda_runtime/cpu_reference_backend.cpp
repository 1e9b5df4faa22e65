// The CPU reference device: one device whose memory is host memory and whose
// kernels are the registered CPU functions, run on the calling thread.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "libs/cuda_runtime/cuda_runtime.h"
#include "libs/cuda_runtime/gl_context.h"

namespace Qev::cuda_runtime {

namespace {

constexpr const char kDeviceName[] = "CPU reference device";
constexpr int kMaxThreadsPerBlock = 1024;
constexpr int kMaxThreadsDim[3] = {1024, 1024, 64};
constexpr int kMaxGridSize[3] = {2147483647, 65535, 65535};
// Rows of pitched memory start on multiples of this.
constexpr std::size_t kPitchAlignment = kDevicePitchAlignment;

// The OpenGL entry points of the buffer mapping, from the dispatch library,
// which calls the context current on the thread; loaded at the first mapping.
struct GlBufferCalls {
    using BindBuffer = void (*)(unsigned int, unsigned int);
    using GetIntegerv = void (*)(unsigned int, int*);
    using GetBufferParameteriv = void (*)(unsigned int, unsigned int, int*);
    using MapBuffer = void* (*)(unsigned int, unsigned int);
    using UnmapBuffer = unsigned char (*)(unsigned int);
    using IsBuffer = unsigned char (*)(unsigned int);
    BindBuffer bindBuffer = nullptr;
    GetIntegerv getIntegerv = nullptr;
    GetBufferParameteriv getBufferParameteriv = nullptr;
    MapBuffer mapBuffer = nullptr;
    UnmapBuffer unmapBuffer = nullptr;
    IsBuffer isBuffer = nullptr;
    bool loaded = false;
};

constexpr unsigned int kGlPixelUnpackBuffer = 0x88EC;
constexpr unsigned int kGlPixelUnpackBufferBinding = 0x88EF;
constexpr unsigned int kGlReadWrite = 0x88BA;
constexpr unsigned int kGlBufferSize = 0x8764;

const GlBufferCalls& Gl()
{
    static const GlBufferCalls calls = [] {
        GlBufferCalls result;
        void* library = dlopen("libOpenGL.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return result;
        result.bindBuffer = reinterpret_cast<GlBufferCalls::BindBuffer>(dlsym(library, "glBindBuffer"));
        result.getIntegerv = reinterpret_cast<GlBufferCalls::GetIntegerv>(dlsym(library, "glGetIntegerv"));
        result.getBufferParameteriv =
            reinterpret_cast<GlBufferCalls::GetBufferParameteriv>(dlsym(library, "glGetBufferParameteriv"));
        result.mapBuffer = reinterpret_cast<GlBufferCalls::MapBuffer>(dlsym(library, "glMapBuffer"));
        result.unmapBuffer = reinterpret_cast<GlBufferCalls::UnmapBuffer>(dlsym(library, "glUnmapBuffer"));
        result.isBuffer = reinterpret_cast<GlBufferCalls::IsBuffer>(dlsym(library, "glIsBuffer"));
        result.loaded = result.bindBuffer && result.getIntegerv && result.getBufferParameteriv && result.mapBuffer &&
                        result.unmapBuffer && result.isBuffer;
        return result;
    }();
    return calls;
}

// Binds a buffer to the pixel unpack target for its life, then the one bound
// before.
class UnpackBinding {
public:
    explicit UnpackBinding(unsigned int buffer)
    {
        Gl().getIntegerv(kGlPixelUnpackBufferBinding, &m_previous);
        Gl().bindBuffer(kGlPixelUnpackBuffer, buffer);
    }
    ~UnpackBinding() { Gl().bindBuffer(kGlPixelUnpackBuffer, static_cast<unsigned int>(m_previous)); }
    UnpackBinding(const UnpackBinding&) = delete;
    UnpackBinding& operator=(const UnpackBinding&) = delete;

private:
    int m_previous = 0;
};

class CCpuReferenceBackend final : public IBackend {
public:
    ~CCpuReferenceBackend() override
    {
        for (const auto& [begin, bytes] : m_allocations)
            std::free(reinterpret_cast<void*>(begin));
    }

    cudaError_t GetDeviceCount(int* count) override
    {
        *count = 1;
        return cudaSuccess;
    }

    const char* GetErrorString(cudaError_t) override { return nullptr; }

    cudaError_t SetDevice(int device) override { return device == 0 ? cudaSuccess : cudaErrorInvalidDevice; }

    cudaError_t GetDeviceProperties(cudaDeviceProp* properties, int device) override
    {
        if (device != 0)
            return cudaErrorInvalidDevice;
        *properties = cudaDeviceProp{};
        std::memcpy(properties->name, kDeviceName, sizeof kDeviceName);
        properties->maxThreadsPerBlock = kMaxThreadsPerBlock;
        for (int i = 0; i < 3; ++i) {
            properties->maxThreadsDim[i] = kMaxThreadsDim[i];
            properties->maxGridSize[i] = kMaxGridSize[i];
        }
        return cudaSuccess;
    }

    cudaError_t GLSetGLDevice(int device) override { return device == 0 ? cudaSuccess : cudaErrorInvalidDevice; }

    cudaError_t Malloc(void** pointer, std::size_t bytes) override { return Allocate(pointer, bytes); }

    cudaError_t MallocPitch(void** pointer, std::size_t* pitch, std::size_t rowBytes, std::size_t rows) override
    {
        if (rowBytes > SIZE_MAX - kPitchAlignment)
            return cudaErrorMemoryAllocation;
        const std::size_t aligned = (rowBytes + kPitchAlignment - 1) / kPitchAlignment * kPitchAlignment;
        if (rows != 0 && aligned > SIZE_MAX / rows)
            return cudaErrorMemoryAllocation;
        const cudaError_t result = Allocate(pointer, aligned * rows);
        if (result == cudaSuccess)
            *pitch = aligned;
        return result;
    }

    cudaError_t Free(void* pointer) override
    {
        if (!pointer)
            return cudaSuccess;
        const std::lock_guard lock(m_lock);
        const auto found = m_allocations.find(reinterpret_cast<std::uintptr_t>(pointer));
        if (found == m_allocations.end())
            return cudaErrorInvalidDevicePointer;
        m_allocations.erase(found);
        std::free(pointer);
        return cudaSuccess;
    }

    cudaError_t Memcpy(void* destination, const void* source, std::size_t bytes, cudaMemcpyKind kind) override
    {
        return Memcpy2D(destination, bytes, source, bytes, bytes, 1, kind);
    }

    cudaError_t Memcpy2D(void* destination, std::size_t destinationPitch, const void* source,
                         std::size_t sourcePitch, std::size_t rowBytes, std::size_t rows,
                         cudaMemcpyKind kind) override
    {
        if (kind < cudaMemcpyHostToHost || kind > cudaMemcpyDeviceToDevice)
            return cudaErrorInvalidMemcpyDirection;
        if (rowBytes > destinationPitch || rowBytes > sourcePitch)
            return cudaErrorInvalidPitchValue;
        if (rowBytes == 0 || rows == 0)
            return cudaSuccess;
        if (!destination || !source)
            return cudaErrorInvalidValue;
        // The bytes that the copy reaches on either side.
        if (rows - 1 > (SIZE_MAX - rowBytes) / destinationPitch || rows - 1 > (SIZE_MAX - rowBytes) / sourcePitch)
            return cudaErrorInvalidValue;
        const std::size_t destinationExtent = (rows - 1) * destinationPitch + rowBytes;
        const std::size_t sourceExtent = (rows - 1) * sourcePitch + rowBytes;
        const bool destinationOnDevice = kind == cudaMemcpyHostToDevice || kind == cudaMemcpyDeviceToDevice;
        const bool sourceOnDevice = kind == cudaMemcpyDeviceToHost || kind == cudaMemcpyDeviceToDevice;
        {
            const std::lock_guard lock(m_lock);
            if ((destinationOnDevice && !OnDevice(destination, destinationExtent)) ||
                (sourceOnDevice && !OnDevice(source, sourceExtent)))
                return cudaErrorInvalidValue;
        }
        auto* to = static_cast<unsigned char*>(destination);
        const auto* from = static_cast<const unsigned char*>(source);
        if (destinationPitch == rowBytes && sourcePitch == rowBytes) {
            std::memmove(to, from, rowBytes * rows);
            return cudaSuccess;
        }
        for (std::size_t row = 0; row < rows; ++row)
            std::memmove(to + row * destinationPitch, from + row * sourcePitch, rowBytes);
        return cudaSuccess;
    }

    cudaError_t Memset2D(void* destination, std::size_t pitch, int value, std::size_t rowBytes,
                         std::size_t rows) override
    {
        if (rowBytes > pitch)
            return cudaErrorInvalidPitchValue;
        if (rowBytes == 0 || rows == 0)
            return cudaSuccess;
        if (!destination || rows - 1 > (SIZE_MAX - rowBytes) / pitch)
            return cudaErrorInvalidValue;
        {
            const std::lock_guard lock(m_lock);
            if (!OnDevice(destination, (rows - 1) * pitch + rowBytes))
                return cudaErrorInvalidValue;
        }
        auto* to = static_cast<unsigned char*>(destination);
        for (std::size_t row = 0; row < rows; ++row)
            std::memset(to + row * pitch, value, rowBytes);
        return cudaSuccess;
    }

    cudaError_t GLRegisterBufferObject(unsigned int buffer) override
    {
        if (!Gl().loaded || buffer == 0 || !Gl().isBuffer(buffer))
            return cudaErrorInvalidValue;
        const std::lock_guard lock(m_lock);
        m_buffers[CurrentGLBuffer(buffer)] = Mapping{};
        return cudaSuccess;
    }

    cudaError_t GLMapBufferObject(void** pointer, unsigned int buffer) override
    {
        const std::lock_guard lock(m_lock);
        const auto found = m_buffers.find(CurrentGLBuffer(buffer));
        if (found == m_buffers.end())
            return cudaErrorInvalidResourceHandle;
        if (found->second.address != 0)
            return cudaErrorMapBufferObjectFailed;
        const UnpackBinding binding(buffer);
        int bytes = 0;
        Gl().getBufferParameteriv(kGlPixelUnpackBuffer, kGlBufferSize, &bytes);
        void* mapped = Gl().mapBuffer(kGlPixelUnpackBuffer, kGlReadWrite);
        if (!mapped)
            return cudaErrorMapBufferObjectFailed;
        // While mapped, the buffer is device memory to the copies, as a
        // mapped buffer of a real device is.
        found->second =
            Mapping{reinterpret_cast<std::uintptr_t>(mapped), static_cast<std::size_t>(bytes > 0 ? bytes : 0)};
        *pointer = mapped;
        return cudaSuccess;
    }

    cudaError_t GLUnmapBufferObject(unsigned int buffer) override
    {
        const std::lock_guard lock(m_lock);
        const auto found = m_buffers.find(CurrentGLBuffer(buffer));
        if (found == m_buffers.end())
            return cudaErrorInvalidResourceHandle;
        if (found->second.address == 0)
            return cudaErrorUnmapBufferObjectFailed;
        const UnpackBinding binding(buffer);
        found->second = Mapping{};
        return Gl().unmapBuffer(kGlPixelUnpackBuffer) ? cudaSuccess : cudaErrorUnmapBufferObjectFailed;
    }

    cudaError_t GLUnregisterBufferObject(unsigned int buffer) override
    {
        const std::lock_guard lock(m_lock);
        const auto found = m_buffers.find(CurrentGLBuffer(buffer));
        if (found == m_buffers.end())
            return cudaErrorInvalidResourceHandle;
        if (found->second.address != 0) {
            const UnpackBinding binding(buffer);
            Gl().unmapBuffer(kGlPixelUnpackBuffer);
        }
        m_buffers.erase(found);
        return cudaSuccess;
    }

    cudaError_t LaunchKernel(const void*, const KernelEntry* kernel, dim3 grid, dim3 block, void** args) override
    {
        if (!kernel || !kernel->cpu)
            return cudaErrorInvalidDeviceFunction;
        const unsigned long long threads =
            static_cast<unsigned long long>(block.x) * block.y * block.z;
        if (grid.x == 0 || grid.y == 0 || grid.z == 0 || threads == 0 || threads > kMaxThreadsPerBlock ||
            block.x > unsigned(kMaxThreadsDim[0]) || block.y > unsigned(kMaxThreadsDim[1]) ||
            block.z > unsigned(kMaxThreadsDim[2]) || grid.x > unsigned(kMaxGridSize[0]) ||
            grid.y > unsigned(kMaxGridSize[1]) || grid.z > unsigned(kMaxGridSize[2]))
            return cudaErrorInvalidConfiguration;
        try {
            kernel->cpu(grid, block, args);
        } catch (...) {
            return cudaErrorLaunchFailure;
        }
        return cudaSuccess;
    }

    cudaError_t ThreadExit() override { return cudaSuccess; }

private:
    cudaError_t Allocate(void** pointer, std::size_t bytes)
    {
        // Every allocation starts on a pitch boundary and has at least one byte.
        const std::size_t size = bytes == 0 ? kPitchAlignment
                                            : (bytes + kPitchAlignment - 1) / kPitchAlignment * kPitchAlignment;
        if (size < bytes)
            return cudaErrorMemoryAllocation;
        void* memory = std::aligned_alloc(kPitchAlignment, size);
        if (!memory)
            return cudaErrorMemoryAllocation;
        const std::lock_guard lock(m_lock);
        m_allocations[reinterpret_cast<std::uintptr_t>(memory)] = bytes;
        *pointer = memory;
        return cudaSuccess;
    }

    // Whether [pointer, pointer + extent) lies within one allocation (m_lock held).
    // Mapped buffers count as allocations while they are mapped.
    bool OnDevice(const void* pointer, std::size_t extent) const
    {
        const auto address = reinterpret_cast<std::uintptr_t>(pointer);
        const auto within = [&](std::uintptr_t begin, std::size_t bytes) {
            const std::uintptr_t offset = address - begin;
            return address >= begin && offset <= bytes && extent <= bytes - offset;
        };
        for (const auto& [buffer, mapping] : m_buffers)
            if (mapping.address != 0 && within(mapping.address, mapping.bytes))
                return true;
        auto found = m_allocations.upper_bound(address);
        if (found == m_allocations.begin())
            return false;
        --found;
        return within(found->first, found->second);
    }

    struct Mapping {
        std::uintptr_t address = 0;  // 0: not mapped
        std::size_t bytes = 0;
    };

    std::mutex m_lock;
    std::map<std::uintptr_t, std::size_t> m_allocations;  // begin -> bytes asked for
    std::map<GLBufferKey, Mapping> m_buffers;  // registered (context, buffer) -> its mapping
};

}  // namespace

std::unique_ptr<IBackend> MakeCpuReferenceBackend() { return std::make_unique<CCpuReferenceBackend>(); }

}  // namespace Qev::cuda_runtime
