#include "kernel/core/kernel_impl.h"

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/files/xml_settings.h"
#include "kernel/catalogs/user_catalog.h"
#include "kernel/core/event_dispatcher_impl.h"
#include "kernel/core/testing/fake_objects.h"
#include "kernel/objects/module.h"
#include "kernel/patch/patch_model_support.h"
#include "qev/IEngine.h"
#include "qev/IInitInfos.h"
#include "qev/IPatch.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {
namespace kernel_impl_test {

namespace fs = std::filesystem;

// The kernel library's start-up, as this program stands in for it.
class KernelStart : public ::testing::Environment {
public:
    void SetUp() override
    {
        InitModule(GetThisModuleHandle(), "kernel");
        tqc::XmlInitialize();
    }
};
const auto* const g_start = ::testing::AddGlobalTestEnvironment(new KernelStart);

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class KernelTest : public ::testing::Test {
protected:
    KernelTest()
        : folder(fs::temp_directory_path() /
                 ("qev_kernel_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~KernelTest() override { fs::remove_all(folder); }

    counted_ref<CKernelImpl> NewKernel() { return counted_ref<CKernelImpl>(new CKernelImpl(folder.string(), false)); }
    std::string Log() const
    {
        std::string log;
        if (fs::exists(folder / "log"))
            for (const auto& entry : fs::directory_iterator(folder / "log"))
                log += ReadFile(entry.path());
        return log;
    }
    // Registers the module through a kernel that only registers; the error text, "" for none.
    std::string Register(const std::string& module)
    {
        auto registrar = NewKernel();
        registrar->Initialize(nullptr, KERNEL_INIT_KEEP_DEVICE_MAP | KERNEL_INIT_NO_REMOTE_SERVER);
        IError* error = registrar->RegisterModule(module.c_str());
        const std::string text = error ? error->GetDescription() : "";
        if (error)
            error->Release();
        registrar->Deinitialize();
        return text;
    }
    std::vector<std::string> CatalogIDs(CKernelImpl& kernel) const
    {
        std::vector<std::string> ids;
        auto& catalogs = *kernel.Services().GetCatalogs();
        for (std::int32_t i = 0; i < catalogs.GetCount(); ++i)
            ids.push_back(catalogs.GetAt(i)->GetID());
        return ids;
    }

    fs::path folder;
};

TEST_F(KernelTest, WithoutTheLibraryStartUpNoKernelIsMade)
{
    const HINSTANCE instance = GetModuleInstance();
    ClearModuleInstance();
    EXPECT_EQ(testing::ExceptionText([&] { NewKernel(); }), "Static data has not been initialized.\n");
    InitModule(instance, "kernel");
}

TEST_F(KernelTest, InitializeAndDeinitializeInTheirOrder)
{
    auto kernel = NewKernel();
    CKernelServicesImpl& services = kernel->Services();
    // Property files were looked for in the folder and the defaults defined.
    EXPECT_EQ(GetPropertyText(services, KERNEL_PROPERTY_SET, "max_conversion_depth"), "3");
    EXPECT_EQ(services.GetLogger(), nullptr);

    kernel->Initialize(nullptr, KERNEL_INIT_KEEP_DEVICE_MAP | KERNEL_INIT_NO_REMOTE_SERVER);
    EXPECT_NE(services.GetKernelProfiler(), nullptr);
    EXPECT_NE(services.GetLogger(), nullptr);
    ASSERT_NE(services.GetKernelEventDispatcher(), nullptr);
    EXPECT_NE(services.GetMainWindow(), nullptr);  // the kernel's own hidden window
    EXPECT_TRUE(fs::exists(folder / "modules_registration_lock_file.lck"));
    EXPECT_TRUE(fs::is_directory(folder / "Catalogs"));
    EXPECT_EQ(kernel->GetCatalogsFolder(), (folder / "Catalogs").string());
    EXPECT_EQ(kernel->GetRemotePatchesFolder(), folder.string());
    EXPECT_EQ(CatalogIDs(*kernel.get()), std::vector<std::string>{"kernel"});
    EXPECT_EQ(services.GetKernelCatalog(), services.GetCatalogs()->GetAt(0));
    EXPECT_EQ(testing::ExceptionText([&] { kernel->Initialize(nullptr, 0); }), "The kernel is already initialized.\n");

    kernel->Deinitialize();
    EXPECT_EQ(services.GetLogger(), nullptr);
    EXPECT_EQ(services.GetKernelEventDispatcher(), nullptr);
    EXPECT_EQ(services.GetKernelCatalog(), nullptr);
    EXPECT_EQ(services.GetMainWindow(), nullptr);
    EXPECT_EQ(services.GetCatalogs()->GetCount(), 0);

    // The log: start line, the dispatcher's Message for the missing default
    // patch storage (the defaults name ("base", "qevx"): no warning), end line.
    const std::string log = Log();
    const auto started = log.find("The Qevra kernel has been initialized");
    const auto ended = log.find("The Qevra kernel has been shutdown");
    ASSERT_NE(started, std::string::npos) << log;
    ASSERT_NE(ended, std::string::npos) << log;
    EXPECT_LT(started, ended);
    EXPECT_EQ(log.find("No default patch storage found"), std::string::npos);
}

// Every block the kernel catalog lists, the subpatch blocks among them, is made
// by its id and destroyed again.
TEST_F(KernelTest, EveryKernelBlockIsMadeById)
{
    auto kernel = NewKernel();
    kernel->Initialize(nullptr, KERNEL_INIT_KEEP_DEVICE_MAP | KERNEL_INIT_NO_REMOTE_SERVER);
    CKernelServicesImpl& services = kernel->Services();
    auto* blocks = services.GetKernelCatalog()->GetBlockClasses();
    ASSERT_GT(blocks->GetCount(), 40);
    std::set<std::string> made;
    for (std::int32_t i = 0; i < blocks->GetCount(); ++i) {
        const std::string id = blocks->GetAt(i)->GetID();
        const std::string error = testing::ExceptionText([&] {
            IBlock* block = services.CreateBlock("kernel", id.c_str());
            if (block) {
                made.insert(id);
                services.DestroyObject(dynamic_cast<IObject*>(block));
            }
        });
        EXPECT_TRUE(made.count(id)) << id << ": " << error;
    }
    for (const char* id : {"subpatch", "for_loop", "for_loop_index", "subpatch_input_pin", "subpatch_output_pin",
                           "subpatch_parameter_pin", "subpatch_activation_pin", "block_placeholder", "delay"})
        EXPECT_TRUE(made.count(id)) << id;

    // An output of a class that takes an init info starts from the class's
    // default one, as the engine makes it before the block's Init.
    for (const char* id : {"int-matrix", "double-matrix", "list"}) {
        const std::string error = testing::ExceptionText([&] {
            counted_ref<IDatatype> value(NewDatatypeOfClass(&services, services.GetDatatypeClass("kernel", id), nullptr));
            EXPECT_NE(value.get(), nullptr);
        });
        EXPECT_EQ(error, "<none>") << id;
    }
    kernel->Deinitialize();
}

TEST_F(KernelTest, AGivenWindowIsUsedAndAMissingDefaultStorageIsReported)
{
    auto kernel = NewKernel();
    kernel->Services().SetPropertyString(KERNEL_PROPERTY_SET, "default_patch_storage_class_id", "");
    int window = 0;
    const HWND given = reinterpret_cast<HWND>(&window);
    kernel->Initialize(given, KERNEL_INIT_KEEP_DEVICE_MAP | KERNEL_INIT_NO_REMOTE_SERVER);
    EXPECT_EQ(kernel->Services().GetMainWindow(), given);
    kernel->Deinitialize();
    EXPECT_NE(Log().find("No default patch storage found. Load/save operations and copy/paste operation might fail"),
              std::string::npos);
}

TEST_F(KernelTest, DeinitializeWithoutInitializeIsHarmless)
{
    auto kernel = NewKernel();
    kernel->Deinitialize();
    kernel->Deinitialize();
    EXPECT_FALSE(fs::exists(folder / "log"));
}

TEST_F(KernelTest, OlderModulesWithoutTheirListAndTheDeviceMap)
{
    auto kernel = NewKernel();
    // No catalog_factories.qevl: an empty list. The device map is reloaded
    // (flag 0x40 absent) from a folder that has none.
    kernel->Initialize(nullptr, KERNEL_INIT_OLDER_CATALOG_MODULES | KERNEL_INIT_NO_REMOTE_SERVER);
    EXPECT_EQ(CatalogIDs(*kernel.get()), std::vector<std::string>{"kernel"});
    kernel->SaveDeviceMap();
    EXPECT_TRUE(fs::exists(folder / "device_map.qevl"));
    kernel->Deinitialize();
}

TEST_F(KernelTest, PropertiesAreSavedAndReadBackThroughTheKernel)
{
    {
        auto kernel = NewKernel();
        kernel->Services().SetPropertyInt(KERNEL_PROPERTY_SET, "max_conversion_depth", 5);
        kernel->SaveKernelProperties(nullptr);
    }
    EXPECT_TRUE(fs::exists(folder / "kernel_properties.qevl"));
    auto kernel = NewKernel();  // reads the file of its folder
    EXPECT_EQ(GetPropertyText(kernel->Services(), KERNEL_PROPERTY_SET, "max_conversion_depth"), "5");
}

// A host that sets its user's locale, one with a decimal comma, before it makes
// the kernel: the kernel starts, and its property file keeps the decimal point.
TEST_F(KernelTest, StartsAndSavesItsPropertiesUnderALocaleWithADecimalComma)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "it_IT.UTF-8"))
        GTEST_SKIP() << "it_IT.UTF-8 is not installed";
    {
        auto kernel = NewKernel();
        EXPECT_EQ(GetPropertyText(kernel->Services(), KERNEL_PROPERTY_SET, "jpeg_quality"), "0.80000000000000004");
        kernel->Initialize(nullptr, KERNEL_INIT_KEEP_DEVICE_MAP | KERNEL_INIT_NO_REMOTE_SERVER);
        kernel->Services().SetPropertyDouble(KERNEL_PROPERTY_SET, "jpeg_quality", 0.25);
        kernel->SaveKernelProperties(nullptr);
        kernel->Deinitialize();
    }
    const std::string saved = ReadFile(folder / "kernel_properties.qevl");
    EXPECT_NE(saved.find("0.25"), std::string::npos) << saved;
    EXPECT_EQ(NewKernel()->Services().GetPropertyDouble(KERNEL_PROPERTY_SET, "jpeg_quality"), 0.25);
    std::setlocale(LC_ALL, previous.c_str());
}

