// The module QevGestureProcessing as the kernel meets it: its exports and
// its catalog record in each language, the kernel's start with it registered,
// and a start that maps no VTK library (VTK comes with the implementation
// part, beside the module).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "qev/CatalogModuleExports.h"
#include "qev/ICatalog.h"
#include "qev/IDllSignature.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IKernelServices.h"
#include "sdk/implementation_part.h"
#include "sdk/testing/catalog_kernel.h"

namespace gesture_module_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kEnglishDescription = "This catalog includes blocks for gesture analysis and processing";

TEST(GestureModule, ItsExportsNameTheModuleAndItsTwoLanguagesEnglishFirst)
{
    InOwnProcess(QEV_GESTURE_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "QevGP_A5C01FDA-6A02-4e92-8B35-8F68377356D8");
        EXPECT_FALSE(ModuleExport<QevUserDll_IsDebugBuild_t>(module, "QevUserDll_IsDebugBuild")());
        // The languages are those of the signatures, which the first request builds.
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        const auto language = ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID");
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 2);
        EXPECT_EQ(language(0), 1033);
        EXPECT_EQ(language(1), 1040);
        EXPECT_EQ(language(2), 0);
    });
}

class GestureModuleLanguage : public ::testing::TestWithParam<CatalogRecordCase> {};

TEST_P(GestureModuleLanguage, GivesTheCatalogRecordOfTheLanguageOrEnglishAndItsBlocks)
{
    const CatalogRecordCase c = GetParam();
    InOwnProcess(QEV_GESTURE_MODULE, [c](void* module) {
        ExpectCatalogRecord(module, "QevGP", 101, c);
        IDllSignature* signature = ModuleSignature(module, c.language);
        ASSERT_NE(signature, nullptr);
        EXPECT_EQ(signature->GetBlockClassInfos()->GetCount(), 43);
        EXPECT_EQ(signature->GetDatatypeClassInfos()->GetCount(), 10);
        EXPECT_EQ(signature->GetDatatypeConverterClassInfos()->GetCount(), 13);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Languages, GestureModuleLanguage,
    ::testing::Values(CatalogRecordCase{1033, 1033, "Gesture Processing", kEnglishDescription},
                      CatalogRecordCase{1040, 1040, "Gesture Processing",
                                        "Questo catalogo include blocchi per l'analisi e l'elaborazione del gesto"},
                      CatalogRecordCase{1036, 1033, "Gesture Processing", kEnglishDescription}));

TEST(GestureModule, LoadsWithoutVtkWhichItsImplementationPartBrings)
{
    InOwnProcess(QEV_GESTURE_MODULE, [](void* module) {
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        EXPECT_EQ(MappedFiles().find("libvtk"), std::string::npos);
        // Nor OpenCV, which the blocks' primitives and the contours' hull bring.
        EXPECT_EQ(MappedFiles().find("libopencv"), std::string::npos);
    });
    const std::string implementation = ImplementationPartFileName(QEV_GESTURE_MODULE);
    EXPECT_TRUE(std::filesystem::exists(implementation)) << implementation;
}

// In a process of its own: the blocks that earlier tests made have brought
// the implementation part, with VTK, into this one.
TEST(GestureModule, TheKernelStartsWithItsCatalogAndNoVtk)
{
    InOwnProcess([] {
        auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
        ASSERT_NE(catalogs, nullptr);
        ICatalog* gesture = catalogs->GetCatalogs()->GetByID("QevGP");
        ASSERT_NE(gesture, nullptr);
        EXPECT_STREQ(gesture->GetName(), "Gesture Processing");
        EXPECT_STREQ(gesture->GetDescription(), kEnglishDescription);
        EXPECT_EQ(gesture->GetBlockClasses()->GetCount(), 43);
        EXPECT_EQ(MappedFiles().find("libvtk"), std::string::npos);
    });
}

}  // namespace gesture_module_test
