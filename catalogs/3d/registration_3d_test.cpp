// The registration of the module Qev3D, each check in a process that loads
// the module alone: its exports, its catalog record in each language with its
// bitmap, and its datatype classes, person and licence in its signatures.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <utility>

#include <filesystem>
#include <string>

#include "common/base/sanitizer.h"
#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "sdk/class_bitmaps.h"
#include "sdk/implementation_part.h"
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

// Whether the libraries can be told apart by what is mapped: under the
// sanitizers g++ links without --as-needed, so the test program names every
// library it was given and maps it from the start.
constexpr bool kLinksWhatItUses = !QEV_ADDRESS_SANITIZER;

// The registration gives its signature without the drawing: OpenGL, EGL, GLU
// and FreeImage come with the implementation part, at the first object.
TEST(Module3D, LoadsWithoutOpenGLOrFreeImageWhichItsImplementationPartBrings)
{
    InOwnProcess(QEV_3D_MODULE, [](void* module) {
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        const std::string mapped = MappedFiles();
        EXPECT_EQ(mapped.find("Qev3D_impl"), std::string::npos);
        if (kLinksWhatItUses) {
            for (const char* library : {"libOpenGL", "libEGL", "libGLU", "libfreeimage"})
                EXPECT_EQ(mapped.find(library), std::string::npos) << library;
        }
    });
    EXPECT_TRUE(std::filesystem::exists(ImplementationPartFileName(QEV_3D_MODULE)));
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

struct BlockRow {
    const char* id;
    const char* name;
    const char* description;
    const char* library;
    std::int32_t bitmap;
    const char* author;
    const char* licence;
    // Null for a class with English texts alone.
    const char* italianName;
    const char* italianDescription;
    const char* italianLibrary;
    // The English description only begins with the text of the row (a long
    // text of several sentences).
    bool descriptionBegins = false;
};
constexpr const char* kGenerators = "ImageAndVideo.3DRendering.Generator";
constexpr const char* kItalianGenerators = "ImmaginiEVideo.Renderizzazione3D.Generatore";
constexpr const char* kCompositions = "ImageAndVideo.3DRendering";
constexpr const char* kItalianCompositions = "ImmaginiEVideo.Renderizzazione3D";
constexpr BlockRow kBlocks[] = {
    {"Light3DGenerator", "Light3DGenerator", "This block generate one light", kGenerators, 202, "maren_solvi",
     "3D_license", "Light3DGenerator", "Questo blocco genera una luce", kItalianGenerators},
    {"Material3DGenerator", "Material3DGenerator", "This block generate one material", kGenerators, 8138,
     "maren_solvi", "3D_license", "Material3DGenerator", "Questo blocco genera un materiale", kItalianGenerators},
    {"Obj3DGenerator", "Obj3DGenerator",
     "This block generate one bidimensional rectangle with constant Z axis coordinate.\t", kGenerators, 8137,
     "maren_solvi", "3D_license", "Obj3DGenerator", "Questo blocco genera un oggetto tridimensionale",
     kItalianGenerators, true},
    {"Point3DGenerator", "Point3DGenerator", "This block generate one tridimensional coordinate", kGenerators, 8140,
     "maren_solvi", "3D_license", "Point3DGenerator", "Questo blocco genera le coordinate tridimensionali",
     kItalianGenerators},
    {"SpaceGenerator", "SpaceGenerator", "This block generate one tridimensional space", kGenerators, 200,
     "maren_solvi", "3D_license", "SpaceGenerator", "Questo blocco genera uno spazio tridimensionale",
     kItalianGenerators},
    {"ObjAddLight", "ObjAddLight", "This block add four lights to one tridimensional object", kCompositions, 8143,
     "maren_solvi", "3D_license", "ObjAddLight",
     "Questo blocco aggiunge fino a quattro luci ad uno oggetto tridimensionale", kItalianCompositions},
    {"ObjAddMaterial", "ObjAddMaterial", "This block set the material properties of one object", kCompositions, 8142,
     "maren_solvi", "3D_license", "ObjAddMaterial",
     "Questo blocco imposta le propriet\xc3\xa0 del materiale di un oggetto tridimensionale", kItalianCompositions},
    {"SpaceAddLight", "SpaceAddLight", "Add one light to a tridimensional space. ", kCompositions, 8135,
     "maren_solvi", "3D_license", "SpaceAddLight", "Aggiunge una sorgente di luce ad uno spazio tridimensionale. ",
     kItalianCompositions},
    {"SpaceAddObjs", "SpaceAddObjs", "This block add one object to one tridimensional space", kCompositions, 8136,
     "maren_solvi", "3D_license", "SpaceAddObjs", "Questo blocco aggiunge un oggetto ad uno spazio tridimensionale",
     kItalianCompositions},
    {"SpaceAddLabelledSetDouble", "SpaceAddLabelledSetDouble", "Add a Geometric Labelled Set 3D Double to a space",
     kCompositions, 8145, "tove_lindqvar", "3D_license", nullptr, nullptr, nullptr},
    {"SpaceAddLabelledSetInt", "SpaceAddLabelledSetInt", "Add a Geometric Labelled Set 3D Int to a space",
     kCompositions, 8136, "tove_lindqvar", "3D_license", nullptr, nullptr, nullptr},
    {"GlDisplay", "Display3D", "Display a tridimensional space (OpenGL Library). ", "ImageAndVideo.3DRendering.Output",
     201, "maren_solvi", "3D_license", "Display3D", "Visualizza uno spazio tridimensionale (Librearia OpenGL).",
     "ImmaginiEVideo.Renderizzazione3D.Output"},
    {"glDraw", "glDraw", "This block draws a 3D space into an image.", "ImageAndVideo.3DRendering.Output", 201,
     "tove_lindqvar", "dedo_rerover", nullptr, nullptr, nullptr},
};

class Module3DLanguage : public ::testing::TestWithParam<CatalogRecordCase> {};

TEST_P(Module3DLanguage, GivesTheCatalogRecordAndTheDatatypesOfTheLanguage)
{
    const CatalogRecordCase c = GetParam();
    InOwnProcess(QEV_3D_MODULE, [c](void* module) {
        ExpectCatalogRecord(module, "3D", 101, c);
        IDllSignature* signature = ModuleSignature(module, c.language);
        ASSERT_NE(signature, nullptr);
        auto* blocks = signature->GetBlockClassInfos();
        ASSERT_EQ(blocks->GetCount(), std::int32_t(std::size(kBlocks)));
        for (std::int32_t i = 0; i < blocks->GetCount(); ++i) {
            const BlockRow& row = kBlocks[i];
            auto* info = blocks->GetAt(i);
            SCOPED_TRACE(row.id);
            const bool italian = c.answered == 1040 && row.italianName;
            EXPECT_STREQ(info->GetID(), row.id);
            EXPECT_STREQ(info->GetName(), italian ? row.italianName : row.name);
            if (row.descriptionBegins && !italian)
                EXPECT_EQ(std::string(info->GetDescription()).rfind(row.description, 0), 0u) << info->GetDescription();
            else
                EXPECT_STREQ(info->GetDescription(), italian ? row.italianDescription : row.description);
            EXPECT_STREQ(info->GetLibrary(), italian ? row.italianLibrary : row.library);
            EXPECT_PRED2(ShowsItsPicture, info->GetBitmap(), row.bitmap);
            EXPECT_STREQ(info->GetCompany(), "sorvel");
            EXPECT_STREQ(info->GetLicence(), row.licence);
            ASSERT_EQ(info->GetAuthors()->count, 1);
            EXPECT_STREQ(info->GetAuthors()->items[0], row.author);
        }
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

TEST(Module3D, ItsBitmapsAre32By32AndTheOutputBlocks48By48)
{
    InOwnProcess(QEV_3D_MODULE, [](void* module) {
        for (const auto& [id, side] : {std::pair{101u, 32}, std::pair{200u, 32}, std::pair{201u, 48},
                                       std::pair{202u, 32}, std::pair{8135u, 32}, std::pair{8136u, 32},
                                       std::pair{8138u, 32}, std::pair{8140u, 32}, std::pair{8142u, 32},
                                       std::pair{8143u, 32}, std::pair{8137u, 32}, std::pair{8145u, 32}}) {
            const BitmapFormat format = ModuleBitmapFormat(module, id);
            EXPECT_EQ(format.width, side) << id;
            EXPECT_EQ(format.height, side) << id;
            EXPECT_EQ(format.bits, 24) << id;
        }
    });
}

}  // namespace registration_3d_test
