// The module QevSteinberg alone and in the kernel library: its older-kind
// exports, its factory of the one catalog "Steinberg", its English and
// Italian signatures, and the catalog the kernel builds through the factory:
// the signature's device and blocks, then the VST plug-ins of a folder tree
// the test makes (named by $VST_PATH, the settings store empty). The start
// maps the registration alone; the first block made maps the part with
// libjack. Each run that builds the catalog does so in a process of its own.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/files/scoped_env.h"
#include "common/files/test_folder.h"
#include "qev/CatalogModuleExports.h"
#include "qev/ICatalog.h"
#include "qev/IException.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IKernelServices.h"
#include "qev/IObjectClass.h"
#include "catalogs/steinberg/catalog/steinberg_catalog.h"
#include "sdk/class_pictures.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/own_pictures.h"
#include "sdk/testing/library_paths.h"

namespace steinberg_module_test {

namespace fs = std::filesystem;
using namespace Qev;
using namespace Qev::testing;
using tqc::testing::ScopedEnv;
using tqc::testing::TestFolder;

ICatalog* KernelCatalog(const char* id)
{
    IObjectClassCollection<ICatalog>* catalogs = dynamic_cast<IKernelCatalogs&>(Services()).GetCatalogs();
    return catalogs->Contains(id) ? catalogs->GetByID(id) : nullptr;
}

TEST(SteinbergModule, ExportsTheOlderEntryPointsAndAFactoryOfOneCatalog)
{
    InOwnProcess(QEV_STEINBERG_MODULE, [](void* module) {
        for (const char* name :
             {"QevUserDll_GetDllSignature", "QevUserDll_GetDllLanguageIDCount", "QevUserDll_GetDllLanguageID"})
            EXPECT_EQ(::dlsym(module, name), nullptr) << name;
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "Steinberg Catalog Dll - {F6D754EC-28E3-4078-AA2C-30C830B7A585}");
        EXPECT_STREQ(ModuleExport<QevUserDll_GetSDKVersion_t>(module, "QevUserDll_GetSDKVersion")(), "5.1.0");
        EXPECT_FALSE(ModuleExport<QevUserDll_IsDebugBuild_t>(module, "QevUserDll_IsDebugBuild")());
        ICatalogFactory* factory = ModuleExport<QevUserDll_GetCatalogFactory_t>(module, "QevUserDll_GetCatalogFactory")();
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(factory->GetCatalogCount(), 1);
        EXPECT_STREQ(factory->GetCatalogID(0), "Steinberg");
        EXPECT_EQ(factory->GetCatalogIndex("Steinberg"), 0);
        EXPECT_THROW(factory->GetCatalogIndex("steinberg"), IException);
        EXPECT_THROW(factory->GetCatalogID(1), IException);
        for (const std::uint32_t bitmap : {101u, 102u, 104u, 105u, 108u})
            EXPECT_EQ(ModuleBitmapFormat(module, bitmap).width, 16) << bitmap;
        EXPECT_EQ(MappedFiles().find("QevSteinberg_impl.so"), std::string::npos) << MappedFiles();
    });
}

// Plug-in folders of the test's own, with copies of the test libraries.
class VstTree {
public:
    VstTree() { fs::create_directories(m_root / "config/Tenquil"); }
    std::string Folder(const std::string& relative) const { return m_root.MakeFolder(relative); }
    void Copy(const char* library, const std::string& relative, std::size_t keep = 0) const
    {
        const fs::path to = fs::path(m_root.Path()) / relative;
        fs::create_directories(to.parent_path());
        std::string bytes = tqc::testing::ReadAll(library);
        if (keep)
            bytes.resize(keep);
        std::ofstream(to, std::ios::binary) << bytes;
    }
    std::string Config() const { return m_root / "config"; }

private:
    TestFolder m_root;
};

