// The module QevMachineLearning as the kernel meets it: its exports, its
// signature in each language, the registration of every class byte for byte,
// its catalog, company, author and licence records, and catalog "QevML" in
// the kernel with a block made of each class.
#include <dlfcn.h>
#include <link.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IKernelCatalogs.h"
#include "sdk/class_bitmaps.h"
#include "sdk/testing/catalog_kernel.h"

namespace ml_module_test {

using namespace Qev;
using namespace Qev::testing;

struct Texts {
    std::string name;
    std::string description;
};

// The block classes in registration order; a class enters this table with
// its block.
struct ClassRow {
    std::string id;
    Texts english;
    std::string category;
    std::int32_t bitmap;
    std::string author;
    std::string company;
    std::string licence;
    Texts italian;  // empty: English texts only
};

const char* const kStandardizeDescription =
    "This block standardizes the input feature vector.It computes mean and standard deviation of each attribute in "
    "the provided training setand processes each item of the input feature vector by subtracting the corresponding "
    "computed meanand by dividing by the corresponding computed standard deviation.";

const std::vector<ClassRow>& ExpectedClasses()
{
    static const std::vector<ClassRow> rows = {
        {"DecisionByVoting",
         {"DecisionByVoting", "This block, given a sequence of values, will decide by majority vote which values "
                              "occur most often and how sure that answer is"},
         "MachineLearning.Tools",
         264,
         "sorvel_math_author",
         "Sorvel",
         "FreeLicense",
         {}},
        {"HistGenerator",
         {"HistGenerator", "This block, given a sequence of values, will create an histogram"},
         "MachineLearning.Tools",
         263,
         "sorvel_math_author",
         "Sorvel",
         "FreeLicense",
         {}},
        {"kohonenmap",
         {"KohonenMap", "This block trains a Kohonen Map (SOM, Self Organizing Map) and, given an input vector provides "
                        "both the map and the input classification as output."},
         "MachineLearning.KohonenMaps",
         261,
         "sorvel_math_author",
         "sorvel",
         "dedo_rerover",
         {}},
        {"probabilisticclassifier",
         {"ProbabilisticClassifier", "Computes the probability of an event referring to a predefined distribution of "
                                     "probability (guassian, sigmoid)."},
         "MachineLearning.Tools",
         265,
         "sorvel_math_author",
         "sorvel",
         "dedo_rerover",
         {}},
        {"LibSVMSave",
         {"LibSVM Save", "This block allows saving a matrix in the format required by the libsvm tools"},
         "MachineLearning.SupportVectorMachines",
         166,
         "sorvel_ml_author",
         "Sorvel",
         "FreeLicense",
         {"LibSVM Save", "Questo blocco permette di salvare una matrice nel formato richiesto dai tool di libsvm"}},
        {"Stabilizer",
         {"Stabilizer", "This block stabilizes the output of a machine learning classifier."},
         "MachineLearning.Tools",
         167,
         "sorvel_ml_author",
         "Sorvel",
         "FreeLicense",
         {"Stabilizer", "Questo blocco stabilizza l'output di un classificatore."}},
        {"Standardize2", {"Standardize", kStandardizeDescription}, "MachineLearning.Tools", 260, "sorvel_ml_author",
         "sorvel", "dedo_rerover", {}},
        {"Standardize", {"Standardize", kStandardizeDescription}, "MachineLearning.Tools", 260, "sorvel_ml_author",
         "sorvel", "dedo_rerover", {}},
        {"SubSampler",
         {"SubSampler", "This block, given a sequence of values, will subsample it in N samples equispatially divided"},
         "MachineLearning.Tools",
         262,
         "sorvel_math_author",
         "Sorvel",
         "FreeLicense",
         {}},
        {"SVM",
         {"SVM Predict", "This block provides support for performing prediction using Support Vector Machines (SVMs)"},
         "MachineLearning.SupportVectorMachines",
         164,
         "sorvel_ml_author",
         "Sorvel",
         "FreeLicense",
         {"SVM Predict", "Questo blocco opera classificazioni e predizioni usando una Support Vector Machine (SVM)"}},
        {"SVMTrain",
         {"SVM Train", "This block provides support for training a Support Vector Machine (SVM)"},
         "MachineLearning.SupportVectorMachines",
         103,
         "sorvel_ml_author",
         "Sorvel",
         "FreeLicense",
         {"SVM Train", "Questo blocco permette di addestrare una Support Vector Machines (SVM)"}},
        {"VectorRescaler",
         {"Vector Rescaler", "This block rescales the input vector according to the given ranges."},
         "Math.Matrix.Operations",
         165,
         "sorvel_ml_author",
         "Sorvel",
         "FreeLicense",
         {"Vector Rescaler", "Questo blocco riscala il vettore in input sulla base dei range forniti."}},
    };
    return rows;
}

std::string Text(const char* text) { return text ? text : ""; }

// The libraries that a loaded shared object names as needed.
std::multiset<std::string> NeededBy(void* object)
{
    std::multiset<std::string> names;
    link_map* map = nullptr;
    if (::dlinfo(object, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return names;
    const char* strings = nullptr;
    for (const ElfW(Dyn)* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry)
        if (entry->d_tag == DT_STRTAB)
            strings = reinterpret_cast<const char*>(entry->d_un.d_ptr);
    for (const ElfW(Dyn)* entry = map->l_ld; strings && entry->d_tag != DT_NULL; ++entry)
        if (entry->d_tag == DT_NEEDED)
            names.insert(strings + entry->d_un.d_val);
    return names;
}

void ExpectRegistrations(IDllSignature& signature, bool italian)
{
    auto* blocks = signature.GetBlockClassInfos();
    const std::vector<ClassRow>& expected = ExpectedClasses();
    ASSERT_EQ(blocks->GetCount(), static_cast<std::int32_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ClassRow& row = expected[i];
        SCOPED_TRACE(row.id);
        ILibraryObjectClassInfo* info = blocks->GetAt(static_cast<std::int32_t>(i));
        const Texts& texts = italian && !row.italian.name.empty() ? row.italian : row.english;
        EXPECT_EQ(Text(info->GetID()), row.id);
        EXPECT_EQ(Text(info->GetName()), texts.name);
        EXPECT_EQ(Text(info->GetDescription()), texts.description);
        EXPECT_EQ(Text(info->GetLibrary()), row.category);
        EXPECT_PRED2(ShowsItsPicture, info->GetBitmap(), row.bitmap);
        EXPECT_EQ(Text(info->GetDetails()), "");
        EXPECT_EQ(Text(info->GetNotes()), "");
        EXPECT_EQ(Text(info->GetCompany()), row.company);
        EXPECT_EQ(Text(info->GetLicence()), row.licence);
        const STRING_ARRAY* authors = info->GetAuthors();
        ASSERT_NE(authors, nullptr);
        ASSERT_EQ(authors->count, 1);
        EXPECT_EQ(Text(authors->items[0]), row.author);
    }
}

// The catalog, company, author and licence records in one language.
struct Records {
    std::string catalogName, catalogDescription;
    std::string companyName, authorName, licenceName;
};

void ExpectRecords(IDllSignature& signature, std::int32_t language, const Records& records)
{
    EXPECT_EQ(signature.GetLanguageID(), language);
    EXPECT_EQ(Text(signature.GetCatalogID()), "QevML");
    EXPECT_EQ(Text(signature.GetText1()), records.catalogName);
    EXPECT_EQ(Text(signature.GetText2()), records.catalogDescription);
    EXPECT_EQ(signature.GetValue(), 101);
    ASSERT_EQ(signature.GetCompanyInfos()->GetCount(), 1);
    EXPECT_EQ(Text(signature.GetCompanyInfos()->GetAt(0)->GetID()), "Sorvel");
    EXPECT_EQ(Text(signature.GetCompanyInfos()->GetAt(0)->GetName()), records.companyName);
    EXPECT_NE(Text(signature.GetCompanyInfos()->GetAt(0)->GetDescription()).find('\n'), std::string::npos);
    ASSERT_EQ(signature.GetAuthorInfos()->GetCount(), 1);
    EXPECT_EQ(Text(signature.GetAuthorInfos()->GetAt(0)->GetID()), "sorvel_ml_author");
    EXPECT_EQ(Text(signature.GetAuthorInfos()->GetAt(0)->GetName()), records.authorName);
    ASSERT_EQ(signature.GetLicenceInfos()->GetCount(), 1);
    EXPECT_EQ(Text(signature.GetLicenceInfos()->GetAt(0)->GetID()), "FreeLicense");
    EXPECT_EQ(Text(signature.GetLicenceInfos()->GetAt(0)->GetName()), records.licenceName);
    // Blocks only.
    EXPECT_EQ(signature.GetDatatypeClassInfos()->GetCount(), 0);
    EXPECT_EQ(signature.GetDatatypeConverterClassInfos()->GetCount(), 0);
    EXPECT_EQ(signature.GetDeviceClassInfos()->GetCount(), 0);
    EXPECT_EQ(signature.GetClockClassInfos()->GetCount(), 0);
    EXPECT_EQ(signature.GetPatchStorageClassInfos()->GetCount(), 0);
}

const Records kEnglishRecords = {"Machine Learning", "This catalog includes blocks for machine learning",
                                 "Sorvel Lab", "Sorvel machine learning team", "Free licence"};
const Records kItalianRecords = {"Machine Learning", "Questo catalogo include blocchi per l'apprendimento automatico",
                                 "Sorvel Lab", "Gruppo apprendimento automatico Sorvel", "Licenza libera"};

TEST(MachineLearningModule, ItsExportsIdentifyIt)
{
    InOwnProcess(QEV_ML_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "QevML_BA166C4F-5330-40ad-BB27-7F449450E9AE");
        EXPECT_STREQ(ModuleExport<QevUserDll_GetSDKVersion_t>(module, "QevUserDll_GetSDKVersion")(), "5.2.0");
        EXPECT_FALSE(ModuleExport<QevUserDll_IsDebugBuild_t>(module, "QevUserDll_IsDebugBuild")());
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 2);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(1), 1040);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(2), 0);
        EXPECT_EQ(ModuleExport<void (*)()>(module, "QevUserDll_GetCatalogFactory"), nullptr);
        // The registration part needs no LIBSVM; the implementation part
        // beside it, loaded when a block is made, does.
        EXPECT_EQ(NeededBy(module).count("libsvm.so.3"), 0u);
        const std::string implementation =
            std::filesystem::path(QEV_ML_MODULE).replace_filename("QevMachineLearning_impl.so").string();
        void* part = ::dlopen(implementation.c_str(), RTLD_LAZY | RTLD_LOCAL);
        ASSERT_NE(part, nullptr) << ::dlerror();
        EXPECT_EQ(NeededBy(part).count("libsvm.so.3"), 1u);
    });
}

