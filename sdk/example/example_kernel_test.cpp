// The example catalog module in the kernel library: a host loads
// QevKernel4.so by path, registers the module in a fresh kernel folder, starts
// the kernel with its catalog list, creates the module's block by id and runs
// it in a patch through the kernel's engine.
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "qev/IBlockOperations.h"
#include "qev/IEngine.h"
#include "kernel/core/counted_ref.h"
#include "qev/IKernel.h"
#include "qev/IPatch.h"
#include "qev/IPinSignatures.h"
#include "qev/IScalarDatatypes.h"

namespace {

namespace fs = std::filesystem;

// One reference for the scope.
template <class T>
using Held = Qev::counted_ref<T>;

Qev::IBlockSignatureOperations& Pins(Qev::IBlock* block)
{
    return dynamic_cast<Qev::IBlockSignatureOperations&>(*dynamic_cast<Qev::IBlockOperations&>(*block).GetSignature());
}

class ExampleInKernel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library stays mapped after its last dlclose: what it still holds
        // when it is unloaded is not this test's subject.
        m_library = dlopen(QEV_KERNEL_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(m_library, nullptr) << dlerror();
        m_create = reinterpret_cast<QevKernel_CreateFunction>(dlsym(m_library, "QevKernel_Create"));
        ASSERT_NE(m_create, nullptr);
        m_folder = fs::temp_directory_path() / ("qev_sdk_example_kernel_" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        if (m_library)
            dlclose(m_library);
        fs::remove_all(m_folder);
    }

    // Registers the module through a kernel that only registers.
    void RegisterExampleModule()
    {
        Held<Qev::IKernel> kernel(m_create(m_folder.c_str(), false));
        kernel->Initialize(nullptr, Qev::KERNEL_INIT_KEEP_DEVICE_MAP | Qev::KERNEL_INIT_NO_REMOTE_SERVER);
        Qev::IError* error = kernel->RegisterModule(SDK_EXAMPLE_MODULE);
        EXPECT_EQ(error, nullptr) << (error ? error->GetDescription() : "");
        if (error)
            error->Release();
        kernel->Deinitialize();
    }

    static bool SetInt(Qev::IKernelServices* services, Qev::IBlock* block, const char* id, std::int32_t value)
    {
        Held<Qev::IDatatype> datatype(services->CreateDatatype("kernel", "int"));
        dynamic_cast<Qev::IInt&>(*datatype.get()).SetValue(value);
        return dynamic_cast<Qev::IBlockOperations&>(*block).SetParameterValue(
            Pins(block).GetParameters()->GetItem(id), datatype.get());
    }
    static std::int32_t OutputValue(Qev::IBlock* block)
    {
        Qev::IDatatype* output = Pins(block).GetOutputs()->GetItem("output")->GetDatatype();
        return output ? dynamic_cast<Qev::IInt&>(*output).GetValue() : 0;
    }

    std::string Log() const
    {
        std::string log;
        if (fs::exists(m_folder / "log"))
            for (const auto& entry : fs::directory_iterator(m_folder / "log")) {
                std::ifstream file(entry.path());
                log.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            }
        return log;
    }
    static bool IsLoaded(const char* module)
    {
        void* handle = dlopen(module, RTLD_NOW | RTLD_NOLOAD);
        if (handle)
            dlclose(handle);
        return handle != nullptr;
    }

    void* m_library = nullptr;
    QevKernel_CreateFunction m_create = nullptr;
    fs::path m_folder;
};

TEST_F(ExampleInKernel, BlockCreatedByIdRunsThroughTheKernelsEngine)
{
    RegisterExampleModule();
    Held<Qev::IKernel> kernel(m_create(m_folder.c_str(), false));
    kernel->Initialize(nullptr, Qev::KERNEL_INIT_CATALOG_LIST | Qev::KERNEL_INIT_KEEP_DEVICE_MAP |
                                    Qev::KERNEL_INIT_NO_REMOTE_SERVER);
    Qev::IKernelServices* services = kernel->GetKernelServices();
    {
        Held<Qev::IPatch> patch(kernel->CreatePatch());
        Held<Qev::IBlock> generator(services->CreateBlock("kernel", "int_generator"));
        Held<Qev::IBlock> scale(services->CreateBlock("sdk_example", "scale"));
        ASSERT_NE(generator.get(), nullptr);
        ASSERT_NE(scale.get(), nullptr);
        EXPECT_STREQ(scale->GetClass()->GetID(), "scale");
        for (Qev::IBlock* block : {generator.get(), scale.get()})
            dynamic_cast<Qev::IBlockOperations&>(*block).InitInstance(nullptr, nullptr, nullptr);
        patch->AddBlock(generator.get(), "five");
        patch->AddBlock(scale.get(), "scale");
        ASSERT_NE(patch->Link(Pins(generator.get()).GetOutputs()->GetItem("output")->GetPin(),
                              Pins(scale.get()).GetInputs()->GetItem("input")->GetPin()),
                  nullptr);
        // Design time: every parameter may change, within its domain.
        ASSERT_TRUE(SetInt(services, generator.get(), "value", 5));
        EXPECT_TRUE(SetInt(services, scale.get(), "factor", 3));
        EXPECT_TRUE(SetInt(services, scale.get(), "letterbox", 2));
        EXPECT_FALSE(SetInt(services, scale.get(), "letterbox", 16));

        Held<Qev::IEngine> engine(kernel->CreateEngine());
        ASSERT_TRUE(engine->Initialize(patch.get(), nullptr, Qev::RUN_LEVEL_PRODUCTION, 0));
        ASSERT_TRUE(engine->Check());
        ASSERT_TRUE(engine->Start());
        // The one value of the generator, scaled: the kernel interfaces tell no
        // event of it, so the output is looked at until it holds the value.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (OutputValue(scale.get()) != 15 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(OutputValue(scale.get()), 15);
        // Run time: the letterbox mode may not change, the factor may.
        EXPECT_FALSE(SetInt(services, scale.get(), "letterbox", 3));
        EXPECT_TRUE(SetInt(services, scale.get(), "factor", 4));
        engine->Stop();
        engine->Deinitialize();
        EXPECT_TRUE(SetInt(services, scale.get(), "letterbox", 3));
    }
    kernel->Deinitialize();
}

// A block that the host still holds when the kernel is de-initialised keeps
// its module loaded: releasing it afterwards runs the module's code.
TEST_F(ExampleInKernel, ABlockHeldPastDeinitializeKeepsItsModuleLoaded)
{
    RegisterExampleModule();
    Held<Qev::IKernel> kernel(m_create(m_folder.c_str(), false));
    kernel->Initialize(nullptr, Qev::KERNEL_INIT_CATALOG_LIST | Qev::KERNEL_INIT_KEEP_DEVICE_MAP |
                                    Qev::KERNEL_INIT_NO_REMOTE_SERVER);
    Held<Qev::IBlock> scale(kernel->GetKernelServices()->CreateBlock("sdk_example", "scale"));
    ASSERT_NE(scale.get(), nullptr);
    dynamic_cast<Qev::IBlockOperations&>(*scale.get()).InitInstance(nullptr, nullptr, nullptr);
    kernel->Deinitialize();
    EXPECT_TRUE(IsLoaded(SDK_EXAMPLE_MODULE));
    EXPECT_NE(Log().find(std::string("Catalog module \"") + SDK_EXAMPLE_MODULE + "\" stays loaded: 1 of its objects"),
              std::string::npos)
        << Log();
    scale = Held<Qev::IBlock>();
    kernel = Held<Qev::IKernel>();
    EXPECT_FALSE(IsLoaded(SDK_EXAMPLE_MODULE));
}

// The module's Italian texts reach its description cache: a kernel in Italian
// shows its block class by its Italian name.
TEST_F(ExampleInKernel, ItalianTextsOfTheModuleReachTheCatalog)
{
    RegisterExampleModule();
    auto setLanguage = reinterpret_cast<QevKernel_SetLanguageFunction>(dlsym(m_library, "QevKernel_SetLanguage"));
    ASSERT_NE(setLanguage, nullptr);
    const auto blockName = [&] {
        Held<Qev::IKernel> kernel(m_create(m_folder.c_str(), false));
        kernel->Initialize(nullptr, Qev::KERNEL_INIT_CATALOG_LIST | Qev::KERNEL_INIT_KEEP_DEVICE_MAP |
                                        Qev::KERNEL_INIT_NO_REMOTE_SERVER);
        const std::string name = kernel->GetKernelServices()->GetBlockClass("sdk_example", "scale")->GetName();
        kernel->Deinitialize();
        return name;
    };
    setLanguage(1040);
    const std::string italian = blockName();
    setLanguage(1033);
    EXPECT_EQ(italian, "Scala");
    EXPECT_EQ(blockName(), "Scale");
}

}  // namespace
