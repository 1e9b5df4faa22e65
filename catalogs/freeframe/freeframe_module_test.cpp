// The module QevFreeFrame alone and in the kernel library: its entry points,
// identifier and bitmaps, the catalog "FreeFrame" the kernel builds through
// its factory over plug-in folders the test makes (the texts, the signature's
// company, author and licence, the plug-in classes and their libraries), and
// QevQuery listing those classes. Each run that builds the catalog does so in
// a process of its own, whose settings store names the test's folders.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdk/testing/library_paths.h"
#include "catalogs/freeframe/plugin_discovery.h"
#include "catalogs/freeframe/testing/plugin_folders.h"
#include "common/files/test_process.h"
#include "qev/CatalogModuleExports.h"
#include "qev/ICatalog.h"
#include "qev/IException.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IObjectClass.h"
#include "sdk/class_pictures.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/own_pictures.h"

namespace Qev::freeframe {
namespace {

using namespace Qev::testing;
using testing::PluginFolders;

ICatalog* KernelCatalog(const char* id)
{
    IObjectClassCollection<ICatalog>* catalogs = dynamic_cast<IKernelCatalogs&>(Services()).GetCatalogs();
    return catalogs->Contains(id) ? catalogs->GetByID(id) : nullptr;
}

std::vector<std::string> Ids(IObjectClassCollection<IObjectClass>* classes)
{
    std::vector<std::string> ids;
    for (std::int32_t i = 0; i < classes->GetSize(); ++i)
        ids.push_back(classes->GetAt(i)->GetID());
    return ids;
}

TEST(FreeFrameModule, ExportsTheOlderEntryPointsIdentifierAndBitmaps)
{
    InOwnProcess(QEV_FREEFRAME_MODULE, [](void* module) {
        for (const char* name :
             {"QevUserDll_GetDllSignature", "QevUserDll_GetDllLanguageIDCount", "QevUserDll_GetDllLanguageID"})
            EXPECT_EQ(::dlsym(module, name), nullptr) << name;
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "FreeFrames Catalog Dll - {F6D754EC-28E3-4078-AA2C-30C830B7A585}");
        EXPECT_STREQ(ModuleExport<QevUserDll_GetSDKVersion_t>(module, "QevUserDll_GetSDKVersion")(), "5.1.0");
        EXPECT_FALSE(ModuleExport<QevUserDll_IsDebugBuild_t>(module, "QevUserDll_IsDebugBuild")());
        ICatalogFactory* factory = ModuleExport<QevUserDll_GetCatalogFactory_t>(module, "QevUserDll_GetCatalogFactory")();
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(factory->GetCatalogCount(), 1);
        EXPECT_STREQ(factory->GetCatalogID(0), "FreeFrame");
        for (const std::uint32_t bitmap : {109u, 111u})
            EXPECT_EQ(ModuleBitmapFormat(module, bitmap).width, 16) << bitmap;
    });
}

TEST(FreeFrameModule, NoFolderGivesACatalogWithoutPluginClasses)
{
    InOwnProcess([] {
        PluginFolders folders;
        ICatalog* catalog = KernelCatalog("FreeFrame");
        ASSERT_NE(catalog, nullptr);
        EXPECT_STREQ(catalog->GetName(), "Free Frame Catalog");
        EXPECT_STREQ(catalog->GetDescription(), "This catalog allows a FreeFrame plugin to operate inside an Qevra patch\n");
        EXPECT_NE(catalog->GetBitmap(), nullptr);
        EXPECT_EQ(catalog->GetBlockClasses()->GetSize(), 0);
        // The signature's company, author and licence, and nothing else of it.
        EXPECT_EQ(Ids(catalog->GetCompanyClasses()).size(), 1u);
        EXPECT_EQ(Ids(catalog->GetAuthorClasses()), std::vector<std::string>{"freeframe_author"});
        EXPECT_EQ(Ids(catalog->GetLicenceClasses()), std::vector<std::string>{"freeframe_licence"});
        EXPECT_EQ(catalog->GetDatatypeClasses()->GetSize(), 0);
        EXPECT_EQ(catalog->GetDeviceClasses()->GetSize(), 0);
    });
}

TEST(FreeFrameModule, KernelCatalogHasAClassForEachPluginOfTheConfiguredFolders)
{
    InOwnProcess([] {
        PluginFolders folders;
        const std::string effects = folders.Folder("effects");
        const std::string sources = folders.Folder("sources");
        folders.Plugin("invert", "effects/MyEffect.so");
        folders.Plugin("invert16", "effects/Blur.old/Blur.so");
        folders.Plugin("gl_effect", "effects/Turn.so");
        folders.Plugin("source", "sources/Counter.so");
        folders.Plugin("gl_source", "sources/Glow.so");
        folders.WriteSettings(effects, sources);
        folders.TakeCalls();

        ICatalog* catalog = KernelCatalog("FreeFrame");
        ASSERT_NE(catalog, nullptr);
        EXPECT_EQ(Qev::testing::LibraryPaths(catalog->GetLibrary()),
                  (std::map<std::string, std::string>{
                      {"FreeFrame10Effect_Blur", "ImageAndVideo.FreeFramePlugins.Blur_old.Effects"},
                      {"FreeFrameGPUEffect_Turn", "ImageAndVideo.FreeFramePlugins.Effects.GPU"},
                      {"FreeFrame10Effect_MyEffect", "ImageAndVideo.FreeFramePlugins.Effects"},
                      {"FreeFrameGPUSource_Glow", "ImageAndVideo.FreeFramePlugins.Generator.GPU"},
                      {"FreeFrame10Source_Counter", "ImageAndVideo.FreeFramePlugins.Generator"},
                  }));
        IBlockClass* effect = catalog->GetBlockClasses()->GetByID("FreeFrame10Effect_MyEffect");
        EXPECT_STREQ(effect->GetName(), "Invert");
        EXPECT_STREQ(effect->GetDescription(), "Inverts every byte");
        EXPECT_EQ(std::string(effect->GetDetails()), "APIMajorVersion = 1\r\nAPIMinorVersion = 0\r\nFull DLL pathname = " +
                                                         effects + "/MyEffect.so\r\n");
        // Every plug-in class its own picture, drawn from its name.
        ASSERT_NE(effect->GetBitmap(), nullptr);
        EXPECT_EQ(effect->GetBitmap()->picture,
                  DrawClassPicture("Invert", kPluginClassColour, "FreeFrame10Effect_MyEffect").picture);
        EXPECT_EQ(ClassesWithoutAPictureOfTheirOwn(catalog), std::vector<std::string>{});
        EXPECT_EQ(effect->GetAuthors()->GetSize(), 0);
        // The scan asked what a host asks first: the description, the
        // parameters and one instance of the scan's own small frame; no frame
        // was processed and no parameter set.
        for (const std::string& call : folders.TakeCalls()) {
            std::istringstream fields(call);
            std::string plugin;
            std::uint32_t code = 0;
            fields >> plugin >> code;
            const std::set<std::uint32_t> asked = {FF_GETINFO,          FF_INITIALISE,          FF_DEINITIALISE,
                                                   FF_GETNUMPARAMETERS, FF_GETPARAMETERNAME,    FF_GETPARAMETERDEFAULT,
                                                   FF_GETPLUGINCAPS,    FF_DEINSTANTIATE,       FF_GETEXTENDEDINFO,
                                                   FF_GETPARAMETERTYPE};
            std::uint32_t width = 0;
            std::uint32_t height = 0;
            if (code == FF_INSTANTIATE) {
                fields >> width >> height;
                EXPECT_EQ(width, kProbeFrameWidth) << call;
                EXPECT_EQ(height, kProbeFrameHeight) << call;
            } else {
                EXPECT_TRUE(asked.count(code)) << call;
            }
        }

        // QevQuery on the same kernel folder, with the same settings store, prints them.
        const tqc::testing::TestFolder out;
        tqc::testing::TestProcess query({QEV_QUERY, "--text_out", "--catalog=FreeFrame",
                                         "--kernel=" + ConsoleKernelLibrary(), "blocks"},
                                        out / "query.out", out / "query.err", {"ASAN_OPTIONS=detect_leaks=0"});
        ASSERT_TRUE(query.Started());
        ASSERT_EQ(query.Wait(), 0) << query.Err();
        const std::string listed = query.Out();
        for (const char* line :
             {"Processing block: FreeFrame, FreeFrame10Effect_MyEffect\n", "Processing block: FreeFrame, FreeFrame10Effect_Blur\n",
              "Processing block: FreeFrame, FreeFrameGPUEffect_Turn\n", "Processing block: FreeFrame, FreeFrame10Source_Counter\n",
              "Processing block: FreeFrame, FreeFrameGPUSource_Glow\n", "catalog_name=\"Free Frame Catalog\"\n",
              "class_name=\"Invert 16\"\n"})
            EXPECT_NE(listed.find(line), std::string::npos) << line << listed;
    });
}

}  // namespace
}  // namespace Qev::freeframe
