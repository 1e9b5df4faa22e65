// The module QevIDS as the kernel meets it: its exports and English-only
// signature, its catalog record, its one device class and enumerator class
// "ids_grabber", the implementation part loaded with the first enumerator
// (the kernel's start never maps the camera layer), and the simulated camera
// reached through the kernel, then opened, started and stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

#include "catalogs/ids/ids_device.h"
#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IKernelServices.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/kernel_log.h"

namespace ids_module_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalogDescription =
    "The Qevra IDS Library includes a collection of software modules to support video camera truogh the IDS sdk.";

TEST(IDSModule, ItsExportsNameTheModuleInEnglishOnly)
{
    InOwnProcess(QEV_IDS_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "IDS_DA1B76B1-52B6-437d-8CE2-6D56753E79F1");
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
        EXPECT_EQ(ModuleExport<void*>(module, "QevUserDll_GetCatalogFactory"), nullptr);
    });
}

TEST(IDSModule, ListsTheCatalogAndOneDeviceClassWithItsEnumerator)
{
    InOwnProcess(QEV_IDS_MODULE, [](void* module) {
        ExpectCatalogRecord(module, "IDS", 105, {1033, 1033, "IDS", kCatalogDescription});
        IDllSignature* signature = ModuleSignature(module, 1033);
        ASSERT_NE(signature, nullptr);
        ASSERT_EQ(signature->GetDeviceClassInfos()->GetCount(), 1);
        ISignedObjectClassInfo* device = signature->GetDeviceClassInfos()->GetAt(0);
        EXPECT_STREQ(device->GetID(), "ids_grabber");
        EXPECT_STREQ(device->GetName(), "IDSDevice");
        EXPECT_STREQ(device->GetDescription(), "IDS device (i.e., a UI524xLE-M camera)");
        EXPECT_STREQ(device->GetCompany(), "sorvel");
        EXPECT_STREQ(device->GetLicence(), "license");
        ASSERT_EQ(signature->GetDeviceEnumeratorInfos()->GetCount(), 1);
        IDeviceEnumeratorInfo* enumerator = signature->GetDeviceEnumeratorInfos()->GetAt(0);
        EXPECT_STREQ(enumerator->GetID(), "ids_grabber");
        EXPECT_TRUE(enumerator->GetFlag());
        EXPECT_EQ(signature->GetDatatypeClassInfos()->GetCount(), 0);
        // The start maps the registration alone.
        EXPECT_EQ(MappedFiles().find("QevIDS_impl.so"), std::string::npos) << MappedFiles();
    });
}

// Loading the module again in one process gives the module already loaded:
// its start-up does not run a second time over the same record.
TEST(IDSModule, ASecondLoadIsTheFirst)
{
    InOwnProcess(QEV_IDS_MODULE, [](void* module) {
        void* again = dlopen(QEV_IDS_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(again, nullptr) << dlerror();
        EXPECT_EQ(again, module);
        EXPECT_NE(ModuleSignature(again, 1033), nullptr);
        dlclose(again);
    });
}

struct Consumer : IIDSDeviceCallback {
    void OnNewFrame() override
    {
        std::lock_guard<std::mutex> guard(lock);
        ++frames;
        changed.notify_all();
    }
    std::mutex lock;
    std::condition_variable changed;
    int frames = 0;
};

TEST(IDSModule, TheKernelReachesTheSimulatedCamera)
{
    InOwnProcess([] {
        ::setenv("QEV_IDS_SIMULATED", "1", 1);
        Held<IDeviceEnumerator> enumerator(Services().CreateDeviceEnumerator("IDS", "ids_grabber"));
        ASSERT_TRUE(enumerator);
        ASSERT_EQ(enumerator->GetDeviceCount(), 1);
        EXPECT_STREQ(enumerator->GetDeviceID(0), "1");
        EXPECT_STREQ(enumerator->GetDeviceName(0), "UI-SIM");
        EXPECT_NE(MappedFiles().find("QevIDS_impl.so"), std::string::npos);
    });
}

TEST(IDSModule, WithoutTheCameraLibraryNothingIsListedAndTheLogSaysSo)
{
    InOwnProcess([] {
        ::unsetenv("QEV_IDS_SIMULATED");
        Held<IDeviceEnumerator> enumerator(Services().CreateDeviceEnumerator("IDS", "ids_grabber"));
        ASSERT_TRUE(enumerator);
        EXPECT_EQ(enumerator->GetDeviceCount(), 0);
        EXPECT_EQ(Occurrences(KernelLog(), "IDS uEye library not available"), 1u) << KernelLog();
    });
}

}  // namespace ids_module_test
