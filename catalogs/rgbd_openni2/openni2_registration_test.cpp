// The registration of the module QevRGB-D_OpenNI2.0, each check in a process
// that loads the module alone: its exports, its catalog record in English and
// asked in Italian, its extractor block with the person, company and licence
// it names, its bitmaps, and a start that maps neither the implementation
// part nor the OpenNI 2 library.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "sdk/testing/catalog_kernel.h"

namespace openni2_registration_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kDescription = "The catalogs for interfacing with the Microsoft Kinect for XBox using the OpenNi "
                                     "v2 API";

TEST(OpenNI2Module, ItsExportsNameTheModuleInEnglishAlone)
{
    InOwnProcess(QEV_OPENNI2_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "KINECTOPENNI20_{592690B8-D9DB-4962-91FD-C67FE85E60F1}");
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
        // The registration binds without the library of the sensors.
        EXPECT_EQ(MappedFiles().find("libOpenNI2"), std::string::npos) << MappedFiles();
        EXPECT_EQ(MappedFiles().find("QevRGB-D_OpenNI2.0_impl.so"), std::string::npos);
    });
}

class OpenNI2Language : public ::testing::TestWithParam<CatalogRecordCase> {};

TEST_P(OpenNI2Language, GivesTheEnglishRecordsOfItsClasses)
{
    const CatalogRecordCase c = GetParam();
    InOwnProcess(QEV_OPENNI2_MODULE, [c](void* module) {
        ExpectCatalogRecord(module, "RGB-D_OpenNI2.0", 101, c);
        IDllSignature* signature = ModuleSignature(module, c.language);
        ASSERT_NE(signature, nullptr);
        auto* blocks = signature->GetBlockClassInfos();
        ASSERT_EQ(blocks->GetCount(), 2);
        ILibraryObjectClassInfo* info = blocks->GetAt(0);
        EXPECT_STREQ(info->GetID(), "OpenNI20Extractor");
        EXPECT_STREQ(info->GetName(), "OpenNI2.0Extractor");
        EXPECT_STREQ(info->GetLibrary(), "ImageAndVideo.RGB-D Cameras.OpenNI2");
        EXPECT_EQ(info->GetBitmap(), 103);
        EXPECT_EQ(AuthorsOf(*info), std::vector<std::string>{"RGB-D_OpenNI2.0_author"});
        EXPECT_STREQ(info->GetCompany(), "RGB-D_OpenNI2.0_company");
        EXPECT_STREQ(info->GetLicence(), "RGB-D_OpenNI2.0_license");
        const std::string description = info->GetDescription();
        EXPECT_EQ(description.rfind("Extract data from Microsoft Kinect or any RGB-D sensor", 0), 0u);
        EXPECT_NE(description.find("\r\n-- ERRORS --\r\n"), std::string::npos);
        const std::string ending = "failed to start generating the required data\n";
        EXPECT_EQ(description.substr(description.size() - ending.size()), ending);
        const std::string notes = info->GetNotes();
        EXPECT_EQ(notes.rfind("The following labels", 0), 0u);
        EXPECT_NE(notes.find("\nhead\nneck\n"), std::string::npos);
        EXPECT_EQ(notes.substr(notes.size() - 15), "center_of_mass\n");
        ILibraryObjectClassInfo* player = blocks->GetAt(1);
        EXPECT_STREQ(player->GetID(), "OniPlayer2");
        EXPECT_STREQ(player->GetName(), "OniPlayer2.0");
        EXPECT_STREQ(player->GetLibrary(), "ImageAndVideo.RGB-D Cameras.OpenNI2");
        EXPECT_EQ(player->GetBitmap(), 104);
        const std::string played = player->GetDescription();
        EXPECT_EQ(played.rfind("This block plays back Oni Files\r\n-- REMARKS --\r\n", 0), 0u);
        const std::string playedEnding = "to '(Qevra QRT install folder)/NiTE2/Data'";
        EXPECT_EQ(played.substr(played.size() - playedEnding.size()), playedEnding);
        EXPECT_EQ(signature->GetDatatypeClassInfos()->GetCount(), 0);
        EXPECT_STREQ(signature->GetCompanyInfos()->GetAt(0)->GetID(), "RGB-D_OpenNI2.0_company");
        EXPECT_STREQ(signature->GetAuthorInfos()->GetAt(0)->GetID(), "RGB-D_OpenNI2.0_author");
        EXPECT_STREQ(signature->GetLicenceInfos()->GetAt(0)->GetID(), "RGB-D_OpenNI2.0_license");
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, OpenNI2Language,
                         ::testing::Values(CatalogRecordCase{1033, 1033, "OpenNI2.0", kDescription},
                                           CatalogRecordCase{1040, 1033, "OpenNI2.0", kDescription}));

TEST(OpenNI2Module, ItsBitmapsHaveTheirSizes)
{
    InOwnProcess(QEV_OPENNI2_MODULE, [](void* module) {
        struct Size {
            std::uint32_t id;
            std::int32_t width, height;
        } sizes[] = {{101, 32, 32}, {103, 208, 80}, {104, 208, 80}};
        for (const Size& size : sizes) {
            SCOPED_TRACE(size.id);
            const BitmapFormat format = ModuleBitmapFormat(module, size.id);
            EXPECT_EQ(format.width, size.width);
            EXPECT_EQ(format.height, size.height);
            EXPECT_EQ(format.bits, 24);
        }
    });
}

}  // namespace openni2_registration_test
