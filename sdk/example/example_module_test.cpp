// The example catalog module as the kernel meets it: loaded through the
// kernel's module holder, registered into a kernel folder, its catalog built
// from the description cache, its block created by id and run in a patch
// through the engine. The twin module (the same code for another catalog)
// is loaded alongside.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "kernel/objects/module_bitmaps.h"
#include "common/files/xml_settings.h"
#include "kernel/catalogs/catalog_loading.h"
#include "kernel/catalogs/user_dll.h"
#include "kernel/engine/multimedia_clock.h"
#include "kernel/engine/patch_engine.h"
#include "kernel/engine/testing/patch_fixture.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::testing {
namespace {

constexpr const char* kIdentifier = "SdkExample_6B1E0C52-3D7A-4F19-9A4E-2C8D51F07B36";
constexpr const char* kTwinIdentifier = "SdkExampleTwin_0D94A7E3-58C2-4B6F-8E31-7A2F96C4D05E";

counted_ref<CUserDll> LoadModule(const char* path)
{
    return counted_ref<CUserDll>(new CUserDll(path, QEV_USERDLL_SIGNATURE, "5.1.0"));
}

std::vector<std::string> BlockClassIDs(IDllSignature* signature)
{
    std::vector<std::string> ids;
    auto* infos = signature->GetBlockClassInfos();
    for (std::int32_t i = 0; i < infos->GetCount(); ++i)
        ids.emplace_back(infos->GetAt(i)->GetID());
    return ids;
}

TEST(ExampleModule, AnswersTheKernelLoader)
{
    const counted_ref<CUserDll> module = LoadModule(SDK_EXAMPLE_MODULE);
    EXPECT_EQ(module->GetSDKVersion(), "5.2.0");
    EXPECT_EQ(module->GetDllIdentifier(), kIdentifier);
    EXPECT_FALSE(module->IsDebugBuild());
}

TEST(ExampleModule, SignatureOfTheRequestedLanguageElseEnglish)
{
    // The module describes itself in English and Italian, whatever language is
    // asked for first; each case loads it afresh.
    const struct {
        std::int32_t requested;
        LANGID answered;
    } languages[] = {{1033, 1033}, {1040, 1040}, {1031, 1033}, {0x10000 + 1040, 1040}};
    for (const auto& c : languages) {
        const counted_ref<CUserDll> module = LoadModule(SDK_EXAMPLE_MODULE);
        IDllSignature* signature = module->GetDllSignature(c.requested);
        ASSERT_NE(signature, nullptr) << c.requested;
        EXPECT_EQ(signature->GetLanguageID(), c.answered) << c.requested;
        EXPECT_STREQ(signature->GetCatalogID(), "sdk_example");
        ASSERT_EQ(module->GetDllLanguageIDCount(), 2);
        EXPECT_EQ(module->GetDllLanguageID(0), 1033);
        EXPECT_EQ(module->GetDllLanguageID(1), 1040);
        EXPECT_EQ(module->GetDllLanguageID(-1), 0);
        EXPECT_EQ(module->GetDllLanguageID(2), 0);
        EXPECT_STREQ(module->GetDllSignature(1040)->GetBlockClassInfos()->GetByID("scale")->GetName(), "Scala");
    }
}

TEST(ExampleModule, TwoModulesKeepTheirOwnIdentifiersAndRegistrants)
{
    const counted_ref<CUserDll> example = LoadModule(SDK_EXAMPLE_MODULE);
    const counted_ref<CUserDll> twin = LoadModule(SDK_EXAMPLE_TWIN_MODULE);
    EXPECT_EQ(example->GetDllIdentifier(), kIdentifier);
    EXPECT_EQ(twin->GetDllIdentifier(), kTwinIdentifier);
    IDllSignature* exampleSignature = example->GetDllSignature(1033);
    IDllSignature* twinSignature = twin->GetDllSignature(1033);
    EXPECT_STREQ(exampleSignature->GetCatalogID(), "sdk_example");
    EXPECT_STREQ(twinSignature->GetCatalogID(), "sdk_example_twin");
    // The same SDK code in both modules, each over its own registrant lists.
    EXPECT_EQ(BlockClassIDs(exampleSignature), (std::vector<std::string>{"scale"}));
    EXPECT_EQ(BlockClassIDs(twinSignature), (std::vector<std::string>{"scale", "offset"}));
}

// Writes the int parameter "value" to its output once, when the patch starts.
class StartValueBlock final : public CCatalogBlockImplBase {
public:
    explicit StartValueBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlockImplBase(context)
    {
        GetSchedulingInfo()->SetEventBasedActivation(true);
        GetSchedulingInfo()->GetEventBasedActivationInfo()->AddKernelEvent("kernel", "patch-start");
    }

protected:
    void InitSignature() override
    {
        RegisterParameter(pin_info("value").type_catalog_id("kernel").type_class_id("int"));
        RegisterOutput(pin_info("output").type_catalog_id("kernel").type_class_id("int"));
    }
    bool OnExecute() override
    {
        // A new value is one with a new creation time.
        IInt* output = GetOutputDatatype<IInt>("output");
        output->SetValue(GetParameterDatatype<IInt>("value")->GetValue());
        output->SetCreationTime(GetClock()->GetTime());
        return true;
    }
};

// Records the integers that reach its input.
class RecorderBlock final : public CCatalogBlockImplBase {
public:
    explicit RecorderBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlockImplBase(context)
    {
        GetSchedulingInfo()->SetEventBasedActivation(true);
        GetSchedulingInfo()->GetEventBasedActivationInfo()->SetInputActivation("input", true);
    }
    // The values recorded once there are `count` of them; fewer after the timeout.
    std::vector<std::int32_t> Wait(std::size_t count)
    {
        std::unique_lock lock(m_lock);
        m_recorded.wait_for(lock, std::chrono::seconds(20), [&] { return m_values.size() >= count; });
        return m_values;
    }

protected:
    void InitSignature() override
    {
        RegisterInput(pin_info("input").type_catalog_id("kernel").type_class_id("int").required(true));
    }
    bool OnExecute() override
    {
        const std::int32_t value = GetInputDatatype<IInt>("input")->GetValue();
        {
            const std::lock_guard lock(m_lock);
            m_values.push_back(value);
        }
        m_recorded.notify_all();
        return true;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_recorded;
    std::vector<std::int32_t> m_values;
};

class ExampleCatalogTest : public ::testing::Test, protected PatchFixture {
    // First made, last gone: the catalogs hold the modules whose code the
    // blocks of the patch and the engine run.
    tqc::testing::TestFolder m_kernelFolder;
    std::string m_catalogsFolder;
    std::vector<counted_ref<CUserCatalogImpl>> m_catalogs;

protected:
    static void SetUpTestSuite() { tqc::XmlInitialize(); }

