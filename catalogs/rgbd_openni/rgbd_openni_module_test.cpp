// The module QevRGB-D_OpenNI as the kernel meets it: its exports and
// English-only signature, its catalog record and extractor class, and a start
// that maps neither the implementation part nor the OpenNI 1 run time.
#include <gtest/gtest.h>

#include <string>

#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "sdk/testing/catalog_kernel.h"

namespace rgbd_openni_module_test {

using namespace Qev;
using namespace Qev::testing;

TEST(OpenNIModule, ItsExportsNameTheModuleInEnglishOnly)
{
    InOwnProcess(QEV_OPENNI_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "KinectOpenNI_{9C49497E-A9FF-4E1E-8C06-FDBFD7C5AEA7}");
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
        EXPECT_EQ(ModuleExport<void*>(module, "QevUserDll_GetCatalogFactory"), nullptr);
    });
}

TEST(OpenNIModule, ListsTheCatalogAndTheExtractorWithoutLoadingTheRunTime)
{
    InOwnProcess(QEV_OPENNI_MODULE, [](void* module) {
        // Italian falls back to the English texts.
        ExpectCatalogRecord(module, "RGB-D_OpenNI", 101,
                            {1040, 1033, "OpenNI", "The catalogs for interfacing with the Microsoft Kinect for XBox"});
        IDllSignature* signature = ModuleSignature(module, 1033);
        ASSERT_NE(signature, nullptr);
        ASSERT_EQ(signature->GetBlockClassInfos()->GetCount(), 2);
        ILibraryObjectClassInfo* player = signature->GetBlockClassInfos()->GetAt(1);
        EXPECT_STREQ(player->GetID(), "OniPlayer");
        EXPECT_STREQ(player->GetDescription(), "This block plays oni files");
        EXPECT_STREQ(player->GetLibrary(), "ImageAndVideo.RGB-D Cameras.OpenNI");
        ILibraryObjectClassInfo* extractor = signature->GetBlockClassInfos()->GetAt(0);
        EXPECT_STREQ(extractor->GetID(), "OpenNIExtractor");
        EXPECT_STREQ(extractor->GetName(), "OpenNIExtractor");
        EXPECT_STREQ(extractor->GetLibrary(), "ImageAndVideo.RGB-D Cameras.OpenNI");
        EXPECT_STREQ(extractor->GetCompany(), "RGB-D_OpenNI_company");
        EXPECT_STREQ(extractor->GetLicence(), "RGB-D_OpenNI_license");
        EXPECT_EQ(AuthorsOf(*extractor), std::vector<std::string>{"RGB-D_OpenNI_author"});
        EXPECT_EQ(std::string(extractor->GetNotes()).rfind("The following labels", 0), 0u);
        const BitmapFormat picture = ModuleBitmapFormat(module, 105);
        EXPECT_EQ(picture.width, 208);
        EXPECT_EQ(picture.height, 80);
        EXPECT_EQ(MappedFiles().find("QevRGB-D_OpenNI_impl.so"), std::string::npos) << MappedFiles();
        EXPECT_EQ(MappedFiles().find("libOpenNI.so"), std::string::npos) << MappedFiles();
    });
}

}  // namespace rgbd_openni_module_test
