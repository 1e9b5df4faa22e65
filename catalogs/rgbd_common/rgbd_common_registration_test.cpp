// The registration of the module QevRGB-D_Common, each check in a process
// that loads the module alone: its exports, its catalog record with its
// bitmap, and its classes with the person, company and licence they name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "sdk/testing/catalog_kernel.h"

namespace rgbd_common_registration_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kDescription = "Catalog that contains common blocks to be used with RGB-D cameras";

TEST(RgbdCommonModule, ItsExportsNameTheModuleInEnglishAlone)
{
    InOwnProcess(QEV_RGBD_COMMON_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "ZodazuRiruru_{9C49497E-A9FF-4E1E-8C06-FDBFD7C5AEA7}");
        // The signatures are made when the first is asked for.
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
        EXPECT_EQ(ModuleExport<void* (*)()>(module, "QevUserDll_GetCatalogFactory"), nullptr);
    });
}

class RgbdCommonLanguage : public ::testing::TestWithParam<CatalogRecordCase> {};

TEST_P(RgbdCommonLanguage, GivesTheEnglishRecordsOfItsClasses)
{
    const CatalogRecordCase c = GetParam();
    InOwnProcess(QEV_RGBD_COMMON_MODULE, [c](void* module) {
        ExpectCatalogRecord(module, "RGB-D_Common", 101, c);
        IDllSignature* signature = ModuleSignature(module, c.language);
        ASSERT_NE(signature, nullptr);
        auto* datatypes = signature->GetDatatypeClassInfos();
        ASSERT_EQ(datatypes->GetCount(), 1);
        IDatatypeClassInfo* user = datatypes->GetAt(0);
        EXPECT_STREQ(user->GetID(), "K_User");
        EXPECT_STREQ(user->GetName(), "K_User");
        EXPECT_STREQ(user->GetDescription(), "This datatype is used to store Kinect user data");
        EXPECT_TRUE(user->HasInitInfo());
        EXPECT_STREQ(user->GetCompany(), "RGB-D_Common_company");
        EXPECT_STREQ(user->GetLicence(), "RGB-D_Common_license");
        ASSERT_EQ(user->GetAuthors()->count, 1);
        EXPECT_STREQ(user->GetAuthors()->items[0], "RGB-D_Common_author");
        ASSERT_EQ(signature->GetCompanyInfos()->GetCount(), 1);
        EXPECT_STREQ(signature->GetCompanyInfos()->GetAt(0)->GetID(), "RGB-D_Common_company");
        EXPECT_STREQ(signature->GetCompanyInfos()->GetAt(0)->GetName(), "Sorvel");
        ASSERT_EQ(signature->GetLicenceInfos()->GetCount(), 1);
        EXPECT_STREQ(signature->GetLicenceInfos()->GetAt(0)->GetID(), "RGB-D_Common_license");
        ASSERT_EQ(signature->GetAuthorInfos()->GetCount(), 1);
        EXPECT_STREQ(signature->GetAuthorInfos()->GetAt(0)->GetID(), "RGB-D_Common_author");
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, RgbdCommonLanguage,
                         ::testing::Values(CatalogRecordCase{1033, 1033, "RGB-D Common", kDescription},
                                           CatalogRecordCase{1040, 1033, "RGB-D Common", kDescription}));

TEST(RgbdCommonModule, ItsCatalogBitmapIs32By32)
{
    InOwnProcess(QEV_RGBD_COMMON_MODULE, [](void* module) {
        const BitmapFormat format = ModuleBitmapFormat(module, 101);
        EXPECT_EQ(format.width, 32);
        EXPECT_EQ(format.height, 32);
        EXPECT_EQ(format.bits, 24);
    });
}

}  // namespace rgbd_common_registration_test
