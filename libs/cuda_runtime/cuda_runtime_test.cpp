#include "libs/cuda_runtime/cuda_runtime.h"

#include <gtest/gtest.h>
#include <link.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace Qev::cuda_runtime {
namespace {

class CpuReferenceDevice : public ::testing::Test {
protected:
    std::unique_ptr<IBackend> m_backend = MakeCpuReferenceBackend();
    ScopedBackend m_scoped{*m_backend};
};

TEST_F(CpuReferenceDevice, IsOneDeviceWithItsLimits)
{
    int count = -1;
    ASSERT_EQ(cudaGetDeviceCount(&count), cudaSuccess);
    EXPECT_EQ(count, 1);
    cudaDeviceProp properties;
    ASSERT_EQ(cudaGetDeviceProperties(&properties, 0), cudaSuccess);
    EXPECT_STREQ(properties.name, "CPU reference device");
    EXPECT_EQ(properties.maxThreadsDim[0], 1024);
    EXPECT_EQ(properties.maxThreadsPerBlock, 1024);
    EXPECT_EQ(cudaSetDevice(0), cudaSuccess);
    EXPECT_EQ(cudaGLSetGLDevice(0), cudaSuccess);
    EXPECT_EQ(cudaSetDevice(1), cudaErrorInvalidDevice);
    EXPECT_EQ(cudaGLSetGLDevice(2), cudaErrorInvalidDevice);
    EXPECT_EQ(cudaGetDeviceProperties(&properties, 1), cudaErrorInvalidDevice);
    EXPECT_EQ(cudaThreadExit(), cudaSuccess);
}

TEST_F(CpuReferenceDevice, PitchIsTheRowRoundedUpTo256Bytes)
{
    const struct {
        std::size_t rowBytes;
        std::size_t pitch;
    } cases[] = {{1, 256}, {255, 256}, {256, 256}, {257, 512}, {1000, 1024}, {640 * 3, 2048}, {2048, 2048}};
    for (const auto& c : cases) {
        void* pointer = nullptr;
        std::size_t pitch = 0;
        ASSERT_EQ(cudaMallocPitch(&pointer, &pitch, c.rowBytes, 7), cudaSuccess) << c.rowBytes;
        EXPECT_EQ(pitch, c.pitch) << c.rowBytes;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pointer) % 256, 0u);
        EXPECT_EQ(cudaFree(pointer), cudaSuccess);
    }
    void* pointer = reinterpret_cast<void*>(1);
    std::size_t pitch = 1;
    EXPECT_EQ(cudaMallocPitch(&pointer, &pitch, SIZE_MAX / 2, 4), cudaErrorMemoryAllocation);
    EXPECT_EQ(pointer, nullptr);
    EXPECT_EQ(pitch, 0u);
}

// A set reaches every row's bytes and nothing between the rows; a row wider
// than its pitch, and memory the device did not give, are refused.
TEST_F(CpuReferenceDevice, Memset2DSetsTheRowsAlone)
{
    constexpr std::size_t kRowBytes = 7, kRows = 5;
    void* device = nullptr;
    std::size_t pitch = 0;
    ASSERT_EQ(cudaMallocPitch(&device, &pitch, kRowBytes + 3, kRows), cudaSuccess);
    std::vector<unsigned char> host(pitch * kRows, 0x11);
    ASSERT_EQ(cudaMemcpy2D(device, pitch, host.data(), pitch, pitch, kRows, cudaMemcpyHostToDevice), cudaSuccess);
    ASSERT_EQ(cudaMemset2D(device, pitch, 0xAB, kRowBytes, kRows), cudaSuccess);
    ASSERT_EQ(cudaMemcpy2D(host.data(), pitch, device, pitch, pitch, kRows, cudaMemcpyDeviceToHost), cudaSuccess);
    for (std::size_t row = 0; row < kRows; ++row)
        for (std::size_t x = 0; x < pitch; ++x)
            ASSERT_EQ(host[row * pitch + x], x < kRowBytes ? 0xAB : 0x11) << "row " << row << ", byte " << x;
    EXPECT_EQ(cudaMemset2D(device, pitch, 0, pitch + 1, kRows), cudaErrorInvalidPitchValue);
    EXPECT_EQ(cudaMemset2D(host.data(), pitch, 0, kRowBytes, kRows), cudaErrorInvalidValue);
    EXPECT_EQ(cudaMemset2D(device, pitch, 0, kRowBytes, kRows + 1), cudaErrorInvalidValue);
    EXPECT_EQ(cudaFree(device), cudaSuccess);
}

