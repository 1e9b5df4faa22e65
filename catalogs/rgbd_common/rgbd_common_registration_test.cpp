// The registration of the module QevRGB-D_Common, each check in a process
// that loads the module alone: its exports, its catalog record with its
// bitmap, its three blocks and its datatype in the order of registration with
// the people, companies and licence they name, and its bitmaps' sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

struct BlockRow {
    const char* id;
    const char* name;
    const char* library;
    std::int32_t bitmap;
    std::vector<std::string> authors;
    const char* company;
    const char* licence;
    bool notes;
};
const BlockRow kBlocks[] = {
    {"Draw2DSkeleton", "Draw2DSkeleton", "ImageAndVideo.RGB-D Cameras", 110, {"RGB-D_Common_author"},
     "RGB-D_Common_company", "RGB-D_Common_license", true},
    {"CreateSkeleton3D-Double", "CreateSkeleton3D", "DataStructures.LabelledSet", 116,
     {"sorvel_datatypes_author"}, "sorvel", "dedo_rerover", false},
    {"UsersDataManager", "UsersDataManager", "ImageAndVideo.RGB-D Cameras", 108, {"RGB-D_Common_author"},
     "RGB-D_Common_company", "RGB-D_Common_license", false},
};

template <class Info>
std::vector<std::string> Authors(const Info& info)
{
    std::vector<std::string> authors;
    for (std::int32_t i = 0; i < info.GetAuthors()->count; ++i)
        authors.emplace_back(info.GetAuthors()->items[i]);
    return authors;
}

class RgbdCommonLanguage : public ::testing::TestWithParam<CatalogRecordCase> {};

TEST_P(RgbdCommonLanguage, GivesTheEnglishRecordsOfItsClasses)
{
    const CatalogRecordCase c = GetParam();
    InOwnProcess(QEV_RGBD_COMMON_MODULE, [c](void* module) {
        ExpectCatalogRecord(module, "RGB-D_Common", 101, c);
        IDllSignature* signature = ModuleSignature(module, c.language);
        ASSERT_NE(signature, nullptr);
        auto* blocks = signature->GetBlockClassInfos();
        ASSERT_EQ(blocks->GetCount(), 3);
        for (std::int32_t i = 0; i < 3; ++i) {
            const BlockRow& row = kBlocks[i];
            ILibraryObjectClassInfo* info = blocks->GetAt(i);
            SCOPED_TRACE(row.id);
            EXPECT_STREQ(info->GetID(), row.id);
            EXPECT_STREQ(info->GetName(), row.name);
            EXPECT_STREQ(info->GetLibrary(), row.library);
            EXPECT_EQ(info->GetBitmap(), row.bitmap);
            EXPECT_EQ(Authors(*info), row.authors);
            EXPECT_STREQ(info->GetCompany(), row.company);
            EXPECT_STREQ(info->GetLicence(), row.licence);
            EXPECT_EQ(std::string(info->GetNotes() ? info->GetNotes() : "").empty(), !row.notes);
        }
        EXPECT_EQ(std::string(blocks->GetAt(1)->GetDescription()).back(), ' ');
        auto* datatypes = signature->GetDatatypeClassInfos();
        ASSERT_EQ(datatypes->GetCount(), 1);
        IDatatypeClassInfo* user = datatypes->GetAt(0);
        EXPECT_STREQ(user->GetID(), "K_User");
        EXPECT_STREQ(user->GetName(), "K_User");
        EXPECT_STREQ(user->GetDescription(), "This datatype is used to store Kinect user data");
        EXPECT_TRUE(user->HasInitInfo());
        EXPECT_STREQ(user->GetCompany(), "RGB-D_Common_company");
        EXPECT_STREQ(user->GetLicence(), "RGB-D_Common_license");
        EXPECT_EQ(Authors(*user), std::vector<std::string>{"RGB-D_Common_author"});
        std::vector<std::string> companies, authors;
        for (std::int32_t i = 0; i < signature->GetCompanyInfos()->GetCount(); ++i)
            companies.emplace_back(signature->GetCompanyInfos()->GetAt(i)->GetID());
        for (std::int32_t i = 0; i < signature->GetAuthorInfos()->GetCount(); ++i)
            authors.emplace_back(signature->GetAuthorInfos()->GetAt(i)->GetID());
        EXPECT_EQ(companies, (std::vector<std::string>{"RGB-D_Common_company", "sorvel"}));
        EXPECT_EQ(authors, (std::vector<std::string>{"RGB-D_Common_author", "sorvel_datatypes_author"}));
        EXPECT_STREQ(signature->GetCompanyInfos()->GetAt(0)->GetName(), "Sorvel");
        std::vector<std::string> licences;
        for (std::int32_t i = 0; i < signature->GetLicenceInfos()->GetCount(); ++i)
            licences.emplace_back(signature->GetLicenceInfos()->GetAt(i)->GetID());
        EXPECT_EQ(licences, (std::vector<std::string>{"RGB-D_Common_license", "dedo_rerover"}));
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, RgbdCommonLanguage,
                         ::testing::Values(CatalogRecordCase{1033, 1033, "RGB-D Common", kDescription},
                                           CatalogRecordCase{1040, 1033, "RGB-D Common", kDescription}));

TEST(RgbdCommonModule, ItsBitmapsHaveTheirSizes)
{
    InOwnProcess(QEV_RGBD_COMMON_MODULE, [](void* module) {
        struct Size {
            std::uint32_t id;
            std::int32_t width, height;
        } sizes[] = {{101, 32, 32}, {108, 112, 48}, {110, 48, 80}, {116, 42, 42}};
        for (const Size& size : sizes) {
            SCOPED_TRACE(size.id);
            const BitmapFormat format = ModuleBitmapFormat(module, size.id);
            EXPECT_EQ(format.width, size.width);
            EXPECT_EQ(format.height, size.height);
            EXPECT_EQ(format.bits, 24);
        }
    });
}

}  // namespace rgbd_common_registration_test
