// The module QevCudaComputingDevice as the kernel reads it: in processes that
// load it alone, its exports and its English signature (the device and the
// enumerator of one class id, told apart by kind, in catalog "gpgpu"); in the
// kernel library beside the GPGPU module, the enumerator's one device and the
// device opened and closed, on the CPU reference device, on a scripted
// device whose third processor cannot start, and on this machine's runtime.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/cuda_computing_device/cuda_computing_device.h"
#include "libs/cuda_runtime/testing/scripted_backend.h"
#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/ICatalog.h"
#include "qev/IException.h"
#include "qev/IKernelCatalogs.h"
#include "sdk/testing/catalog_kernel.h"

namespace cuda_computing_device_test {

using namespace Qev;
using namespace Qev::testing;
namespace rt = Qev::cuda_runtime;

constexpr const char* kClassID = "cuda_computing_device";

TEST(CudaComputingDeviceModule, ItsExportsNameTheModuleInEnglishAlone)
{
    InOwnProcess(QEV_CUDA_COMPUTING_DEVICE_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "CUDACOMPUTINGDEVICE_BAD1A11B-1FFC-4e44-947E-E16A958185A3");
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
        // The start binds the registrations alone: no implementation part,
        // no CUDA library, no EGL.
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        const std::string mapped = MappedFiles();
        for (const char* library : {"QevCudaComputingDevice_impl", "libcudart", "libEGL"})
            EXPECT_EQ(mapped.find(library), std::string::npos) << library;
    });
}