// Host rows of hostPitch bytes go up into a pitched buffer, across into a
// second one and back down into rows of another pitch: every row's bytes
// arrive, and the bytes between the rows stay as they were.
TEST_F(CpuReferenceDevice, Memcpy2DHonoursBothPitches)
{
    const struct {
        std::size_t rowBytes;
        std::size_t rows;
        std::size_t hostPitch;
        std::size_t backPitch;
    } cases[] = {{1, 1, 1, 1},     {3, 4, 5, 3},       {256, 3, 256, 300},
                 {257, 5, 260, 257}, {640 * 3, 9, 1920, 2048}, {100, 2, 1000, 101}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rowBytes << " bytes x " << c.rows << ", pitches " << c.hostPitch
                                        << " and " << c.backPitch);
        std::vector<unsigned char> host(c.hostPitch * c.rows);
        for (std::size_t i = 0; i < host.size(); ++i)
            host[i] = static_cast<unsigned char>(i * 7 + 1);
        void* first = nullptr;
        void* second = nullptr;
        std::size_t firstPitch = 0;
        std::size_t secondPitch = 0;
        ASSERT_EQ(cudaMallocPitch(&first, &firstPitch, c.rowBytes, c.rows), cudaSuccess);
        ASSERT_EQ(cudaMallocPitch(&second, &secondPitch, c.rowBytes, c.rows), cudaSuccess);
        ASSERT_EQ(cudaMemcpy2D(first, firstPitch, host.data(), c.hostPitch, c.rowBytes, c.rows,
                               cudaMemcpyHostToDevice),
                  cudaSuccess);
        ASSERT_EQ(cudaMemcpy2D(second, secondPitch, first, firstPitch, c.rowBytes, c.rows,
                               cudaMemcpyDeviceToDevice),
                  cudaSuccess);
        std::vector<unsigned char> back(c.backPitch * c.rows, 0xEE);
        ASSERT_EQ(cudaMemcpy2D(back.data(), c.backPitch, second, secondPitch, c.rowBytes, c.rows,
                               cudaMemcpyDeviceToHost),
                  cudaSuccess);
        for (std::size_t row = 0; row < c.rows; ++row)
            for (std::size_t x = 0; x < c.backPitch; ++x) {
                const unsigned char expected = x < c.rowBytes ? host[row * c.hostPitch + x] : 0xEE;
                ASSERT_EQ(back[row * c.backPitch + x], expected) << "row " << row << ", byte " << x;
            }
        EXPECT_EQ(cudaFree(first), cudaSuccess);
        EXPECT_EQ(cudaFree(second), cudaSuccess);
    }
}

TEST_F(CpuReferenceDevice, RefusesCopiesOutsideItsMemory)
{
    void* device = nullptr;
    std::size_t pitch = 0;
    ASSERT_EQ(cudaMallocPitch(&device, &pitch, 100, 4), cudaSuccess);
    std::vector<unsigned char> host(4096);
    const struct {
        void* destination;
        std::size_t destinationPitch;
        const void* source;
        std::size_t sourcePitch;
        std::size_t rowBytes;
        std::size_t rows;
        int kind;
        cudaError_t status;
    } cases[] = {
        {device, pitch, host.data(), 100, 100, 4, cudaMemcpyHostToDevice, cudaSuccess},
        {device, pitch, host.data(), 100, 100, 5, cudaMemcpyHostToDevice, cudaErrorInvalidValue},  // a row too many
        {device, 50, host.data(), 100, 100, 1, cudaMemcpyHostToDevice, cudaErrorInvalidPitchValue},
        {device, pitch, host.data(), 99, 100, 1, cudaMemcpyHostToDevice, cudaErrorInvalidPitchValue},
        {host.data(), 100, host.data() + 1000, 100, 100, 1, cudaMemcpyHostToDevice, cudaErrorInvalidValue},
        {host.data(), 100, host.data() + 1000, 100, 100, 1, cudaMemcpyDeviceToHost, cudaErrorInvalidValue},
        {host.data(), 100, host.data() + 1000, 100, 100, 1, cudaMemcpyHostToHost, cudaSuccess},
        {device, pitch, host.data(), 100, 100, 1, 4, cudaErrorInvalidMemcpyDirection},
        {nullptr, pitch, host.data(), 100, 100, 1, cudaMemcpyHostToDevice, cudaErrorInvalidValue},
        {device, pitch, host.data(), 100, 0, 4, cudaMemcpyHostToDevice, cudaSuccess},
    };
    int index = 0;
    for (const auto& c : cases)
        EXPECT_EQ(cudaMemcpy2D(c.destination, c.destinationPitch, c.source, c.sourcePitch, c.rowBytes, c.rows,
                               static_cast<cudaMemcpyKind>(c.kind)),
                  c.status)
            << "case " << index++;
    EXPECT_EQ(cudaMemcpy(static_cast<char*>(device) + 3 * pitch, host.data(), 100, cudaMemcpyHostToDevice),
              cudaSuccess);
    EXPECT_EQ(cudaMemcpy(static_cast<char*>(device) + 3 * pitch, host.data(), pitch + 1, cudaMemcpyHostToDevice),
              cudaErrorInvalidValue);
    EXPECT_EQ(cudaFree(host.data()), cudaErrorInvalidDevicePointer);
    EXPECT_EQ(cudaFree(device), cudaSuccess);
    EXPECT_EQ(cudaFree(device), cudaErrorInvalidDevicePointer);
    EXPECT_EQ(cudaFree(nullptr), cudaSuccess);
    void* plain = nullptr;
    ASSERT_EQ(cudaMalloc(&plain, 12), cudaSuccess);
    EXPECT_EQ(cudaMemcpy(plain, host.data(), 12, cudaMemcpyHostToDevice), cudaSuccess);
    EXPECT_EQ(cudaMemcpy(plain, host.data(), 13, cudaMemcpyHostToDevice), cudaErrorInvalidValue);
    EXPECT_EQ(cudaFree(plain), cudaSuccess);
}

