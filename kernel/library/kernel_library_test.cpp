// A host of the kernel library: it loads QevKernel4.so by path, as the hosts
// do, and reaches the kernel only through the library's exports and the
// kernel interfaces.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "kernel/library/testing/kernel_library_host.h"
#include "qev/IBlockOperations.h"
#include "qev/IEngine.h"
#include "qev/IKernel.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IPatch.h"
#include "qev/IPinSignatures.h"
#include "qev/IScalarDatatypes.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Waits for the condition, for at most the time a loaded machine may need.
template <class Condition>
bool Eventually(Condition&& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class KernelLibraryTest : public Qev::testing::KernelLibraryHost {
protected:
    KernelLibraryTest() : KernelLibraryHost(QEV_KERNEL_LIBRARY, "qev_kernel_host") {}

    std::string LogText() const
    {
        std::string log;
        for (const auto& entry : fs::directory_iterator(folder / "log"))
            log += ReadFile(entry.path());
        return log;
    }
};

using Qev::testing::Held;

TEST_F(KernelLibraryTest, TextExportsAndLanguage)
{
    const auto text = [&](const char* name) { return Resolve<QevKernel_TextFunction>(name)(); };
    EXPECT_STREQ(text("QevKernel_GetVersion"), "5.5.0");
    EXPECT_STREQ(text("QevKernel_GetRevision"), "0");

    // Four lines: a title, dashes as long as the title, two lines about the makers.
    std::istringstream description(text("QevKernel_GetDescription"));
    std::string title, dashes, first, second, more;
    ASSERT_TRUE(std::getline(description, title) && std::getline(description, dashes) &&
                std::getline(description, first) && std::getline(description, second));
    EXPECT_FALSE(std::getline(description, more));
    EXPECT_EQ(dashes, std::string(title.size(), '-'));

    auto setLanguage = Resolve<QevKernel_SetLanguageFunction>("QevKernel_SetLanguage");
    auto getLanguage = Resolve<QevKernel_GetLanguageFunction>("QevKernel_GetLanguage");
    EXPECT_EQ(getLanguage(), 1033);
    setLanguage(1040);
    EXPECT_EQ(getLanguage(), 1040);
    setLanguage(1033);

    destroy(nullptr);  // nothing to do
}

TEST_F(KernelLibraryTest, CreatesInitialisesRunsAPatchAndShutsDown)
{
    RegisterModule(QEV_HOST_FIXTURE_MODULE);
    EXPECT_TRUE(fs::exists(folder / "Catalogs" / "catalogs.qevl"));

    Held<Qev::IKernel> kernel(create(folder.c_str(), true));
    EXPECT_STREQ(kernel->GetKernelFolder(), folder.c_str());
    kernel->Initialize(nullptr, Qev::KERNEL_INIT_OLDER_CATALOG_MODULES | Qev::KERNEL_INIT_CATALOG_LIST |
                                    Qev::KERNEL_INIT_KEEP_DEVICE_MAP | Qev::KERNEL_INIT_NO_REMOTE_SERVER);
    Qev::IKernelServices* services = kernel->GetKernelServices();
    ASSERT_NE(services, nullptr);
    // The kernel is also the source of its own notices; its services list the
    // loaded catalogs, the kernel catalog first.
    EXPECT_NE(dynamic_cast<Qev::IObject*>(kernel.get()), nullptr);
    auto* catalogs = dynamic_cast<Qev::IKernelCatalogs*>(services);
    ASSERT_NE(catalogs, nullptr);
    ASSERT_EQ(catalogs->GetCatalogs()->GetCount(), 2);
    EXPECT_STREQ(catalogs->GetCatalogs()->GetAt(0)->GetID(), "kernel");
    EXPECT_STREQ(catalogs->GetCatalogs()->GetAt(1)->GetID(), "host_fixture");

    {
        Held<Qev::IDatatype> value(services->CreateDatatype("kernel", "int"));
        auto* number = dynamic_cast<Qev::IInt*>(value.get());
        ASSERT_NE(number, nullptr);
        number->SetValue(42);
        EXPECT_EQ(number->GetValue(), 42);
    }

    {
        Held<Qev::IPatch> patch(kernel->CreatePatch());
        Qev::IBlock* ticker = services->CreateBlock("host_fixture", "ticker");
        Qev::IBlock* collector = services->CreateBlock("host_fixture", "collector");
        ASSERT_NE(ticker, nullptr);
        ASSERT_NE(collector, nullptr);
        const auto pin = [](Qev::IBlock* block, bool output, const char* id) {
            auto& operations = dynamic_cast<Qev::IBlockOperations&>(*block);
            operations.InitInstance(nullptr, nullptr, nullptr);
            auto& signature = dynamic_cast<Qev::IBlockSignatureOperations&>(*operations.GetSignature());
            return output ? signature.GetOutputs()->GetItem(id)->GetPin()
                          : signature.GetInputs()->GetItem(id)->GetPin();
        };
        Qev::IPin* count = pin(ticker, true, "count");
        Qev::IPin* value = pin(collector, false, "value");
        patch->AddBlock(ticker, "ticker");
        patch->AddBlock(collector, "collector");
        ASSERT_NE(patch->Link(count, value), nullptr);

        // The module the kernel loaded for the catalog.
        void* module = dlopen(QEV_HOST_FIXTURE_MODULE, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(module, nullptr);
        auto collected = reinterpret_cast<std::int32_t (*)()>(dlsym(module, "host_fixture_collected"));
        auto lastValue = reinterpret_cast<std::int32_t (*)()>(dlsym(module, "host_fixture_last_value"));
        dlclose(module);
        ASSERT_NE(collected, nullptr);
        ASSERT_NE(lastValue, nullptr);

        Held<Qev::IEngine> engine(kernel->CreateEngine());
        ASSERT_TRUE(engine->Initialize(patch.get(), nullptr, Qev::RUN_LEVEL_PRODUCTION, 0));
        ASSERT_TRUE(engine->Check());
        ASSERT_TRUE(engine->Start());
        EXPECT_TRUE(Eventually([&] { return collected() >= 3; })) << LogText();
        engine->Stop();
        engine->Deinitialize();
        EXPECT_GE(lastValue(), 3);
    }

    kernel->Deinitialize();

    // The dated log file (log/YYYYMMDD.txt) of the kernel folder holds both
    // ends of the session; beside it lies only the quota's list of the files
    // it keeps.
    std::string log;
    for (const auto& entry : fs::directory_iterator(folder / "log")) {
        const std::string name = entry.path().filename().string();
        if (name == "kept-files.list")
            continue;
        EXPECT_TRUE(name.size() == 12 && name.ends_with(".txt") &&
                    std::all_of(name.begin(), name.begin() + 8, [](char c) { return c >= '0' && c <= '9'; }))
            << name;
        log += ReadFile(entry.path());
    }
    EXPECT_NE(log.find("The Qevra kernel has been initialized"), std::string::npos);
    EXPECT_NE(log.find("The Qevra kernel has been shutdown"), std::string::npos);
}

// A catalog module reaches clocks, devices, converters and the main window
// through the services interface its objects are given; the shared device it
// got forgets its owner when the kernel is de-initialised.
TEST_F(KernelLibraryTest, ModulesReachTheServicesTheyNeed)
{
    RegisterModule(QEV_HOST_FIXTURE_MODULE);
    Held<Qev::IKernel> kernel(create(folder.c_str(), false));
    // Without the flag that keeps it, the device map is built from the
    // catalogs' device enumerators.
    kernel->Initialize(nullptr, Qev::KERNEL_INIT_CATALOG_LIST | Qev::KERNEL_INIT_NO_REMOTE_SERVER);
    // The catalog comes from its description cache: the module is loaded
    // with its first object, here the probe's device and clock.
    EXPECT_EQ(dlopen(QEV_HOST_FIXTURE_MODULE, RTLD_NOW | RTLD_NOLOAD), nullptr);
    void* module = dlopen(QEV_HOST_FIXTURE_MODULE, RTLD_NOW);
    ASSERT_NE(module, nullptr);
    auto probe = reinterpret_cast<void (*)(Qev::IKernelServices*, Qev::IObject*, char*, std::size_t)>(
        dlsym(module, "host_fixture_probe"));
    auto ownersCleared = reinterpret_cast<std::int32_t (*)()>(dlsym(module, "host_fixture_owners_cleared"));
    ASSERT_NE(probe, nullptr);
    ASSERT_NE(ownersCleared, nullptr);
    char text[512];
    probe(kernel->GetKernelServices(), dynamic_cast<Qev::IObject*>(kernel.get()), text, sizeof text);
    EXPECT_STREQ(text,
                 "clock multimedia, port port_a shared, int to double found with precision 0, chain of 2, window yes");
    EXPECT_EQ(ownersCleared(), 0);
    kernel->Deinitialize();
    EXPECT_EQ(ownersCleared(), 1);
    dlclose(module);
}

TEST_F(KernelLibraryTest, DestroyWithReferencesHeldWaitsForTheLastRelease)
{
    Qev::IKernel* kernel = create(folder.c_str(), false);
    kernel->AddRef();
    destroy(kernel);
    // Still alive: the reference held keeps it.
    EXPECT_STREQ(kernel->GetKernelFolder(), folder.c_str());
    kernel->Release();

    // A kernel nobody took a reference to is destroyed at once.
    destroy(create(folder.c_str(), false));
}

}  // namespace
