// The registration of the module QevGestureProcessingSynchronization: the
// recurrence and synchronisation blocks of catalog "QevGP" (the catalog of
// the gesture-processing module too), in English only, one row each below;
// the catalog's English record; the person who wrote them; the module's
// string table and icons. The
// company and the licence that the classes name are registered by the base
// datatypes module.
//
// Nothing else starts with the module: no signal-processing dispatcher needs
// choosing on this system.
#include <cstdint>

#include "catalogs/synchronisation/correlations_matrix.h"
#include "catalogs/synchronisation/cross_recurrence_plot_block.h"
#include "catalogs/synchronisation/generalised_auto_correlation.h"
#include "catalogs/synchronisation/recurrence_plot_block.h"
#include "catalogs/synchronisation/synchronisation_messages.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr const char* kCatalogID = "QevGP";
constexpr std::int32_t kEnglish = 1033;
constexpr const char* kAuthor = "ilse_varrow";
constexpr const char* kCompany = "sorvel";
constexpr const char* kLicence = "dedo_rerover";
constexpr const char* kRhythm = "ExpressivityAnalysis.Rhythm";
// Named by the CPR matrix; no module registers an author under it.
constexpr const char* kUnregisteredAuthor = "DALVAuthor";

// The blocks' icons: 101 the generalised autocorrelation's, 102 the
// recurrence plot's, 103 the cross-recurrence plot's, 104 the CPR matrix's.
constexpr ModuleIcon kIcons[] = {{101, 50, 16, 24, icon_colours::kViolet},
                                 {102, 49, 16, 24, icon_colours::kViolet},
                                 {103, 49, 16, 24, icon_colours::kViolet},
                                 {104, 49, 16, 24, icon_colours::kViolet}};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleStringTable(&synchronisation::LookUpSynchronisationMessage);
    RegisterModuleIcons(kIcons);
}

struct Texts {
    const char* name;
    const char* description;
    const char* notes;
    std::uint32_t bitmap;
};

template <class Block>
block_class_registrant Row(const char* id, const Texts& texts, const char* author)
{
    block_class_registrant registrant(id);
    auto& english = registrant.add_language(kEnglish);
    english.name(texts.name).description(texts.description).library(kRhythm).bitmap(texts.bitmap);
    if (texts.notes)
        english.notes(texts.notes);
    registrant.authors().add(author);
    registrant.licences().add(kLicence);
    registrant.companies().add(kCompany);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

constexpr const char* kRecurrencePlotNotes =
    "N. Marwan, M. C. Romano, M. Thiel, J. Kurths, \"Recurrence plots for the analysis of complex systems\", "
    "Physics Reports 438 (2007), pp. 237-329.";

constexpr const char* kAutoCorrelationNotes =
    "M. C. Romano, M. Thiel, J. Kurths, I. Z. Kiss, J. L. Hudson, \"Detection of synchronization for non-phase-"
    "coherent and non-stationary data\", Europhysics Letters 71 (2005), pp. 466-472.";

// The catalog in English. The kernel reads a catalog only with its name and
// description: those that the gesture-processing module gives catalog
// "QevGP", so that the catalog reads the same whichever of the two modules
// is registered.
CDllSignatureImpl g_catalog(kCatalogID, "Gesture Processing",
                            "This catalog includes blocks for gesture analysis and processing", 0, kEnglish);

author_registrant g_author = author_registrant(kAuthor)
    .add_language(kEnglish).name("Ilse Varrow").description("ilse.varrow@sorvel-lab.example").registrant();

block_class_registrant g_classes[] = {
    Row<CCorrelationsMatrixImpl>(
        "CorrelationsMatrix",
        {"CPRMatrix", "Compute the matrix of the CPR indexes between the input probabilities of recurrence.", nullptr,
         104},
        kUnregisteredAuthor),
    Row<CCrossRecurrencePlotImpl>(
        "CrossRecurrencePlot",
        {"CrossRecurrenceMatrix", "Compute the cross-recurrence plot on the input time series.", nullptr, 103},
        kAuthor),
    Row<CGeneralisedAutoCorrelation>(
        "generalised_auto_correlation",
        {"GeneralisedAutoCorrelation", "Compute the Generalised Auto-Correlation function from a static timeseries.",
         kAutoCorrelationNotes, 101},
        kAuthor),
    Row<CRecurrencePlotImpl>("RecurrencePlot",
                             {"RecurrenceMatrix", "Compute the recurrence plot on the input time series.",
                              kRecurrencePlotNotes, 102},
                             kAuthor),
};

}  // namespace
