// The catalogue's registration lives as long as the library: loaded, its
// kernels launch; unloaded, the runtime no longer knows them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogs/cuda/kernels/testing/recording_backend.h"

namespace cuda::testing {
namespace {

// The launcher of threshold_op_GT<1, unsigned char>, as the library exports it.
constexpr const char kThresholdLauncher[] =
    "_ZN4cuda10LauncherOfINS_7InPlaceILi1EhNS_2op11ThresholdGTEJhhEEESt5tupleIJPhihhiiEEE3RunEPKiS6_ihhii";
using ThresholdLauncher = rt::cudaError_t (*)(const int*, unsigned char*, int, unsigned char, unsigned char, int, int);

// The library beside this program, by its full path (a sanitizer's dlopen
// does not search the program's run path).
std::string LibraryPath()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "qev_cuda_kernels.so").string();
}

TEST(CudaKernelsLibrary, RegistersItsKernelsForItsLifetime)
{
    const std::string path = LibraryPath();
    CRecordingBackend backend;
    const rt::ScopedBackend scoped(backend);
    ASSERT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "loaded before the test";
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto launch = reinterpret_cast<ThresholdLauncher>(dlsym(library, kThresholdLauncher));
    ASSERT_NE(launch, nullptr) << dlerror();
    const int settings[3] = {16, 16, 1};
    std::vector<unsigned char> pixels = {5, 120, 200, 9};
    ASSERT_EQ(launch(settings, pixels.data(), 4, 100, 7, 4, 1), rt::cudaSuccess);
    EXPECT_EQ(pixels, (std::vector<unsigned char>{5, 7, 7, 9}));
    EXPECT_EQ(backend.lastName, "threshold_op_GT<1, unsigned char>");
    const void* entry = backend.lastEntry;

    ASSERT_EQ(dlclose(library), 0);
    ASSERT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";
    // The same launch by the entry the library registered: withdrawn.
    unsigned char* image = pixels.data();
    int pitch = 4, width = 4, height = 1;
    unsigned char threshold = 0, value = 1;
    void* args[] = {&image, &pitch, &threshold, &value, &width, &height};
    EXPECT_EQ(rt::cudaLaunchKernel(entry, rt::dim3{1, 1, 1}, rt::dim3{16, 16, 1}, args),
              rt::cudaErrorInvalidDeviceFunction);
    EXPECT_EQ(pixels, (std::vector<unsigned char>{5, 7, 7, 9}));
}

}  // namespace
}  // namespace cuda::testing
