#pragma once
// For the test programs that reach the video capture code in the module's
// implementation part: installs a table of calls there (null: the part
// chooses again), loading the part first by making an enumerator.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <memory>

#include "catalogs/system_directx/video/v4l2_calls.h"
#include "qev/IKernelServices.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::v4l2::testing {

inline void InstallInModule(const std::shared_ptr<const V4L2Calls>& calls)
{
    Qev::testing::Held<IDeviceEnumerator> loaded(
        Qev::testing::Services().CreateDeviceEnumerator("system", "WDMVideoinput_device"));
    void* part = ::dlopen(QEV_DIRECTX_IMPLEMENTATION, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(part, nullptr) << ::dlerror();
    auto install = reinterpret_cast<InstallV4L2CallsFunction>(::dlsym(part, kInstallV4L2CallsExport));
    ASSERT_NE(install, nullptr);
    install(calls ? &calls : nullptr);
    ::dlclose(part);
}

}  // namespace Qev::v4l2::testing
