// The module QevRGB-D_DepthSense as the kernel reads it, each check in a
// process that loads the module alone: its exports and identifier, its
// catalog record, its block classes in the order of registration with the
// author, company and licence they name, and its bitmaps' sizes; and the
// camera layer that its registration does not bring.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "sdk/testing/catalog_kernel.h"

namespace depthsense_module_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kDescription = "The catalogs for interfacing with the Depthsense depth sensor";

TEST(DepthSenseModule, ItsExportsNameTheModuleInEnglishAlone)
{
    InOwnProcess(QEV_RGBD_DEPTHSENSE_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "RGB-D_DepthSense_{592690B8-D9DB-4962-91FD-C67FE85E60F1}");
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
        // The registration alone: the block and its camera layer stay in the
        // implementation part until a block is made.
        EXPECT_EQ(MappedFiles().find("QevRGB-D_DepthSense_impl"), std::string::npos);
    });
}

class DepthSenseLanguage : public ::testing::TestWithParam<CatalogRecordCase> {};

TEST_P(DepthSenseLanguage, GivesTheEnglishRecordsOfItsClasses)
{
    const CatalogRecordCase c = GetParam();
    InOwnProcess(QEV_RGBD_DEPTHSENSE_MODULE, [c](void* module) {
        ExpectCatalogRecord(module, "RGB-D_DepthSense", 101, c);
        IDllSignature* signature = ModuleSignature(module, c.language);
        ASSERT_NE(signature, nullptr);
        auto* blocks = signature->GetBlockClassInfos();
        ASSERT_EQ(blocks->GetCount(), 2);
        ILibraryObjectClassInfo* info = blocks->GetAt(0);
        EXPECT_STREQ(info->GetID(), "DepthSenseExtractor");
        EXPECT_STREQ(info->GetName(), "DepthSenseExtractor");
        EXPECT_STREQ(info->GetLibrary(), "ImageAndVideo.RGB-D Cameras.DepthSense");
        EXPECT_EQ(info->GetBitmap(), 103);
        EXPECT_EQ(AuthorsOf(*info), std::vector<std::string>{"RGB-D_DepthSense_author"});
        EXPECT_STREQ(info->GetCompany(), "RGB-D_DepthSense_company");
        EXPECT_STREQ(info->GetLicence(), "RGB-D_DepthSense_license");
        EXPECT_EQ(std::string(info->GetDescription()).rfind("Extract data from DepthSense depth sensor", 0), 0u);
        ILibraryObjectClassInfo* iisu = blocks->GetAt(1);
        EXPECT_STREQ(iisu->GetID(), "IisuExtractor");
        EXPECT_STREQ(iisu->GetLibrary(), "ImageAndVideo.RGB-D Cameras.DepthSense");
        EXPECT_EQ(iisu->GetBitmap(), 105);
        EXPECT_EQ(std::string(iisu->GetNotes()).rfind("The block extracts the following user's joints: \"pelvis\"\n", 0),
                  0u);
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, DepthSenseLanguage,
                         ::testing::Values(CatalogRecordCase{1033, 1033, "DepthSenseSDK", kDescription},
                                           CatalogRecordCase{1040, 1033, "DepthSenseSDK", kDescription}));

TEST(DepthSenseModule, ItsBitmapsHaveTheirSizes)
{
    InOwnProcess(QEV_RGBD_DEPTHSENSE_MODULE, [](void* module) {
        struct Size {
            std::uint32_t id;
            std::int32_t width, height;
        } sizes[] = {{101, 32, 32}, {103, 208, 80}, {105, 208, 80}};
        for (const Size& size : sizes) {
            SCOPED_TRACE(size.id);
            const BitmapFormat format = ModuleBitmapFormat(module, size.id);
            EXPECT_EQ(format.width, size.width);
            EXPECT_EQ(format.height, size.height);
            EXPECT_EQ(format.bits, 24);
        }
    });
}

}  // namespace depthsense_module_test
