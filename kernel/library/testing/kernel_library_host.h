#pragma once
// What a test host of the kernel library needs: the library loaded by path with
// its exports resolved, a fresh kernel folder, counted references held for a
// scope, and the registration of a catalog module in the folder through a
// kernel that only registers (flags 0xC0, as the registration tool does).
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kernel/core/counted_ref.h"
#include "qev/IKernel.h"

namespace Qev::testing {

// Adds a reference for the scope and releases it at the end.
template <class T>
using Held = Qev::counted_ref<T>;

class KernelLibraryHost : public ::testing::Test {
protected:
    // The library's path and a name for the kernel folder (made unique per
    // process and test case).
    KernelLibraryHost(const char* libraryPath, const std::string& folderName) : m_libraryPath(libraryPath)
    {
        folder = std::filesystem::temp_directory_path() /
                 (folderName + "_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // The library is loaded once and stays loaded, as in a host: the system
    // libraries it brings in keep what they allocated when they were loaded.
    void SetUp() override
    {
        library = dlopen(m_libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        static void* const kept = dlopen(m_libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(kept, nullptr);
        create = Resolve<QevKernel_CreateFunction>("QevKernel_Create");
        destroy = Resolve<QevKernel_DestroyFunction>("QevKernel_Destroy");
        ASSERT_NE(create, nullptr);
        ASSERT_NE(destroy, nullptr);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        if (library)
            dlclose(library);
        std::filesystem::remove_all(folder);
    }

    template <class F>
    F Resolve(const char* name) const
    {
        return reinterpret_cast<F>(dlsym(library, name));
    }

    void RegisterModule(const char* modulePath)
    {
        Held<IKernel> kernel(create(folder.c_str(), false));
        kernel->Initialize(nullptr, KERNEL_INIT_KEEP_DEVICE_MAP | KERNEL_INIT_NO_REMOTE_SERVER);
        IError* error = kernel->RegisterModule(modulePath);
        EXPECT_EQ(error, nullptr) << (error ? error->GetDescription() : "");
        if (error)
            error->Release();
        kernel->Deinitialize();
    }

    void* library = nullptr;
    QevKernel_CreateFunction create = nullptr;
    QevKernel_DestroyFunction destroy = nullptr;
    std::filesystem::path folder;

private:
    std::string m_libraryPath;
};

}  // namespace Qev::testing