class CudaComputingDeviceLanguage : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(CudaComputingDeviceLanguage, GivesTheEnglishDeviceAndEnumeratorOfOneClassID)
{
    const std::int32_t language = GetParam();
    InOwnProcess(QEV_CUDA_COMPUTING_DEVICE_MODULE, [language](void* module) {
        IDllSignature* signature = ModuleSignature(module, language);
        ASSERT_NE(signature, nullptr);
        EXPECT_EQ(signature->GetLanguageID(), 1033);
        EXPECT_STREQ(signature->GetCatalogID(), "gpgpu");
        EXPECT_STREQ(signature->GetText1(), "GPGPU");
        EXPECT_EQ(signature->GetValue(), 0);  // the catalog's bitmap is the GPGPU module's
        auto* devices = signature->GetDeviceClassInfos();
        ASSERT_EQ(devices->GetCount(), 1);
        ISignedObjectClassInfo* device = devices->GetAt(0);
        EXPECT_STREQ(device->GetID(), kClassID);
        EXPECT_STREQ(device->GetName(), "CUDAComputingDevice");
        EXPECT_STREQ(device->GetDescription(), "Computes the given code on a CUDA device (i.e., on the GPU)");
        EXPECT_EQ(AuthorsOf(*device), std::vector<std::string>{"gpgpu_author"});
        EXPECT_STREQ(device->GetLicence(), "license");
        EXPECT_STREQ(device->GetCompany(), "sorvel");
        auto* enumerators = signature->GetDeviceEnumeratorInfos();
        ASSERT_EQ(enumerators->GetCount(), 1);
        EXPECT_STREQ(enumerators->GetAt(0)->GetID(), kClassID);
        EXPECT_TRUE(enumerators->GetAt(0)->GetFlag());
        // Nothing else: the catalog's records are the GPGPU module's.
        EXPECT_EQ(signature->GetBlockClassInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetDatatypeClassInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetAuthorInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetLicenceInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetPropertySetCount(), 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, CudaComputingDeviceLanguage, ::testing::Values(1033, 1040));

// ---- In the kernel library

ICatalog* Catalog()
{
    return dynamic_cast<IKernelCatalogs*>(&Services())->GetCatalogs()->GetByID("gpgpu");
}

// The two modules make one catalog: the GPGPU module's texts and properties,
// the device module's device class.
TEST(CudaComputingDeviceModule, JoinsTheGPGpuCatalog)
{
    ICatalog* catalog = Catalog();
    ASSERT_NE(catalog, nullptr);
    EXPECT_STREQ(catalog->GetName(), "GPGPU");
    EXPECT_TRUE(catalog->HasPropertySet("gpgpu"));
    EXPECT_NE(catalog->GetDeviceClasses()->GetByID(kClassID), nullptr);
    EXPECT_NE(catalog->GetLicenceClasses()->GetByID("license"), nullptr);
}

TEST(CudaComputingDeviceEnumerator, ListsOneDeviceOnEveryMachine)
{
    Held<IDeviceEnumerator> enumerator(Services().CreateDeviceEnumerator("gpgpu", kClassID));
    ASSERT_TRUE(enumerator.get());
    EXPECT_EQ(enumerator->GetDeviceCount(), 1);
    EXPECT_STREQ(enumerator->GetDeviceID(0), "cuda");
    EXPECT_STREQ(enumerator->GetDeviceName(0), "CUDA Computing Device");
    EXPECT_THROW(enumerator->GetDeviceID(1), ICollectionException);
    EXPECT_THROW(enumerator->GetDeviceName(-1), ICollectionException);
}

// The device as the CUDA modules get it, kept for the test.
class Device {
public:
    Device()
    {
        try {
            m_device = Held<IDevice>(Services().CreateDevice("gpgpu", kClassID, ""));
        } catch (const IException& e) {
            throw std::runtime_error(e.GetDescription());
        }
        m_cuda = dynamic_cast<ICUDAComputingDevice*>(m_device.get());
        if (!m_cuda)
            throw std::runtime_error("no CUDA computing device");
    }
    ICUDAComputingDevice* operator->() const { return m_cuda; }

private:
    Held<IDevice> m_device;
    ICUDAComputingDevice* m_cuda = nullptr;
};

std::string LogicText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ILogicException& e) {
        return e.GetDescription();
    }
    return "<no logic exception>";
}

// A job that records the thread it ran on.
struct ThreadJob final : IJob {
    void Execute(std::int32_t*, std::int32_t) override { thread = std::this_thread::get_id(); }
    void Release(std::int32_t) override {}
    std::thread::id thread;
};

std::thread::id ThreadOf(ICUDAProcessor* processor)
{
    ThreadJob job;
    processor->Execute(&job, 1);
    return job.thread;
}

TEST(CudaComputingDevice, OpensOneProcessorOnTheSimulatedDevice)
{
    InOwnProcess([] {
        ::setenv("QEV_CUDA_SIMULATED", "1", 1);
        Device device;
        EXPECT_EQ(device->GetProcessorCount(), 0);
        device->Open();
        ASSERT_EQ(device->GetProcessorCount(), 1);
        ICUDAProcessor* first = device->GetProcessor(0);
        // The default properties: as wide as the device allows, OpenGL
        // interoperability on device 0.
        const std::int32_t* settings = first->GetLaunchSettings();
        EXPECT_EQ(std::vector<std::int32_t>(settings, settings + 4), (std::vector<std::int32_t>{1024, 1, 1, 0}));
        EXPECT_EQ(LogicText([&] { device->GetProcessor(5); }), "device index out of range");
        EXPECT_EQ(LogicText([&] { device->GetProcessor(-1); }), "device index out of range");

        // Nested: the second Open keeps the processor, the second Close
        // releases it.
        device->Connect();
        device->Close();
        ASSERT_EQ(device->GetProcessorCount(), 1);
        EXPECT_EQ(device->GetProcessor(0), first);
        first->AddRef();  // kept alive, with its thread, past the last Close
        const std::thread::id firstThread = ThreadOf(first);
        device->Disconnect();
        EXPECT_EQ(device->GetProcessorCount(), 0);

        // Opened again: a new processor on a new thread.
        device->Open();
        ASSERT_EQ(device->GetProcessorCount(), 1);
        ICUDAProcessor* second = device->GetProcessor(0);
        EXPECT_NE(second, first);
        EXPECT_NE(ThreadOf(second), firstThread);
        EXPECT_NE(ThreadOf(second), std::this_thread::get_id());
        first->Release();
        device->Close();
        EXPECT_EQ(device->GetProcessorCount(), 0);
    });
}

// Without the switch, this machine's runtime: no driver (35) where the build
// has the CUDA backend, no device (100) without it. The failed Open does not
// count, so the next one tries again.
TEST(CudaComputingDevice, OpenOnThisMachinesRuntimeFailsEachTime)
{
    InOwnProcess([] {
        ::unsetenv("QEV_CUDA_SIMULATED");
        Device device;
        // The device's part is loaded with it; the CUDA runtime library only
        // with the first Open.
        EXPECT_NE(MappedFiles().find("QevCudaComputingDevice_impl"), std::string::npos);
        EXPECT_EQ(MappedFiles().find("libcudart"), std::string::npos);
        const std::regex expected(R"(CUDA ERROR\((35|100)\): .+)");
        const std::string first = LogicText([&] { device->Open(); });
        if (rt::HasCudaBackend()) {
            EXPECT_NE(MappedFiles().find("libcudart"), std::string::npos);
        }
        EXPECT_TRUE(std::regex_match(first, expected)) << first;
        EXPECT_EQ(LogicText([&] { device->Open(); }), first);
        EXPECT_EQ(device->GetProcessorCount(), 0);
        EXPECT_EQ(LogicText([&] { device->GetProcessor(0); }), "device index out of range");
    });
}

class ScriptedDevice : public ::testing::Test {
protected:
    rt::testing::CScriptedBackend m_backend;
    rt::ScopedBackend m_scoped{m_backend};
};

// A processor that cannot start fails the Open, whose processors made so far
// are released and which does not count: the next Open starts afresh.
TEST_F(ScriptedDevice, AFailedOpenReleasesWhatItMadeAndDoesNotCount)
{
    Device device;
    m_backend.SetDeviceCount(3);
    m_backend.ScriptSetDevice(2, rt::cudaErrorInvalidDevice);
    try {
        device->Open();
        ADD_FAILURE() << "opened";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "CUDA ERROR 10");
    }
    EXPECT_EQ(device->GetProcessorCount(), 0);
    std::int32_t exits = 0;
    for (const std::string& call : m_backend.Log())
        exits += call == "ThreadExit()";
    EXPECT_EQ(exits, 2);  // the two processors that had started