TEST(MachineLearningModule, AskedInItalianFirstItGivesTheItalianRecordsAndRows)
{
    InOwnProcess(QEV_ML_MODULE, [](void* module) {
        IDllSignature* signature = ModuleSignature(module, 1040);
        ASSERT_NE(signature, nullptr);
        ExpectRecords(*signature, 1040, kItalianRecords);
        ExpectRegistrations(*signature, true);
    });
}

TEST(MachineLearningModule, AskedInEnglishOrAnotherLanguageFirstItGivesEnglishAndItalianLater)
{
    for (const std::int32_t first : {1033, 1031}) {
        SCOPED_TRACE(first);
        InOwnProcess(QEV_ML_MODULE, [first](void* module) {
            IDllSignature* signature = ModuleSignature(module, first);
            ASSERT_NE(signature, nullptr);
            ExpectRecords(*signature, 1033, kEnglishRecords);
            ExpectRegistrations(*signature, false);
            IDllSignature* italian = ModuleSignature(module, 1040);
            ASSERT_NE(italian, nullptr);
            ExpectRecords(*italian, 1040, kItalianRecords);
            ExpectRegistrations(*italian, true);
        });
    }
}

TEST(MachineLearningModule, TheKernelCatalogHasEveryClassAndMakesABlockOfEach)
{
    auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
    ASSERT_NE(catalogs, nullptr);
    ICatalog* catalog = catalogs->GetCatalogs()->GetByID("QevML");
    ASSERT_NE(catalog, nullptr);
    EXPECT_STREQ(catalog->GetName(), "Machine Learning");
    EXPECT_STREQ(catalog->GetDescription(), "This catalog includes blocks for machine learning");
    for (const ClassRow& row : ExpectedClasses()) {
        IBlockClass* blockClass = catalog->GetBlockClasses()->GetByID(row.id.c_str());
        ASSERT_NE(blockClass, nullptr) << row.id;
        EXPECT_EQ(Text(blockClass->GetName()), row.english.name);
        EXPECT_NE(blockClass->GetBitmap(), nullptr) << row.id;
        // The catalog resolves the company and licence that this module
        // registers; a class naming those of catalog "base" keeps them as
        // ids of its registration (checked above).
        if (row.company == "Sorvel") {
            ASSERT_NE(blockClass->GetCompany(), nullptr) << row.id;
            EXPECT_EQ(Text(blockClass->GetCompany()->GetID()), row.company);
            ASSERT_NE(blockClass->GetLicence(), nullptr) << row.id;
            EXPECT_EQ(Text(blockClass->GetLicence()->GetID()), row.licence);
        }
        Held<IBlock> block(Services().CreateBlock("QevML", row.id.c_str()));
        EXPECT_NE(block.get(), nullptr) << row.id;
    }
}

}  // namespace ml_module_test
