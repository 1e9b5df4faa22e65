// The CUDA computing device in a kernel without the GPGPU module: the module
// loads, its classes are listed in catalog "gpgpu", and the device refuses
// to open on a runtime that counts a device, for want of the catalog's
// properties; the refused Open does not count.
#include <gtest/gtest.h>

#include "catalogs/cuda_computing_device/cuda_computing_device.h"
#include "libs/cuda_runtime/testing/scripted_backend.h"
#include "qev/ICatalog.h"
#include "qev/IException.h"
#include "qev/IKernelCatalogs.h"
#include "sdk/testing/catalog_kernel.h"

namespace cuda_computing_device_alone_test {

using namespace Qev;
using namespace Qev::testing;
namespace rt = Qev::cuda_runtime;

TEST(CudaComputingDeviceAlone, OpensOnlyWithTheGPGpuCatalogsProperties)
{
    rt::testing::CScriptedBackend backend;
    const rt::ScopedBackend scoped(backend);
    auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
    ASSERT_NE(catalogs, nullptr);
    ICatalog* catalog = catalogs->GetCatalogs()->GetByID("gpgpu");
    ASSERT_NE(catalog, nullptr);
    EXPECT_STREQ(catalog->GetName(), "GPGPU");
    EXPECT_FALSE(catalog->HasPropertySet("gpgpu"));
    Held<IDevice> device;
    try {
        device = Held<IDevice>(Services().CreateDevice("gpgpu", "cuda_computing_device", ""));
    } catch (const IException& e) {
        FAIL() << e.GetDescription();
    }
    auto* cuda = dynamic_cast<ICUDAComputingDevice*>(device.get());
    ASSERT_NE(cuda, nullptr);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            cuda->Open();
            ADD_FAILURE() << "opened";
        } catch (const ILogicException& e) {
            EXPECT_STREQ(e.GetDescription(), "Property set index is out of range.\n");
        }
        EXPECT_EQ(cuda->GetProcessorCount(), 0);
    }
    EXPECT_TRUE(backend.Log().empty());  // no processor was started
}

}  // namespace cuda_computing_device_alone_test