// A kernel that adds its second argument to every element of its first, one
// thread per element, as a launch of grid x block threads covers them.
void AddKernel(dim3 grid, dim3 block, void** args)
{
    int* values = *static_cast<int**>(args[0]);
    const int add = *static_cast<int*>(args[1]);
    const unsigned count = *static_cast<unsigned*>(args[2]);
    for (unsigned b = 0; b < grid.x; ++b)
        for (unsigned t = 0; t < block.x; ++t)
            if (const unsigned i = b * block.x + t; i < count)
                values[i] += add;
}
void AddKernelEntry() {}

TEST_F(CpuReferenceDevice, LaunchRunsTheRegisteredCpuFunctionInOrder)
{
    const void* entry = reinterpret_cast<const void*>(&AddKernelEntry);
    EXPECT_EQ(cudaLaunchKernel(entry, {1, 1, 1}, {1, 1, 1}, nullptr), cudaErrorInvalidDeviceFunction);
    cudaRegisterKernel({entry, "add", &AddKernel});
    constexpr unsigned kCount = 1000;
    void* device = nullptr;
    ASSERT_EQ(cudaMalloc(&device, kCount * sizeof(int)), cudaSuccess);
    std::vector<int> host(kCount);
    for (unsigned i = 0; i < kCount; ++i)
        host[i] = int(i);
    ASSERT_EQ(cudaMemcpy(device, host.data(), kCount * sizeof(int), cudaMemcpyHostToDevice), cudaSuccess);
    int* values = static_cast<int*>(device);
    int add = 5;
    unsigned count = kCount;
    void* args[] = {&values, &add, &count};
    EXPECT_EQ(cudaLaunchKernel(entry, {4, 1, 1}, {256, 1, 1}, args), cudaSuccess);
    add = -2;
    EXPECT_EQ(cudaLaunchKernel(entry, {1, 1, 1}, {1024, 1, 1}, args), cudaSuccess);
    EXPECT_EQ(cudaLaunchKernel(entry, {1, 1, 1}, {1025, 1, 1}, args), cudaErrorInvalidConfiguration);
    EXPECT_EQ(cudaLaunchKernel(entry, {1, 1, 1}, {32, 32, 2}, args), cudaErrorInvalidConfiguration);
    EXPECT_EQ(cudaLaunchKernel(entry, {0, 1, 1}, {32, 1, 1}, args), cudaErrorInvalidConfiguration);
    ASSERT_EQ(cudaMemcpy(host.data(), device, kCount * sizeof(int), cudaMemcpyDeviceToHost), cudaSuccess);
    for (unsigned i = 0; i < kCount; ++i)
        ASSERT_EQ(host[i], int(i) + 3) << i;
    cudaUnregisterKernel(entry);
    EXPECT_EQ(cudaLaunchKernel(entry, {1, 1, 1}, {1, 1, 1}, args), cudaErrorInvalidDeviceFunction);
    EXPECT_EQ(cudaFree(device), cudaSuccess);
}

