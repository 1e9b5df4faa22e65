// The registration of the module Qev3D, each check in a process that loads
// the module alone: its exports, its catalog record in each language with its
// bitmap, and its datatype classes, person and licence in its signatures.
#include <gtest/gtest.h>

#include <cstdint>

#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "sdk/testing/catalog_kernel.h"

namespace registration_3d_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kEnglishDescription = "This catalog provides blocks to manage a virtual tridimensional space.";

TEST(Module3D, ItsExportsNameTheModuleAndItsTwoLanguagesEnglishFirst)
{
    InOwnProcess(QEV_3D_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "3D_19F5011F-2CC6-4A3F-AF03-4D46DCB84B27");
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        const auto language = ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID");
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 2);
        EXPECT_EQ(language(0), 1033);
        EXPECT_EQ(language(1), 1040);
    });
}

struct DatatypeRow {
    const char* id;
    const char* name;
    const char* description;
    const char* italianDescription;
    bool initInfo;
};
constexpr DatatypeRow kDatatypes[] = {
    {"3D_light", "Light3D", "Stores information on light", "Contiene le carattecristiche di una luce", false},
    {"3D_material", "Material3D", "Stores information on material", "Contiene le caratteristiche di un materiale",
     false},
    {"3D_object", "object3D", "Tridimensional object", "Oggetto tridimensionale", true},
    {"3D_space", "space3D", "Tridimensional space", "Spazio tridimensionale", false},
};

class Module3DLanguage : public ::testing::TestWithParam<CatalogRecordCase> {};

TEST_P(Module3DLanguage, GivesTheCatalogRecordAndTheDatatypesOfTheLanguage)
{
    const CatalogRecordCase c = GetParam();
    InOwnProcess(QEV_3D_MODULE, [c](void* module) {
        ExpectCatalogRecord(module, "3D", 101, c);
        IDllSignature* signature = ModuleSignature(module, c.language);
        ASSERT_NE(signature, nullptr);
        EXPECT_EQ(signature->GetBlockClassInfos()->GetCount(), 0);
        auto* datatypes = signature->GetDatatypeClassInfos();
        ASSERT_EQ(datatypes->GetCount(), 4);
        for (std::int32_t i = 0; i < 4; ++i) {
            const DatatypeRow& row = kDatatypes[i];
            IDatatypeClassInfo* info = datatypes->GetAt(i);
            SCOPED_TRACE(row.id);
            EXPECT_STREQ(info->GetID(), row.id);
            EXPECT_STREQ(info->GetName(), row.name);
            EXPECT_STREQ(info->GetDescription(), c.answered == 1040 ? row.italianDescription : row.description);
            EXPECT_STREQ(info->GetCompany(), "sorvel");
            EXPECT_STREQ(info->GetLicence(), "3D_license");
            ASSERT_EQ(info->GetAuthors()->count, 1);
            EXPECT_STREQ(info->GetAuthors()->items[0], "maren_solvi");
            EXPECT_EQ(info->HasInitInfo(), row.initInfo);
            EXPECT_EQ(info->GetInterfaces()->GetCount(), 0);
        }
        EXPECT_EQ(signature->GetAuthorInfos()->GetCount(), 1);
        EXPECT_STREQ(signature->GetAuthorInfos()->GetAt(0)->GetName(), "Maren Solvi");
        EXPECT_EQ(signature->GetLicenceInfos()->GetCount(), 1);
        EXPECT_STREQ(signature->GetLicenceInfos()->GetAt(0)->GetID(), "3D_license");
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, Module3DLanguage,
                         ::testing::Values(CatalogRecordCase{1033, 1033, "3D", kEnglishDescription},
                                           CatalogRecordCase{1040, 1040, "3D",
                                                             "Questo Catalogo fornisce blocchi per la gestione di "
                                                             "spazi tridimensionali virtuali."},
                                           CatalogRecordCase{1036, 1033, "3D", kEnglishDescription}));

TEST(Module3D, ItsCatalogBitmapIs32By32)
{
    InOwnProcess(QEV_3D_MODULE, [](void* module) {
        const BitmapFormat format = ModuleBitmapFormat(module, 101);
        EXPECT_EQ(format.width, 32);
        EXPECT_EQ(format.height, 32);
        EXPECT_EQ(format.bits, 24);
    });
}

}  // namespace registration_3d_test
