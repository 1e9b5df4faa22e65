// The registration of the module QevMachineLearning, catalog "QevML": its
// catalog record, company, author and licence in English and Italian, its
// string table and bitmaps, and its block classes, one row each below in the
// order in which the module registers them.
#include <cstdint>

#include "catalogs/machine_learning/ml_messages.h"
#include "catalogs/machine_learning/som/kohonen_map.h"
#include "catalogs/machine_learning/svm/libsvm_save.h"
#include "catalogs/machine_learning/svm/svm_predict.h"
#include "catalogs/machine_learning/svm/svm_train.h"
#include "catalogs/machine_learning/tools/decision_by_voting.h"
#include "catalogs/machine_learning/tools/hist_generator.h"
#include "catalogs/machine_learning/tools/probabilistic_classifier.h"
#include "catalogs/machine_learning/tools/stabilizer.h"
#include "catalogs/machine_learning/tools/standardize_file.h"
#include "catalogs/machine_learning/tools/standardize_input.h"
#include "catalogs/machine_learning/tools/sub_sampler.h"
#include "catalogs/machine_learning/tools/vector_rescaler.h"
#include "kernel/objects/class_info_impl.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/base_catalog_records.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr std::int32_t kEnglish = 1033;
constexpr std::int32_t kItalian = 1040;
constexpr const char* kCatalogID = "QevML";
constexpr const char* kCompany = "Sorvel";
constexpr const char* kLicence = "FreeLicense";
constexpr const char* kAuthor = "sorvel_ml_author";

constexpr const char* kKohonenMaps = "MachineLearning.KohonenMaps";
constexpr const char* kSupportVectorMachines = "MachineLearning.SupportVectorMachines";
constexpr const char* kTools = "MachineLearning.Tools";
constexpr const char* kStandardizeDescription =
    "This block standardizes the input feature vector.It computes mean and standard deviation of each attribute in "
    "the provided training setand processes each item of the input feature vector by subtracting the corresponding "
    "computed meanand by dividing by the corresponding computed standard deviation.";

// The catalog's bitmap and those of its classes.
constexpr ModuleIcon kIcons[] = {
    {101, 16, 16, 4, icon_colours::kViolet},
    {103, 32, 32, 24, icon_colours::kViolet},
    {164, 32, 32, 24, icon_colours::kViolet},
    {165, 32, 32, 24, icon_colours::kViolet},
    {166, 32, 32, 24, icon_colours::kViolet},
    {167, 32, 32, 24, icon_colours::kViolet},
    {260, 32, 32, 24, icon_colours::kViolet},
    {261, 32, 32, 24, icon_colours::kViolet},
    {262, 32, 32, 24, icon_colours::kViolet},
    {263, 32, 32, 24, icon_colours::kViolet},
    {264, 32, 32, 24, icon_colours::kViolet},
    {265, 32, 32, 24, icon_colours::kViolet},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleStringTable(&ml::LookUpMachineLearningMessage);
    RegisterModuleIcons(kIcons);
}

// ---- Catalog, company, author, licence ---------------------------------------------

CDllSignatureImpl g_catalogEnglish(kCatalogID, "Machine Learning", "This catalog includes blocks for machine learning",
                                   101, kEnglish);
CDllSignatureImpl g_catalogItalian(kCatalogID, "Machine Learning",
                                   "Questo catalogo include blocchi per l'apprendimento automatico", 101, kItalian);

CCompanyClassInfoImpl g_companyEnglish(kCompany, "Sorvel Lab",
                                       "Sorvel Lab\nLaboratory of machine learning and multimodal signals\n"
                                       "Makers of Qevra",
                                       0, kEnglish);
CCompanyClassInfoImpl g_companyItalian(kCompany, "Sorvel Lab",
                                       "Sorvel Lab\nLaboratorio di apprendimento automatico e segnali multimodali\n"
                                       "Autori di Qevra",
                                       0, kItalian);

CAuthorClassInfoImpl g_authorEnglish(kAuthor, "Sorvel machine learning team",
                                     "Author of the machine learning blocks", 0, kEnglish);
CAuthorClassInfoImpl g_authorItalian(kAuthor, "Gruppo apprendimento automatico Sorvel",
                                     "Autore dei blocchi di apprendimento automatico", 0, kItalian);

CLicenceClassInfoImpl g_licenceEnglish(kLicence, "Free licence",
                                       "The classes of this catalog may be used and redistributed freely.", 0,
                                       kEnglish);
CLicenceClassInfoImpl g_licenceItalian(kLicence, "Licenza libera",
                                       "Le classi di questo catalogo possono essere usate e ridistribuite "
                                       "liberamente.",
                                       0, kItalian);

// ---- Block classes ---------------------------------------------------------------------

struct Texts {
    const char* name;
    const char* description;
};

