// The module QevGestureProcessingSynchronization as the kernel meets it: its
// exports and its one English signature, byte for byte against its class
// table, its bitmaps, and the classes in the kernel's catalog "QevGP".
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IKernelCatalogs.h"
#include "sdk/testing/catalog_kernel.h"

namespace synchronisation_module_test {

using namespace Qev;
using namespace Qev::testing;

std::string Text(const char* text) { return text ? text : "(null)"; }

// The classes the module registers, as the user sees them.
struct ClassRow {
    const char* id;
    const char* name;
    const char* description;
    const char* notes;  // none: null
    std::int32_t bitmap;
    const char* author;
};

const std::vector<ClassRow>& ClassTable()
{
    static const std::vector<ClassRow> rows = {
        {"CorrelationsMatrix", "CPRMatrix",
         "Compute the matrix of the CPR indexes between the input probabilities of recurrence.", nullptr, 104,
         "DALVAuthor"},
        {"generalised_auto_correlation", "GeneralisedAutoCorrelation",
         "Compute the Generalised Auto-Correlation function from a static timeseries.",
         "M. C. Romano, M. Thiel, J. Kurths, I. Z. Kiss, J. L. Hudson, \"Detection of synchronization for non-phase-"
         "coherent and non-stationary data\", Europhysics Letters 71 (2005), pp. 466-472.",
         101, "ilse_varrow"},
        {"CrossRecurrencePlot", "CrossRecurrenceMatrix", "Compute the cross-recurrence plot on the input time series.",
         nullptr, 103, "ilse_varrow"},
        {"RecurrencePlot", "RecurrenceMatrix", "Compute the recurrence plot on the input time series.",
         "N. Marwan, M. C. Romano, M. Thiel, J. Kurths, \"Recurrence plots for the analysis of complex systems\", "
         "Physics Reports 438 (2007), pp. 237-329.",
         102, "ilse_varrow"},
    };
    return rows;
}

TEST(SynchronisationModule, ItsExportsNameTheModuleAndItsOneLanguage)
{
    InOwnProcess(QEV_SYNCHRONISATION_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "QevGestureprocessingSynchronization_B67B012C-4B44-4281-8094-D8DFD082E514");
        EXPECT_STREQ(ModuleExport<QevUserDll_GetSDKVersion_t>(module, "QevUserDll_GetSDKVersion")(), "5.2.0");
        EXPECT_FALSE(ModuleExport<QevUserDll_IsDebugBuild_t>(module, "QevUserDll_IsDebugBuild")());
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(1), 0);
        EXPECT_EQ(::dlsym(module, "QevUserDll_GetCatalogFactory"), nullptr);
    });
}

class SynchronisationLanguage : public ::testing::TestWithParam<std::int32_t> {};

// Asked first in any language (Italian included), the module gives its
// English signature: every class byte for byte, its people and its records.
TEST_P(SynchronisationLanguage, GivesTheEnglishSignatureWithEveryClassOfTheTable)
{
    const std::int32_t language = GetParam();
    InOwnProcess(QEV_SYNCHRONISATION_MODULE, [language](void* module) {
        IDllSignature* signature = ModuleSignature(module, language);
        ASSERT_NE(signature, nullptr);
        EXPECT_EQ(signature->GetLanguageID(), 1033);
        EXPECT_STREQ(signature->GetCatalogID(), "QevGP");
        auto* blocks = signature->GetBlockClassInfos();
        ASSERT_EQ(blocks->GetCount(), static_cast<std::int32_t>(ClassTable().size()));
        for (const ClassRow& row : ClassTable()) {
            SCOPED_TRACE(row.id);
            ILibraryObjectClassInfo* info = blocks->GetByID(row.id);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(Text(info->GetName()), row.name);
            EXPECT_EQ(Text(info->GetDescription()), row.description);
            EXPECT_EQ(Text(info->GetNotes()), Text(row.notes));
            EXPECT_EQ(Text(info->GetLibrary()), "ExpressivityAnalysis.Rhythm");
            EXPECT_EQ(info->GetBitmap(), row.bitmap);
            EXPECT_EQ(Text(info->GetCompany()), "sorvel");
            EXPECT_EQ(Text(info->GetLicence()), "dedo_rerover");
            const STRING_ARRAY* authors = info->GetAuthors();
            ASSERT_NE(authors, nullptr);
            ASSERT_EQ(authors->count, 1);
            EXPECT_STREQ(authors->items[0], row.author);
        }
        EXPECT_EQ(signature->GetDatatypeClassInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetDeviceClassInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetDatatypeConverterClassInfos()->GetCount(), 0);
        auto* authors = signature->GetAuthorInfos();
        ASSERT_EQ(authors->GetCount(), 1);
        EXPECT_STREQ(authors->GetAt(0)->GetID(), "ilse_varrow");
        EXPECT_STREQ(authors->GetAt(0)->GetName(), "Ilse Varrow");
        // The company and the licence are the base datatypes module's records.
        EXPECT_EQ(signature->GetCompanyInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetLicenceInfos()->GetCount(), 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, SynchronisationLanguage, ::testing::Values(1033, 1040, 1036));

std::uint32_t Read32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }

// The four icons: the byte counts of the module's bitmap resources.
TEST(SynchronisationModule, ItsFourBitmapsHaveTheirByteCounts)
{
    InOwnProcess(QEV_SYNCHRONISATION_MODULE, [](void* module) {
        auto find = ModuleExport<QevModule_FindResource_t>(module, kModuleResourceExport);
        ASSERT_NE(find, nullptr);
        struct Bitmap {
            const char* name;
            std::uint32_t size;
        };
        for (const Bitmap& bitmap : {Bitmap{"#101", 2472}, Bitmap{"#102", 2408}, Bitmap{"#103", 2408},
                                     Bitmap{"#104", 2408}}) {
            const void* data = nullptr;
            std::uint32_t size = 0;
            ASSERT_TRUE(find(bitmap.name, "BITMAP", &data, &size)) << bitmap.name;
            EXPECT_EQ(size, bitmap.size) << bitmap.name;
            EXPECT_EQ(Read32(static_cast<const std::uint8_t*>(data)), 40u);
        }
        const void* data = nullptr;
        EXPECT_FALSE(find("#105", "BITMAP", &data, nullptr));
    });
}

// The kernel lists the module's classes under catalog "QevGP", with the
// catalog's name, and makes them. (The company and the licence they name are
// records that the gesture-processing module gives the catalog.)
TEST(SynchronisationModule, TheKernelCatalogQevGPHoldsItsClasses)
{
    auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
    ASSERT_NE(catalogs, nullptr);
    ICatalog* catalog = catalogs->GetCatalogs()->GetByID("QevGP");
    ASSERT_NE(catalog, nullptr);
    EXPECT_STREQ(catalog->GetName(), "Gesture Processing");
    EXPECT_STREQ(catalog->GetDescription(), "This catalog includes blocks for gesture analysis and processing");
    for (const ClassRow& row : ClassTable()) {
        IBlockClass* blockClass = catalog->GetBlockClasses()->GetByID(row.id);
        ASSERT_NE(blockClass, nullptr) << row.id;
        EXPECT_EQ(Text(blockClass->GetName()), row.name);
        EXPECT_NE(blockClass->GetBitmap(), nullptr) << row.id;
        Held<IBlock> block(Services().CreateBlock("QevGP", row.id));
        EXPECT_NE(block.get(), nullptr) << row.id;
    }
}

}  // namespace synchronisation_module_test