TEST(SteinbergModule, TheKernelsCatalogListsTheSignaturesClassesAndThePlugins)
{
    InOwnProcess([] {
        VstTree tree;
        const std::string plugins = tree.Folder("vst");
        tree.Copy(QEV_VST_TEST_MAIN_PLUGIN, "vst/Reverb.so");
        tree.Copy(QEV_VST_TEST_OTHER_PLUGIN, "vst/Tool.so");
        tree.Copy(QEV_VST_TEST_MAIN_PLUGIN, "vst/Echo.Pro.so");
        tree.Copy(QEV_VST_TEST_MAIN_PLUGIN, "vst/Broken.so", 200);
        std::ofstream(plugins + "/Notes.so") << "not a library\n";
        tree.Copy(QEV_VST_TEST_MAIN_PLUGIN, "vst/My.Plugins/Delay.so");
        const ScopedEnv config("XDG_CONFIG_DIRS", tree.Config().c_str());
        const ScopedEnv path("VST_PATH", (plugins + ":/nowhere").c_str());

        ICatalog* catalog = KernelCatalog("Steinberg");
        ASSERT_NE(catalog, nullptr);
        EXPECT_STREQ(catalog->GetName(), "Steinberg Technologies");
        EXPECT_EQ(std::string(catalog->GetDescription()).rfind("Steinberg Catalog\n--------------\n", 0), 0u);
        EXPECT_NE(catalog->GetBitmap(), nullptr);
        EXPECT_EQ(LibraryPaths(catalog->GetLibrary()),
                  (std::map<std::string, std::string>{{"asio_input", "Audio.Input"},
                                                      {"asio_output", "Audio.Output"},
                                                      {"Reverb", "Audio.VSTPlugins"},
                                                      {"Echo.Pro", "Audio.VSTPlugins"},
                                                      {"Delay", "Audio.VSTPlugins.My_Plugins"},
                                                      // the build's VSTPlugins folder beside the module
                                                      {"gain", "Audio.VSTPlugins"}}));
        IBlockClass* reverb = catalog->GetBlockClasses()->GetByID("Reverb");
        EXPECT_STREQ(reverb->GetName(), "Reverb");
        EXPECT_STREQ(reverb->GetDescription(), "This block allows a VST plugin to operate inside an Qevra patch");
        // Every plug-in class its own picture, drawn from its name.
        ASSERT_NE(reverb->GetBitmap(), nullptr);
        EXPECT_EQ(reverb->GetBitmap()->picture, DrawClassPicture("Reverb", steinberg::kVstClassColour, "Reverb").picture);
        EXPECT_EQ(ClassesWithoutAPictureOfTheirOwn(catalog), std::vector<std::string>{});
        IBlockClass* input = catalog->GetBlockClasses()->GetByID("asio_input");
        EXPECT_STREQ(input->GetName(), "ASIOInput");
        EXPECT_EQ(input->GetAuthors()->GetSize(), 2);
        ASSERT_EQ(catalog->GetDeviceClasses()->GetSize(), 1);
        EXPECT_TRUE(catalog->GetDeviceClasses()->GetAt(0)->IsShared());
        // Nothing of the driver part yet; a static block maps it.
        EXPECT_EQ(MappedFiles().find("QevSteinberg_impl.so"), std::string::npos) << MappedFiles();
        Held<IBlock> block(Services().CreateBlock("Steinberg", "asio_output"));
        EXPECT_TRUE(block);
        EXPECT_NE(MappedFiles().find("QevSteinberg_impl.so"), std::string::npos);
    });
}

// The same folder through two places lists each plug-in twice.
TEST(SteinbergModule, AFolderReachedTwiceListsItsPluginsTwice)
{
    InOwnProcess([] {
        VstTree tree;
        const std::string plugins = tree.Folder("vst");
        tree.Copy(QEV_VST_TEST_MAIN_PLUGIN, "vst/Reverb.so");
        std::ofstream(tree.Config() + "/Tenquil/settings.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<Tenquil_Settings>\n"
            << "<Key Name=\"SOFTWARE\">\n<Key Name=\"VST\"><Value Name=\"VSTPluginsPath\" Type=\"String\">" << plugins
            << "</Value></Key>\n<Key Name=\"Sorvel Labs\"><Key Name=\"Qevra\"><Key Name=\"VSTPlugins\">"
            << "<Value Name=\"\" Type=\"String\">" << plugins << "</Value></Key></Key></Key>\n"
            << "</Key>\n</Tenquil_Settings>\n";
        const ScopedEnv config("XDG_CONFIG_DIRS", tree.Config().c_str());
        ::unsetenv("VST_PATH");

        ICatalog* catalog = KernelCatalog("Steinberg");
        ASSERT_NE(catalog, nullptr);
        int reverbs = 0;
        for (std::int32_t i = 0; i < catalog->GetBlockClasses()->GetSize(); ++i)
            reverbs += std::string(catalog->GetBlockClasses()->GetAt(i)->GetID()) == "Reverb";
        EXPECT_EQ(reverbs, 2);
    });
}

// Without a place, the static classes and the plug-in of the folder
// VSTPlugins beside the module (the build puts the gain plug-in there).
TEST(SteinbergModule, NoPlaceGivesOnlyTheStaticClassesAndTheModulesFolder)
{
    InOwnProcess([] {
        VstTree tree;
        const ScopedEnv config("XDG_CONFIG_DIRS", tree.Config().c_str());
        ::unsetenv("VST_PATH");
        ICatalog* catalog = KernelCatalog("Steinberg");
        ASSERT_NE(catalog, nullptr);
        ASSERT_EQ(catalog->GetBlockClasses()->GetSize(), 3);
        EXPECT_STREQ(catalog->GetBlockClasses()->GetAt(2)->GetID(), "gain");
    });
}

}  // namespace steinberg_module_test