TEST_F(CpuReferenceDevice, BufferObjectsMustBeRegistered)
{
    void* pointer = reinterpret_cast<void*>(1);
    EXPECT_EQ(cudaGLMapBufferObject(&pointer, 7), cudaErrorInvalidResourceHandle);
    EXPECT_EQ(pointer, nullptr);
    EXPECT_EQ(cudaGLUnmapBufferObject(7), cudaErrorInvalidResourceHandle);
    EXPECT_EQ(cudaGLUnregisterBufferObject(7), cudaErrorInvalidResourceHandle);
    // No OpenGL context is current here: no name is a buffer.
    EXPECT_EQ(cudaGLRegisterBufferObject(7), cudaErrorInvalidValue);
}

TEST(CudaRuntimeTexts, NameTheStatuses)
{
    const auto backend = MakeCpuReferenceBackend();
    const ScopedBackend scoped(*backend);
    EXPECT_STREQ(cudaGetErrorString(0), "no error");
    EXPECT_STREQ(cudaGetErrorString(10), "invalid device ordinal");
    EXPECT_STREQ(cudaGetErrorString(35), "CUDA driver version is insufficient for CUDA runtime version");
    EXPECT_STREQ(cudaGetErrorString(100), "no CUDA-capable device is detected");
    EXPECT_STREQ(cudaGetErrorString(-4), "unrecognized error code");
}

// Whether the CUDA runtime library is in this process.
bool CudaRuntimeLibraryLoaded()
{
    return dl_iterate_phdr(
               [](dl_phdr_info* info, std::size_t, void*) {
                   return info->dlpi_name && std::string(info->dlpi_name).find("libcudart") != std::string::npos
                              ? 1
                              : 0;
               },
               nullptr) != 0;
}

// Exit codes of the processes below that are no status.
constexpr int kLoadedBeforeTheFirstCall = 250;
constexpr int kNotLoadedByTheFirstCall = 251;

// The layer's own choice, made once per process: each case in a process of
// its own, with or without the switch. The CUDA runtime library is loaded by
// the first call, not before.
int DeviceCountInThisProcess(const char* simulated)
{
    if (simulated)
        setenv("QEV_CUDA_SIMULATED", simulated, 1);
    else
        unsetenv("QEV_CUDA_SIMULATED");
    if (CudaRuntimeLibraryLoaded())
        return kLoadedBeforeTheFirstCall;
    int count = -1;
    const cudaError_t status = cudaGetDeviceCount(&count);
    if (!simulated && HasCudaBackend() && !CudaRuntimeLibraryLoaded())
        return kNotLoadedByTheFirstCall;
    if (status != cudaSuccess)
        return status;
    return count == 1 && std::string(cudaGetErrorString(status)) == "no error" ? 0 : 1;
}

TEST(CudaRuntimeChoice, WithTheSwitchIsTheCpuReferenceDevice)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(DeviceCountInThisProcess("1")), testing::ExitedWithCode(0), "");
}

TEST(CudaRuntimeChoice, WithoutTheSwitchAnswersTheRuntimesError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (!HasCudaBackend()) {
        // No CUDA backend in this build: no device.
        EXPECT_EXIT(std::_Exit(DeviceCountInThisProcess(nullptr)), testing::ExitedWithCode(cudaErrorNoDevice), "");
        EXPECT_EXIT(std::_Exit(DeviceCountInThisProcess("0")), testing::ExitedWithCode(cudaErrorNoDevice), "");
        EXPECT_EQ(MakeDefaultBackend(false), nullptr);
        return;
    }
    // The CUDA runtime library on a machine without a GPU: its driver error
    // (or no device where a driver is installed without one).
    EXPECT_EXIT(std::_Exit(DeviceCountInThisProcess(nullptr)),
                [](int status) {
                    return WIFEXITED(status) && (WEXITSTATUS(status) == cudaErrorInsufficientDriver ||
                                                 WEXITSTATUS(status) == cudaErrorNoDevice);
                },
                "");
}

TEST(CudaRuntimeChoice, BuildHasTheBackendItsToolkitGave)
{
    EXPECT_EQ(HasCudaBackend(), bool(QEV_CUDA_BACKEND_BUILT));
}

}  // namespace
}  // namespace Qev::cuda_runtime