// Whose author a block names: this module's, or one that another module
// registers.
struct ClassRow {
    const char* id;
    Texts english;
    const char* category;
    std::uint32_t bitmap;
    const char* author;
    const char* company;
    const char* licence;
    Texts italian{};  // none when the block has English texts only
};

template <class Block>
block_class_registrant Row(const ClassRow& row)
{
    block_class_registrant registrant(row.id);
    registrant.add_language(kEnglish)
        .name(row.english.name)
        .description(row.english.description)
        .library(row.category)
        .bitmap(row.bitmap);
    if (row.italian.name)
        registrant.add_language(kItalian)
            .name(row.italian.name)
            .description(row.italian.description)
            .library(row.category)
            .bitmap(row.bitmap);
    registrant.authors().add(row.author);
    registrant.companies().add(row.company);
    registrant.licences().add(row.licence);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

block_class_registrant g_classes[] = {
    Row<CDecisionByVoting>({"DecisionByVoting",
                            {"DecisionByVoting", "This block, given a sequence of values, will decide by majority vote "
                                                 "which values occur most often and how sure that answer is"},
                            kTools,
                            264,
                            base_catalog::kMathAuthor,
                            kCompany,
                            kLicence}),
    Row<CHistGenerator>({"HistGenerator",
                         {"HistGenerator", "This block, given a sequence of values, will create an histogram"},
                         kTools,
                         263,
                         base_catalog::kMathAuthor,
                         kCompany,
                         kLicence}),
    Row<CKohonenMap>({"kohonenmap",
                      {"KohonenMap", "This block trains a Kohonen Map (SOM, Self Organizing Map) and, given an input "
                                     "vector provides both the map and the input classification as output."},
                      kKohonenMaps,
                      261,
                      base_catalog::kMathAuthor,
                      base_catalog::kCompany,
                      base_catalog::kLicence}),
    Row<CProbabilisticClassifier>({"probabilisticclassifier",
                                   {"ProbabilisticClassifier",
                                    "Computes the probability of an event referring to a predefined distribution of "
                                    "probability (guassian, sigmoid)."},
                                   kTools,
                                   265,
                                   base_catalog::kMathAuthor,
                                   base_catalog::kCompany,
                                   base_catalog::kLicence}),
    Row<CLibSVMSave>({"LibSVMSave",
                      {"LibSVM Save", "This block allows saving a matrix in the format required by the libsvm tools"},
                      kSupportVectorMachines,
                      166,
                      kAuthor,
                      kCompany,
                      kLicence,
                      {"LibSVM Save",
                       "Questo blocco permette di salvare una matrice nel formato richiesto dai tool di libsvm"}}),
    Row<CStabilizer>({"Stabilizer",
                      {"Stabilizer", "This block stabilizes the output of a machine learning classifier."},
                      kTools,
                      167,
                      kAuthor,
                      kCompany,
                      kLicence,
                      {"Stabilizer", "Questo blocco stabilizza l'output di un classificatore."}}),
    Row<CStandardize2Impl>({"Standardize2", {"Standardize", kStandardizeDescription}, kTools, 260, kAuthor,
                            base_catalog::kCompany, base_catalog::kLicence}),
    Row<CStandardizeImpl>({"Standardize", {"Standardize", kStandardizeDescription}, kTools, 260, kAuthor,
                           base_catalog::kCompany, base_catalog::kLicence}),
    Row<CSubSampler>({"SubSampler",
                      {"SubSampler", "This block, given a sequence of values, will subsample it in N samples "
                                     "equispatially divided"},
                      kTools,
                      262,
                      base_catalog::kMathAuthor,
                      kCompany,
                      kLicence}),
    Row<CSVMPredict>(
        {"SVM",
         {"SVM Predict", "This block provides support for performing prediction using Support Vector Machines (SVMs)"},
         kSupportVectorMachines,
         164,
         kAuthor,
         kCompany,
         kLicence,
         {"SVM Predict", "Questo blocco opera classificazioni e predizioni usando una Support Vector Machine (SVM)"}}),
    Row<CSVMTrain>({"SVMTrain",
                    {"SVM Train", "This block provides support for training a Support Vector Machine (SVM)"},
                    kSupportVectorMachines,
                    103,
                    kAuthor,
                    kCompany,
                    kLicence,
                    {"SVM Train", "Questo blocco permette di addestrare una Support Vector Machines (SVM)"}}),
    Row<CVectorRescaler>(
        {"VectorRescaler",
         {"Vector Rescaler", "This block rescales the input vector according to the given ranges."},
         "Math.Matrix.Operations",
         165,
         kAuthor,
         kCompany,
         kLicence,
         {"Vector Rescaler", "Questo blocco riscala il vettore in input sulla base dei range forniti."}}),
};

}  // namespace