    ExampleCatalogTest() : m_catalogsFolder(PrepareCatalogsFolder(m_kernelFolder.Path()))
    {
        CUserCatalogImpl::RegisterModule(m_catalogsFolder, SDK_EXAMPLE_MODULE);
        CUserCatalogImpl::RegisterModule(m_catalogsFolder, SDK_EXAMPLE_TWIN_MODULE);
        CatalogKernel kernel;
        kernel.services = &services;
        kernel.dispatcher = &services.events;
        m_catalogs = LoadUserCatalogs(kernel, m_catalogsFolder);
    }
    ~ExampleCatalogTest() override { patch.reset(); }

    CUserCatalogImpl* Catalog(const std::string& id) const
    {
        for (const auto& catalog : m_catalogs)
            if (id == catalog->GetID())
                return catalog.get();
        return nullptr;
    }
    // A block of the catalog, made by class id, with its pins declared.
    counted<IBlockOperations> CreateBlock(const std::string& catalogID, const char* classID)
    {
        CUserCatalogImpl* catalog = Catalog(catalogID);
        counted<IBlockOperations> block(
            dynamic_cast<IBlockOperations*>(catalog->CreateBlock(catalog->GetBlockClasses()->GetByID(classID))));
        block->InitInstance(nullptr, nullptr, nullptr);
        return block;
    }
    static IBlockSignatureOperations& Pins(IBlockOperations* block)
    {
        return dynamic_cast<IBlockSignatureOperations&>(*block->GetSignature());
    }
    bool SetInt(IBlockOperations* block, const char* id, std::int32_t value)
    {
        counted<IDatatype> datatype(services.CreateDatatype("kernel", "int"));
        dynamic_cast<IInt*>(datatype.get())->SetValue(value);
        return block->SetParameterValue(Pins(block).GetParameters()->GetItem(id), datatype.get());
    }
    std::int32_t GetInt(IBlockOperations* block, const char* id)
    {
        return dynamic_cast<IInt*>(Pins(block).GetParameters()->GetItem(id)->GetDatatype())->GetValue();
    }
    void Link(IBlockOperations* from, const char* output, IBlockOperations* to, const char* input)
    {
        ASSERT_TRUE(patch->Link(Pins(from).GetOutputs()->GetItem(output)->GetPin(),
                                Pins(to).GetInputs()->GetItem(input)->GetPin()));
    }

    std::vector<std::string> reports;
    CPatchEngine engine{[this](IObject*, const std::string& text, std::int32_t) { reports.push_back(text); }};

