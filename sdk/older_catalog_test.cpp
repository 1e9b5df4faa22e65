// The older catalog interface as a module builds it, over the test module
// sdk/testing/older_module (catalogs "alpha" and "beta"): the module's
// exports, its catalog factory, the catalog base compiled into it, and the
// kernel library loading it from a catalog_factories.qevl of the test's own.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/files/test_folder.h"
#include "kernel/core/counted_ref.h"
#include "kernel/core/testing/fake_objects.h"
#include "kernel/objects/module_bitmaps.h"
#include "qev/CatalogModuleExports.h"
#include "qev/ICatalog.h"
#include "qev/IException.h"
#include "qev/IKernel.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IKernelServices.h"

namespace Qev {
namespace older_catalog_test {

namespace fs = std::filesystem;

using testing::ExceptionText;

// A module loaded into the test (the same handle as the kernel's, once the
// kernel loads it too). It stays mapped after its last dlclose, as the kernel
// library does in the test kernel: what its start-up allocated for the life of
// the process would otherwise be reported as lost by the leak checker.
class Module {
public:
    explicit Module(const char* path) : m_handle(::dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
    {
        if (!m_handle)
            throw std::runtime_error(::dlerror());
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    ~Module() { ::dlclose(m_handle); }

    void* Find(const char* name) const { return ::dlsym(m_handle, name); }
    template <class F>
    F Export(const char* name) const
    {
        return reinterpret_cast<F>(Find(name));
    }
    ICatalogFactory& Factory() const
    {
        return *Export<QevUserDll_GetCatalogFactory_t>("QevUserDll_GetCatalogFactory")();
    }
    // The libraries the module names as needed (its DT_NEEDED entries).
    std::vector<std::string> Needed() const
    {
        link_map* map = nullptr;
        ::dlinfo(m_handle, RTLD_DI_LINKMAP, &map);
        const char* strings = nullptr;
        for (const ElfW(Dyn)* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry)
            if (entry->d_tag == DT_STRTAB)
                strings = reinterpret_cast<const char*>(entry->d_un.d_ptr);
        std::vector<std::string> needed;
        for (const ElfW(Dyn)* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry)
            if (entry->d_tag == DT_NEEDED)
                needed.push_back(strings + entry->d_un.d_val);
        return needed;
    }

private:
    void* m_handle;
};

// The kernel library on a kernel folder of the test's own.
class FolderKernel {
public:
    FolderKernel() : m_library(::dlopen(QEV_KERNEL_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
    {
        if (!m_library)
            throw std::runtime_error(::dlerror());
        auto create = reinterpret_cast<QevKernel_CreateFunction>(::dlsym(m_library, "QevKernel_Create"));
        m_kernel = create(m_folder.Path().c_str(), false);
        m_kernel->AddRef();
    }
    FolderKernel(const FolderKernel&) = delete;
    FolderKernel& operator=(const FolderKernel&) = delete;
    ~FolderKernel()
    {
        if (m_initialized)
            m_kernel->Deinitialize();
        m_kernel->Release();
    }

    const std::string& Folder() const { return m_folder.Path(); }
    IKernelServices& Services() const { return *m_kernel->GetKernelServices(); }

    // catalog_factories.qevl with one key per (catalog id, module path), the
    // path relative to the kernel folder.
    void WriteCatalogFactories(const std::vector<std::pair<std::string, std::string>>& keys) const
    {
        std::ostringstream text;
        text << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<Qevra_Catalog_Factories>\n";
        for (const auto& [catalogID, module] : keys)
            text << "  <Key Name=\"" << catalogID << "\">\n"
                 << "    <Value Name=\"RelativePath\" Type=\"String\">"
                 << fs::relative(module, Folder()).string() << "</Value>\n  </Key>\n";
        text << "</Qevra_Catalog_Factories>\n";
        m_folder.Write("catalog_factories.qevl", text.str());
    }

    // Registers a catalog module in the folder's catalog list, through a
    // start without catalogs that is ended again; the kernel's error, or "".
    std::string Register(const std::string& module)
    {
        Initialize(0);
        m_kernel->Deinitialize();
        m_initialized = false;
        IError* error = m_kernel->RegisterModule(module.c_str());
        if (!error)
            return {};
        const std::string text = error->GetDescription();
        error->Release();
        return text;
    }

    void Initialize(std::int32_t flags)
    {
        m_kernel->Initialize(nullptr, flags | KERNEL_INIT_KEEP_DEVICE_MAP | KERNEL_INIT_NO_REMOTE_SERVER);
        m_initialized = true;
    }

    // The catalogs the kernel loaded, the kernel's own left out.
    std::vector<ICatalog*> ModuleCatalogs() const
    {
        std::vector<ICatalog*> catalogs;
        IObjectClassCollection<ICatalog>* all = dynamic_cast<IKernelCatalogs&>(Services()).GetCatalogs();
        for (std::int32_t i = 0; i < all->GetSize(); ++i)
            if (!all->GetAt(i)->IsKernelCatalog())
                catalogs.push_back(all->GetAt(i));
        return catalogs;
    }

    // What the kernel's log files hold.
    std::string Log() const
    {
        std::string text;
        const fs::path folder = fs::path(Folder()) / "log";
        if (fs::exists(folder))
            for (const auto& entry : fs::directory_iterator(folder)) {
                std::ifstream file(entry.path());
                text.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            }
        return text;
    }

private:
    tqc::testing::TestFolder m_folder;
    void* m_library;
    IKernel* m_kernel = nullptr;
    bool m_initialized = false;
};

// One kernel for the catalogs the tests make through the module's factory
// (their objects take instance ids from its services).
FolderKernel& ServicesKernel()
{
    static FolderKernel* kernel = [] {
        auto* made = new FolderKernel();
        made->Initialize(0);
        return made;
    }();
    return *kernel;
}

class OlderCatalogTest : public ::testing::Test {
protected:
    // A new catalog of the module, held by the test.
    counted_ref<ICatalog> MakeCatalog(const char* id)
    {
        ICatalogFactory& factory = module.Factory();
        return counted_ref<ICatalog>(factory.CreateCatalog(factory.GetCatalogIndex(id), &ServicesKernel().Services()));
    }

    Module module{QEV_OLDER_MODULE};
};

TEST_F(OlderCatalogTest, ExportsTheOlderEntryPointsAndNoSignature)
{
    for (const char* name : {"QevUserDll_GetCatalogFactory", "QevUserDll_GetDllIdentifier",
                             "QevUserDll_GetSDKVersion", "QevUserDll_IsDebugBuild"})
        EXPECT_NE(module.Find(name), nullptr) << name;
    for (const char* name :
         {"QevUserDll_GetDllSignature", "QevUserDll_GetDllLanguageIDCount", "QevUserDll_GetDllLanguageID"})
        EXPECT_EQ(module.Find(name), nullptr) << name;
    EXPECT_STREQ(module.Export<QevUserDll_GetSDKVersion_t>("QevUserDll_GetSDKVersion")(), "5.1.0");
    EXPECT_STREQ(module.Export<QevUserDll_GetDllIdentifier_t>("QevUserDll_GetDllIdentifier")(),
                 "OlderTestModule_5C2E8A17-6B3D-4F90-A1E4-7D9B0C3F2A58");
    EXPECT_FALSE(module.Export<QevUserDll_IsDebugBuild_t>("QevUserDll_IsDebugBuild")());
    EXPECT_NE(module.Export<QevUserDll_GetCatalogFactory_t>("QevUserDll_GetCatalogFactory")(), nullptr);
    // The catalog base and the class objects are the module's own code.
    for (const std::string& library : module.Needed())
        EXPECT_EQ(library.find("QevKernel"), std::string::npos) << library;
}

TEST_F(OlderCatalogTest, TheModuleIsRecordedOncePerProcess)
{
    EXPECT_FALSE(module.Export<bool (*)()>("older_module_attach_again")());
    // A module whose start-up found the record taken offers no catalog.
    auto setRefused = module.Export<void (*)(bool)>("older_module_set_refused");
    setRefused(true);
    EXPECT_EQ(module.Factory().GetCatalogCount(), 0);
    EXPECT_EQ(ExceptionText([&] { module.Factory().GetCatalogIndex("alpha"); }), "Invalid catalog Id spcified.\n");
    setRefused(false);
    EXPECT_EQ(module.Factory().GetCatalogCount(), 2);
}

TEST_F(OlderCatalogTest, FactoryAnswersOverTheCatalogInfos)
{
    const Module empty(QEV_OLDER_EMPTY_MODULE);
    ICatalogFactory& factory = module.Factory();
    const struct {
        const char* what;
        std::function<std::string()> answer;
        std::string expected;
    } cases[] = {
        {"count", [&] { return std::to_string(factory.GetCatalogCount()); }, "2"},
        {"id 0", [&] { return std::string(factory.GetCatalogID(0)); }, "alpha"},
        {"id 1", [&] { return std::string(factory.GetCatalogID(1)); }, "beta"},
        {"index of alpha", [&] { return std::to_string(factory.GetCatalogIndex("alpha")); }, "0"},
        {"index of beta", [&] { return std::to_string(factory.GetCatalogIndex("beta")); }, "1"},
        {"unknown id", [&] { return ExceptionText([&] { factory.GetCatalogIndex("gamma"); }); },
         "Invalid catalog Id spcified.\n"},
        {"index 2", [&] { return ExceptionText([&] { factory.GetCatalogID(2); }); }, "Invalid catalog index spcified.\n"},
        {"create at 2", [&] { return ExceptionText([&] { factory.CreateCatalog(2, nullptr); }); },
         "Invalid catalog index spcified.\n"},
        {"empty table count", [&] { return std::to_string(empty.Factory().GetCatalogCount()); }, "0"},
        {"empty table index", [&] { return ExceptionText([&] { empty.Factory().GetCatalogIndex("alpha"); }); },
         "Invalid catalog Id spcified.\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.answer(), c.expected) << c.what;
}

TEST_F(OlderCatalogTest, CatalogIsBuiltByTheModule)
{
    const counted_ref<ICatalog> alpha = MakeCatalog("alpha");
    EXPECT_STREQ(alpha->GetID(), "alpha");
    EXPECT_STREQ(alpha->GetName(), "Catalog alpha");
    EXPECT_FALSE(alpha->IsKernelCatalog());
    EXPECT_TRUE(alpha->IsEnabled());
    // The catalog's bitmap is the module's resource 111 (a 16 x 16 picture).
    ASSERT_NE(alpha->GetBitmap(), nullptr);
    EXPECT_EQ(alpha->GetBitmap()->picture.width(), 16);
    EXPECT_EQ(alpha->GetBitmap()->picture.height(), 16);

    IBlockClass* pulse = alpha->GetBlockClasses()->GetByID("pulse");
    ASSERT_NE(pulse->GetCompany(), nullptr);
    EXPECT_STREQ(pulse->GetCompany()->GetID(), "tests");
    EXPECT_EQ(pulse->GetCatalog(), alpha.get());
    EXPECT_EQ(alpha->GetCompanyClasses()->GetSize(), 1);
    EXPECT_EQ(alpha->GetAuthorClasses()->GetSize(), 1);
    EXPECT_EQ(alpha->GetLicenceClasses()->GetSize(), 1);
    EXPECT_EQ(alpha->GetDatatypeClasses()->GetSize(), 1);

    // A converter class with empty ids stands for any datatype on both ends.
    IDatatypeConverterClass* any = alpha->GetDatatypeConverterClasses()->GetByID("any_to_any");
    for (const char* id : {any->GetSourceCatalogID(), any->GetSourceClassID(), any->GetDestCatalogID(),
                           any->GetDestClassID()})
        EXPECT_STREQ(id, "");
    EXPECT_EQ(any->GetPrecisionDelta(), 1);

    const counted_ref<ICatalog> beta = MakeCatalog("beta");
    EXPECT_STREQ(beta->GetID(), "beta");
    EXPECT_TRUE(beta->GetBlockClasses()->Contains("echo"));
    EXPECT_FALSE(beta->GetBlockClasses()->Contains("pulse"));
}

// The names of the libraries below a library, and of the block classes in it.
std::string Children(ILibrary* library)
{
    std::string text;
    for (std::int32_t i = 0; i < library->GetLibraries()->GetSize(); ++i)
        text += std::string(library->GetLibraries()->GetAt(i)->GetID()) + "/";
    for (std::int32_t i = 0; i < library->GetBlockClasses()->GetSize(); ++i)
        text += library->GetBlockClasses()->GetAt(i)->GetID();
    return text;
}

ILibrary* Child(ILibrary* library, const char* id)
{
    for (std::int32_t i = 0; i < library->GetLibraries()->GetSize(); ++i)
        if (std::string(library->GetLibraries()->GetAt(i)->GetID()) == id)
            return library->GetLibraries()->GetAt(i);
    return nullptr;
}

TEST_F(OlderCatalogTest, BlockClassIsFiledUnderEachLibraryPath)
{
    const counted_ref<ICatalog> alpha = MakeCatalog("alpha");
    ILibrary* root = alpha->GetLibrary();
    // "A.B;C": under A then B, and under C; "absent" has no library.
    EXPECT_EQ(Children(root), "A/C/");
    ASSERT_NE(Child(root, "A"), nullptr);
    EXPECT_EQ(Children(Child(root, "A")), "B/");
    EXPECT_EQ(Children(Child(Child(root, "A"), "B")), "pulse");
    EXPECT_EQ(Children(Child(root, "C")), "pulse");
    EXPECT_EQ(Child(Child(root, "A"), "B")->GetParent(), Child(root, "A"));
}

TEST_F(OlderCatalogTest, PropertySetsOfTheCatalog)
{
    const counted_ref<ICatalog> alpha = MakeCatalog("alpha");
    // A typed setter on a set that does not exist makes the set and the property.
    EXPECT_FALSE(alpha->HasPropertySet("gui"));
    alpha->SetPropertyInt("gui", "width", 320);
    EXPECT_TRUE(alpha->HasPropertySet("gui"));
    EXPECT_EQ(alpha->GetPropertyInt("gui", "width"), 320);
    alpha->SetPropertyValueFromText("gui", "title", "Alpha");
    char text[16] = {};
    alpha->GetPropertyString("gui", "title", text, sizeof text);
    EXPECT_STREQ(text, "Alpha");
    alpha->RemoveProperty("gui", "width");
    EXPECT_FALSE(alpha->HasProperty("gui", "width"));
    EXPECT_TRUE(alpha->HasProperty("gui", "title"));
    alpha->ClearPropertySet("gui");
    EXPECT_FALSE(alpha->HasProperty("gui", "title"));
    EXPECT_TRUE(alpha->HasPropertySet("gui"));
    // Names compare exactly; a set that cannot be found is out of range.
    EXPECT_FALSE(alpha->HasPropertySet("GUI"));
    EXPECT_EQ(ExceptionText([&] { alpha->GetPropertySet("GUI"); }), "Property set index is out of range.\n");
    EXPECT_EQ(ExceptionText([&] { alpha->GetPropertySetAt(1); }), "Property set index is out of range.\n");
}

// Every creator, on classes of the catalog where it has them (null where
// the kind has none: the hook is never reached with it).
std::vector<std::pair<const char*, std::function<void()>>> Creators(ICatalog& catalog, IBlockClass* block)
{
    return {
        {"block", [&catalog, block] { catalog.DestroyObject(catalog.CreateBlock(block)); }},
        {"subpatch", [&catalog] { catalog.CreateSubpatch(nullptr); }},
        {"datatype", [&catalog] { catalog.CreateDatatype(catalog.GetDatatypeClasses()->GetAt(0)); }},
        {"datatype initinfo", [&catalog] { catalog.CreateDatatypeInitInfo(catalog.GetDatatypeClasses()->GetAt(0)); }},
        {"datatype domain", [&catalog] { catalog.CreateDatatypeDomain(nullptr); }},
        {"datatype layout", [&catalog] { catalog.CreateDatatypeLayout(nullptr); }},
        {"datatype converter",
         [&catalog] { catalog.CreateDatatypeConverter(catalog.GetDatatypeConverterClasses()->GetAt(0)); }},
        {"device", [&catalog] { catalog.CreateDevice(nullptr, "device"); }},
        {"device enumerator", [&catalog] { catalog.CreateDeviceEnumerator(nullptr); }},
        {"clock", [&catalog] { catalog.CreateClock(nullptr); }},
        {"patch storage", [&catalog] { catalog.CreatePatchStorage(nullptr); }},
    };
}

TEST_F(OlderCatalogTest, HooksThatMakeNothingNameTheirKind)
{
    const counted_ref<ICatalog> alpha = MakeCatalog("alpha");
    const auto creators = Creators(*alpha.get(), alpha->GetBlockClasses()->GetByID("absent"));
    ASSERT_EQ(creators.size(), 11u);
    for (const auto& [kind, create] : creators)
        EXPECT_EQ(ExceptionText(create), std::string("Catalog error: failed to instantiate ") + kind + ".\n") << kind;
}

TEST_F(OlderCatalogTest, DisabledCatalogRefusesEveryCreatorAndStaysReadable)
{
    const counted_ref<ICatalog> alpha = MakeCatalog("alpha");
    IBlockClass* pulse = alpha->GetBlockClasses()->GetByID("pulse");
    alpha->SetEnabled(false);
    EXPECT_FALSE(alpha->IsEnabled());
    for (const auto& [kind, create] : Creators(*alpha.get(), pulse))
        EXPECT_EQ(ExceptionText(create), "Catalog Error: catalog is disabled, cannot instantiate objects.\n") << kind;
    EXPECT_EQ(alpha->GetBlockClasses()->GetSize(), 2);
    EXPECT_STREQ(alpha->GetCompanyClasses()->GetAt(0)->GetName(), "Tests");
    EXPECT_EQ(Children(alpha->GetLibrary()), "A/C/");
    alpha->SetEnabled(true);
    EXPECT_EQ(ExceptionText(Creators(*alpha.get(), pulse)[0].second), "<none>");
}

TEST_F(OlderCatalogTest, BlocksAreMadeWithACreationContextAndFreedByTheModule)
{
    const counted_ref<ICatalog> alpha = MakeCatalog("alpha");
    auto alive = module.Export<int (*)()>("older_module_blocks_alive");
    IBlockClass* pulse = alpha->GetBlockClasses()->GetByID("pulse");
    IBlock* first = alpha->CreateBlock(pulse);
    IBlock* second = alpha->CreateBlock(pulse);
    EXPECT_EQ(alive(), 2);
    EXPECT_EQ(first->GetClass(), pulse);
    EXPECT_NE(first->GetInstanceID(), second->GetInstanceID());
    alpha->DestroyObject(first);
    alpha->DestroyObject(second);
    alpha->DestroyObject(nullptr);
    EXPECT_EQ(alive(), 0);
}

TEST_F(OlderCatalogTest, CatalogReleasesItsCollectionsInReverseThenTheLibraryTree)
{
    auto destructions = module.Export<const char* (*)()>("older_module_destructions");
    const std::string before = destructions();
    MakeCatalog("alpha");
    const std::string order = std::string(destructions()).substr(before.size());
    // Licences, companies and authors before datatypes, those before the
    // block classes; "absent" (in no library) goes with the block
    // collection, "pulse" with the library tree after it.
    EXPECT_EQ(order, "free tests tester sample absent pulse ");
}

// ---- The kernel library loading the module ----------------------------------------

TEST(OlderModuleInTheKernel, CatalogsOfTheListAreLoadedAndMakeTheirBlocks)
{
    FolderKernel kernel;
    kernel.WriteCatalogFactories({{"alpha", QEV_OLDER_MODULE}, {"beta", QEV_OLDER_MODULE}});
    kernel.Initialize(KERNEL_INIT_OLDER_CATALOG_MODULES);
    const std::vector<ICatalog*> catalogs = kernel.ModuleCatalogs();
    ASSERT_EQ(catalogs.size(), 2u) << kernel.Log();
    EXPECT_STREQ(catalogs[0]->GetID(), "alpha");
    EXPECT_STREQ(catalogs[1]->GetID(), "beta");

    const Module module(QEV_OLDER_MODULE);
    auto alive = module.Export<int (*)()>("older_module_blocks_alive");
    // Through the kernel services, as a patch makes it.
    {
        const counted_ref<IBlock> block(kernel.Services().CreateBlock("alpha", "pulse"));
        ASSERT_TRUE(block);
        EXPECT_EQ(alive(), 1);
    }
    EXPECT_EQ(alive(), 0);
    // Through the catalog itself.
    ICatalog* alpha = catalogs[0];
    IBlock* made = alpha->CreateBlock(alpha->GetBlockClasses()->GetByID("pulse"));
    EXPECT_EQ(alive(), 1);
    alpha->DestroyObject(made);
    EXPECT_EQ(alive(), 0);
}

// The list's catalogs are read while the older modules build theirs: the
// older kind's come first all the same, and a broken older list fails the
// start with its own message once the list's reading has ended.
TEST(OlderModuleInTheKernel, OlderCatalogsComeBeforeTheListsAndABrokenOlderListFailsTheStart)
{
    {
        FolderKernel kernel;
        kernel.WriteCatalogFactories({{"alpha", QEV_OLDER_MODULE}, {"beta", QEV_OLDER_MODULE}});
        ASSERT_EQ(kernel.Register(QEV_SIGNATURE_MODULE), "");
        kernel.Initialize(KERNEL_INIT_OLDER_CATALOG_MODULES | KERNEL_INIT_CATALOG_LIST);
        const std::vector<ICatalog*> catalogs = kernel.ModuleCatalogs();
        ASSERT_EQ(catalogs.size(), 3u) << kernel.Log();
        EXPECT_STREQ(catalogs[0]->GetID(), "alpha");
        EXPECT_STREQ(catalogs[1]->GetID(), "beta");
        EXPECT_STRNE(catalogs[2]->GetID(), "alpha");
        EXPECT_STRNE(catalogs[2]->GetID(), "beta");
    }
    FolderKernel kernel;
    kernel.WriteCatalogFactories({{"alpha", QEV_OLDER_MODULE}});
    ASSERT_EQ(kernel.Register(QEV_SIGNATURE_MODULE), "");
    std::ofstream(kernel.Folder() + "/catalog_factories.qevl", std::ios::app) << "<unclosed";
    try {
        kernel.Initialize(KERNEL_INIT_OLDER_CATALOG_MODULES | KERNEL_INIT_CATALOG_LIST);
        ADD_FAILURE() << "a broken older list started the kernel";
    } catch (const IException& e) {
        // The file, the fault and the remedy.
        const std::string said = e.GetDescription();
        EXPECT_EQ(said.rfind("The list of older catalog modules \"" + kernel.Folder() + "/catalog_factories.qevl\" "
                             "cannot be read: it is not well formed",
                             0),
                  0u)
            << said;
        EXPECT_NE(said.find("register the older modules again (QevRegDll <module>)"), std::string::npos) << said;
    }
}

TEST(OlderModuleInTheKernel, RefusedModulesAreReportedAndSkipped)
{
    const struct {
        const char* what;
        const char* catalogID;
        const char* module;
        const char* minimumSDKVersion;
        const char* reason;
    } cases[] = {
        {"SDK below the minimum", "alpha", QEV_OLDER_MODULE, "5.2.0", "as it is compiled against an old Sdk. The sdk "
                                                                      "version of the module is 5.1.0, whereas the "
                                                                      "minimum sdk version supported is 5.2.0."},
        {"null factory", "nothing", QEV_NULL_FACTORY_MODULE, "5.1.0", "Null pointer to catalog factory.\n"},
    };
    for (const auto& c : cases) {
        FolderKernel kernel;
        kernel.WriteCatalogFactories({{c.catalogID, c.module}});
        kernel.Services().SetPropertyString("kernel", "minimum_sdk_version", c.minimumSDKVersion);
        kernel.Initialize(KERNEL_INIT_OLDER_CATALOG_MODULES);
        EXPECT_TRUE(kernel.ModuleCatalogs().empty()) << c.what;
        const std::string log = kernel.Log();
        const std::string failed = "Failed to load catalog \"" + std::string(c.catalogID) +
                                   "\". The following exception occurred: \"";
        const auto at = log.find(failed);
        ASSERT_NE(at, std::string::npos) << c.what << "\n" << log;
        EXPECT_NE(log.find(c.reason, at), std::string::npos) << c.what << "\n" << log;
    }
}

}  // namespace older_catalog_test
}  // namespace Qev