TEST_F(KernelTest, RegisteredModuleIsLoadedFromItsCacheAndMakesItsBlocks)
{
    const std::string module = std::string(QEV_CATALOG_FIXTURE_DIR) + "/catalog_demo_a.so";
    EXPECT_EQ(Register(module), "");
    ASSERT_TRUE(fs::exists(folder / "Catalogs" / "catalogs.qevl"));

    auto kernel = NewKernel();
    kernel->Initialize(nullptr, KERNEL_INIT_OLDER_CATALOG_MODULES | KERNEL_INIT_CATALOG_LIST);
    EXPECT_EQ(CatalogIDs(*kernel.get()), (std::vector<std::string>{"kernel", "demo"}));

    // The catalog comes from the cache; the module is loaded with its first block.
    EXPECT_EQ(dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    CKernelServicesImpl& services = kernel->Services();
    IBlock* block = services.CreateBlock("demo", "counter");
    ASSERT_NE(block, nullptr);
    void* loaded = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(loaded, nullptr);  // bound by the catalog
    auto destroyed = reinterpret_cast<int (*)()>(dlsym(loaded, "fixture_destroyed_count"));
    dlclose(loaded);
    ASSERT_NE(destroyed, nullptr);
    EXPECT_STREQ(services.GetClassCatalogID(block->GetClass()), "demo");
    const int before = destroyed();
    services.DestroyObject(block);  // in the module that made it
    EXPECT_EQ(destroyed(), before + 1);

    // Unregistered, the module's classes leave the cache.
    IError* error = kernel->UnregisterModule(module.c_str());
    EXPECT_EQ(error, nullptr) << (error ? error->GetDescription() : "");
    if (error)
        error->Release();
    kernel->Deinitialize();
}

// A start reads of each catalog's cache only what it asks: the device map
// the catalogs that hold device classes, the lookup of a patch's storage
// nothing of a catalog that holds none; a class is read with its first object.
TEST_F(KernelTest, AStartReadsOfEachCatalogOnlyWhatItAsks)
{
    const std::string module = std::string(QEV_CATALOG_FIXTURE_DIR) + "/catalog_demo_a.so";
    EXPECT_EQ(Register(module), "");
    auto kernel = NewKernel();
    kernel->Initialize(nullptr, KERNEL_INIT_OLDER_CATALOG_MODULES | KERNEL_INIT_CATALOG_LIST);
    CKernelServicesImpl& services = kernel->Services();
    auto* demo = dynamic_cast<CUserCatalogImpl*>(services.GetCatalog("demo"));
    ASSERT_NE(demo, nullptr);
    ASSERT_TRUE(demo->IsDeferred());
    EXPECT_EQ(demo->ReadParts(), 2u);  // the common part and the devices, for the device map
    const fs::path patch = folder / "patch.qevx";
    std::ofstream(patch) << "not a patch";
    EXPECT_EQ(services.FindPatchStorageForFile(patch.string().c_str()), nullptr);
    EXPECT_EQ(demo->ReadParts(), 2u);
    IBlock* block = services.CreateBlock("demo", "counter");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(demo->ReadParts(), 3u);
    services.DestroyObject(block);
    kernel->Deinitialize();
}

// Each engine holds deferred delivery once: another engine that is
// de-initialised twice, or whose run failed, leaves a running engine's
// deferral in place.
TEST_F(KernelTest, DeferredDeliveryIsHeldOncePerEngine)
{
    auto kernel = NewKernel();
    kernel->Initialize(nullptr, KERNEL_INIT_KEEP_DEVICE_MAP | KERNEL_INIT_NO_REMOTE_SERVER);
    CKernelServicesImpl& services = kernel->Services();
    CEventDispatcherImpl& dispatcher = *services.GetKernelEventDispatcher();
    const auto runnablePatch = [&] {
        counted_ref<IPatch> patch(kernel->CreatePatch());
        counted_ref<IBlock> block(services.CreateBlock("kernel", "int_generator"));
        dynamic_cast<IBlockOperations&>(*block.get()).InitInstance(nullptr, nullptr, nullptr);
        patch->AddBlock(block.get(), "value");
        return patch;
    };
    const counted_ref<IPatch> running = runnablePatch();
    const counted_ref<IPatch> other = runnablePatch();
    {
        counted_ref<IEngine> first(kernel->CreateEngine());
        ASSERT_TRUE(first->Initialize(running.get(), nullptr, RUN_LEVEL_PRODUCTION, 0));
        EXPECT_TRUE(dispatcher.IsDeferredDelivery());

        counted_ref<IEngine> second(kernel->CreateEngine());
        ASSERT_TRUE(second->Initialize(other.get(), nullptr, RUN_LEVEL_PRODUCTION, 0));
        second->Deinitialize();
        second->Deinitialize();
        EXPECT_TRUE(dispatcher.IsDeferredDelivery());
        EXPECT_FALSE(second->Initialize(nullptr, nullptr, RUN_LEVEL_PRODUCTION, 0));
        second->Deinitialize();
        EXPECT_TRUE(dispatcher.IsDeferredDelivery());

        // A hold that the engine never gave back ends with the engine.
        counted_ref<IEngine> third(kernel->CreateEngine());
        ASSERT_TRUE(third->Initialize(other.get(), nullptr, RUN_LEVEL_PRODUCTION, 0));
        first->Deinitialize();
        EXPECT_TRUE(dispatcher.IsDeferredDelivery());
        third = counted_ref<IEngine>();
    }
    EXPECT_FALSE(dispatcher.IsDeferredDelivery());
    kernel->Deinitialize();
}

// Records the messages of one registration as "<level>:<text>".
struct MessageRecorder final : IKernelEventDispatcher::IMessageCallback {
    void OnMessage(const IObject*, IKernelEventDispatcher::EMessageLevel level, const char* text) override
    {
        texts.push_back(std::to_string(level) + ":" + text);
    }
    std::vector<std::string> texts;
};

// A block's message goes to the sinks of the block alone: not to those of its
// patch nor of the kernel (a host registered for both the patch and the block
// gets it once), and always to the kernel's log.
TEST_F(KernelTest, ABlocksMessageReachesTheSinksOfTheBlockOnly)
{
    auto kernel = NewKernel();
    kernel->Initialize(nullptr, KERNEL_INIT_KEEP_DEVICE_MAP | KERNEL_INIT_NO_REMOTE_SERVER);
    CKernelServicesImpl& services = kernel->Services();
    CEventDispatcherImpl& dispatcher = *services.GetKernelEventDispatcher();
    const auto add = [&](IPatch& patch, const char* classID, const char* label) {
        counted_ref<IBlock> block(services.CreateBlock("kernel", classID));
        dynamic_cast<IBlockOperations&>(*block.get()).InitInstance(nullptr, nullptr, nullptr);
        patch.AddBlock(block.get(), label);
        return block.get();
    };
    const auto pins = [](IBlock* block) -> IBlockSignatureOperations& {
        return dynamic_cast<IBlockSignatureOperations&>(*dynamic_cast<IBlockOperations&>(*block).GetSignature());
    };
    counted_ref<IPatch> patch(kernel->CreatePatch());
    IBlock* generator = add(*patch.get(), "double_generator", "generator");
    IBlock* sum = add(*patch.get(), "weighted_sum", "sum");
    ASSERT_TRUE(patch->Link(pins(generator).GetOutputs()->GetItem("output")->GetPin(),
                            pins(sum).GetInputs()->GetItem("input")->GetPin()));
    // Weights of two rows: the sum's Init reports the shape and fails.
    counted_ref<IDatatypeInitInfo> shape(services.CreateDatatypeInitInfo("kernel", "double-matrix"));
    dynamic_cast<IMatrixInitInfo&>(*shape.get()).rows = 2;
    dynamic_cast<IMatrixInitInfo&>(*shape.get()).columns = 2;
    counted_ref<IDatatype> weights(services.CreateDatatype("kernel", "double-matrix"));
    weights->Init(shape.get());
    ASSERT_TRUE(patch->SetBlockParameterValue(sum, "paramWeights", weights.get()));

    MessageRecorder ofSum, ofGenerator, ofPatch, ofKernel;
    const std::vector<std::pair<const IObject*, MessageRecorder*>> registrations = {
        {sum, &ofSum}, {generator, &ofGenerator}, {dynamic_cast<IObject*>(patch.get()), &ofPatch},
        {kernel.get(), &ofKernel}};
    for (const auto& [source, recorder] : registrations)
        dispatcher.RegisterMessageCallback(source, recorder);
    {
        counted_ref<IEngine> engine(kernel->CreateEngine());
        EXPECT_FALSE(engine->Initialize(patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0));
        engine->Deinitialize();
    }
    // The block's own text, then the engine's report about the block.
    EXPECT_EQ(ofSum.texts, (std::vector<std::string>{
                               "3:\r\nThe weight matrix must have a single row (row vector).",
                               "3:Block sum: error in method Init\n",
                           }));
    EXPECT_TRUE(ofGenerator.texts.empty());
    EXPECT_TRUE(ofPatch.texts.empty());
    EXPECT_TRUE(ofKernel.texts.empty());
    for (const auto& [source, recorder] : registrations)
        dispatcher.UnregisterMessageCallback(source, recorder);
    patch = counted_ref<IPatch>();
    kernel->Deinitialize();
    EXPECT_NE(Log().find("The weight matrix must have a single row"), std::string::npos);
}

bool IsLoaded(const std::string& module)
{
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// An older module's catalogs are made by the module's code: they go before the
// module, and the module stays loaded while a block it made is alive.
TEST_F(KernelTest, OlderModulesOutliveTheirCatalogsAndTheirObjects)
{
    const std::string module = std::string(QEV_CATALOG_FIXTURE_DIR) + "/catalog_factory_module.so";
    ASSERT_FALSE(IsLoaded(module));
    Register(module);  // the step of the current kind fails: no signature
    auto kernel = NewKernel();
    kernel->Initialize(nullptr,
                       KERNEL_INIT_OLDER_CATALOG_MODULES | KERNEL_INIT_KEEP_DEVICE_MAP | KERNEL_INIT_NO_REMOTE_SERVER);
    ASSERT_EQ(CatalogIDs(*kernel.get()), (std::vector<std::string>{"kernel", "legacy_a", "legacy_b"}));
    counted_ref<IBlock> block(kernel->Services().CreateBlock("legacy_b", "pulse"));
    ASSERT_NE(block.get(), nullptr);

    kernel->Deinitialize();
    EXPECT_NE(Log().find("Catalog module \"" + module + "\" stays loaded: 1 of its objects are still alive"),
              std::string::npos)
        << Log();
    EXPECT_TRUE(IsLoaded(module));
    block = counted_ref<IBlock>();  // deleted by the module's code
    kernel = counted_ref<CKernelImpl>();
    EXPECT_FALSE(IsLoaded(module));
}

// The properties of the loaded catalogs are what a save writes, and what the
// next start gives the catalogs again.
TEST_F(KernelTest, CatalogPropertiesOfTheLoadedCatalogsAreSavedAndApplied)
{
    const std::string module = std::string(QEV_CATALOG_FIXTURE_DIR) + "/catalog_demo_a.so";
    EXPECT_EQ(Register(module), "");
    const std::int32_t flags = KERNEL_INIT_CATALOG_LIST | KERNEL_INIT_KEEP_DEVICE_MAP | KERNEL_INIT_NO_REMOTE_SERVER;
    {
        auto kernel = NewKernel();
        kernel->Initialize(nullptr, flags);
        ICatalog* demo = kernel->Services().GetCatalog("demo");
        EXPECT_EQ(demo->GetPropertyInt("demo_settings", "rate"), 25);  // the module's own value
        demo->SetPropertyInt("demo_settings", "rate", 30);
        kernel->SaveCatalogProperties(nullptr);
        kernel->Deinitialize();
    }
    const std::string saved = ReadFile(folder / "catalog_properties.qevl");
    EXPECT_NE(saved.find("<first>demo</first>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<name>demo_settings</name>"), std::string::npos) << saved;
    auto kernel = NewKernel();  // reads the file of its folder
    kernel->Initialize(nullptr, flags);
    EXPECT_EQ(kernel->Services().GetCatalog("demo")->GetPropertyInt("demo_settings", "rate"), 30);
    kernel->Deinitialize();
}

TEST_F(KernelTest, DestroyWithReferencesHeldIsLoggedAndDeferred)
{
    auto* kernel = new CKernelImpl(folder.string(), false);
    kernel->AddRef();
    kernel->Initialize(nullptr, KERNEL_INIT_KEEP_DEVICE_MAP | KERNEL_INIT_NO_REMOTE_SERVER);
    kernel->Destroy();
    EXPECT_NE(kernel->GetKernelServices(), nullptr);  // still alive
    kernel->Release();  // deleted here, de-initialising itself first
    const std::string log = Log();
    EXPECT_NE(log.find("The Qevra kernel was destroyed while 1 references to it were held"), std::string::npos)
        << log;
    EXPECT_NE(log.find("The Qevra kernel has been shutdown"), std::string::npos);
}

}  // namespace kernel_impl_test
}  // namespace Qev