    // A context for the test's own blocks, which belong to no catalog.
    OBJECT_CREATIONCTX TestContext() { return Context(&m_testClass); }

private:
    FakeBlockClass m_testClass{"test_block"};
};

TEST_F(ExampleCatalogTest, CatalogsOfBothModulesAreBuiltFromTheirCaches)
{
    ASSERT_NE(Catalog("sdk_example"), nullptr);
    ASSERT_NE(Catalog("sdk_example_twin"), nullptr);
    EXPECT_STREQ(Catalog("sdk_example")->GetName(), "SDK example");
    EXPECT_EQ(Catalog("sdk_example")->GetBlockClasses()->GetCount(), 1);
    EXPECT_EQ(Catalog("sdk_example_twin")->GetBlockClasses()->GetCount(), 2);
    const counted<IBlockOperations> offset = CreateBlock("sdk_example_twin", "offset");
    EXPECT_STREQ(offset->GetClass()->GetID(), "offset");
}

// The block's bitmap, a PNG file of the example's folder, reaches the catalog
// through the module's resource table and the description cache.
TEST_F(ExampleCatalogTest, TheBlockBitmapIsThePngOfTheSources)
{
    std::ifstream file(SDK_EXAMPLE_BITMAP, std::ios::binary);
    const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::optional<tqc::draw::CTQBitmap> picture = tqc::draw::CTQBitmap::decodePng(png);
    ASSERT_TRUE(picture);
    HBITMAP bitmap = Catalog("sdk_example")->GetBlockClasses()->GetByID("scale")->GetBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->picture.width(), 16);
    EXPECT_EQ(bitmap->picture, *picture);
}

TEST_F(ExampleCatalogTest, ParametersAndLayoutsOfTheBlock)
{
    const counted<IBlockOperations> scale = CreateBlock("sdk_example", "scale");
    IBlockLayoutOperations& layout = dynamic_cast<IBlockLayoutOperations&>(*scale->GetLayout());
    EXPECT_EQ(dynamic_cast<IComboDatatypeLayout&>(*layout.GetParameterLayout("operation")).GetItemCount(), 2);
    EXPECT_EQ(dynamic_cast<IComboDatatypeLayout&>(*layout.GetParameterLayout("letterbox")).GetItemCount(), 16);
    EXPECT_NE(dynamic_cast<IFilenameDatatypeLayout*>(layout.GetParameterLayout("report_file")), nullptr);
    EXPECT_NE(dynamic_cast<IFoldernameDatatypeLayout*>(layout.GetParameterLayout("work_folder")), nullptr);
    EXPECT_NE(dynamic_cast<IDatatypeSelectorComboLayout*>(layout.GetParameterLayout("value_kind")), nullptr);

    // The domains test the value offered.
    const struct {
        const char* id;
        std::int32_t value;
        bool accepted;
    } cases[] = {{"factor", 100, true},   {"factor", 101, false}, {"factor", -100, true}, {"operation", 1, true},
                 {"operation", 2, false}, {"letterbox", 15, true}, {"letterbox", 16, false}};
    for (const auto& c : cases)
        EXPECT_EQ(SetInt(scale.get(), c.id, c.value), c.accepted) << c.id << " " << c.value;
    EXPECT_EQ(GetInt(scale.get(), "factor"), -100);
    EXPECT_EQ(GetInt(scale.get(), "operation"), 1);
    EXPECT_EQ(GetInt(scale.get(), "letterbox"), 15);
}

TEST_F(ExampleCatalogTest, BlockRunsInAPatchThroughTheEngine)
{
    const OBJECT_CREATIONCTX sourceContext = TestContext();
    StartValueBlock* source = AddBlock<StartValueBlock>("five", &sourceContext);
    const counted<IBlockOperations> scale = CreateBlock("sdk_example", "scale");
    patch->AddBlock(scale.get(), "scale");
    const OBJECT_CREATIONCTX recorderContext = TestContext();
    RecorderBlock* recorder = AddBlock<RecorderBlock>("recorder", &recorderContext);
    ASSERT_TRUE(SetInt(source, "value", 5));
    // Set at design time.
    ASSERT_TRUE(SetInt(scale.get(), "factor", 3));
    ASSERT_TRUE(SetInt(scale.get(), "letterbox", 4));
    Link(source, "output", scale.get(), "input");
    Link(scale.get(), "output", recorder, "input");

    const OBJECT_CREATIONCTX clockContext = Context(nullptr);
    ASSERT_TRUE(engine.Initialize(*patch, new CMultimediaClockImpl(&clockContext), true, 50000, 1, 0));
    ASSERT_TRUE(engine.Check());
    ASSERT_TRUE(engine.Start());
    EXPECT_EQ(recorder->Wait(1), std::vector<std::int32_t>{15});

    // While the patch runs, a parameter that is not changeable at run time
    // refuses the change; the others take it.
    EXPECT_FALSE(SetInt(scale.get(), "letterbox", 6));
    EXPECT_EQ(GetInt(scale.get(), "letterbox"), 4);
    EXPECT_TRUE(SetInt(scale.get(), "factor", 7));
    EXPECT_EQ(GetInt(scale.get(), "factor"), 7);
    engine.Stop();
    engine.Deinitialize();
    EXPECT_TRUE(SetInt(scale.get(), "letterbox", 6));
    EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace Qev::testing