    m_backend.ScriptSetDevice(2, rt::cudaSuccess);
    device->Open();
    EXPECT_EQ(device->GetProcessorCount(), 3);
    for (std::int32_t ordinal = 0; ordinal < 3; ++ordinal)
        EXPECT_NE(device->GetProcessor(ordinal), nullptr);
    device->Close();
    EXPECT_EQ(device->GetProcessorCount(), 0);
}

// A runtime that counts no device: open, with no processor.
TEST_F(ScriptedDevice, NoDeviceOpensWithNoProcessor)
{
    Device device;
    m_backend.SetDeviceCount(0);
    device->Open();
    EXPECT_EQ(device->GetProcessorCount(), 0);
    EXPECT_EQ(LogicText([&] { device->GetProcessor(0); }), "device index out of range");
    device->Close();
    // A Close without its Open changes nothing: the next Open still opens.
    device->Close();
    m_backend.SetDeviceCount(1);
    device->Open();
    EXPECT_EQ(device->GetProcessorCount(), 1);
    device->Close();
}

// Opens from many threads at once: each returns with the processors made,
// and they are made once; as many Closes release them.
TEST_F(ScriptedDevice, ConcurrentOpensReturnOnceTheProcessorsExist)
{
    Device device;
    m_backend.SetDeviceCount(2);
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            device->Open();
            if (device->GetProcessorCount() == 2)
                ++ready;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(ready.load(), kThreads);
    std::int32_t selections = 0;
    for (const std::string& call : m_backend.Log())
        selections += call.rfind("SetDevice(", 0) == 0;
    EXPECT_EQ(selections, 2);  // one processor per device, made once
    for (int i = 0; i < kThreads - 1; ++i)
        device->Close();
    EXPECT_EQ(device->GetProcessorCount(), 2);
    device->Close();
    EXPECT_EQ(device->GetProcessorCount(), 0);
}

// Every processor takes the catalog's block size and interoperability device
// as the Open found them; changed, they reach the next first Open.
TEST_F(ScriptedDevice, ProcessorsTakeTheCatalogsProperties)
{
    ICatalog* catalog = Catalog();
    ASSERT_NE(catalog, nullptr);
    catalog->SetPropertyInt("gpgpu", "cuda_threads_dim_0", 16);
    catalog->SetPropertyInt("gpgpu", "cuda_threads_dim_1", 16);
    catalog->SetPropertyInt("gpgpu", "cuda_gl_interoperability_device", -1);
    Device device;
    m_backend.SetDeviceCount(2);
    device->Open();
    catalog->SetPropertyInt("gpgpu", "cuda_threads_dim_0", 0);
    catalog->SetPropertyInt("gpgpu", "cuda_threads_dim_1", 0);
    catalog->SetPropertyInt("gpgpu", "cuda_gl_interoperability_device", 0);
    ASSERT_EQ(device->GetProcessorCount(), 2);
    for (std::int32_t ordinal = 0; ordinal < 2; ++ordinal) {
        const std::int32_t* settings = device->GetProcessor(ordinal)->GetLaunchSettings();
        EXPECT_EQ(std::vector<std::int32_t>(settings, settings + 4), (std::vector<std::int32_t>{16, 16, 4, -1}))
            << ordinal;
    }
    for (const std::string& call : m_backend.Log())
        EXPECT_EQ(call.find("GLSetGLDevice"), std::string::npos) << call;
    device->Close();
}

}  // namespace cuda_computing_device_test
