// The registration of the module QevGestureProcessing, catalog "QevGP": its
// catalog record in English and Italian with the catalog's bitmap, and its
// blocks, one row each below. The module's datatypes, converters and further
// blocks join here as they are built.
//
// The module's code over VTK is in its implementation part
// (QevGestureProcessing_impl.so), loaded with the first object made: the
// kernel's start does not load VTK.
#include <cstdint>
#include <utility>

#include "catalogs/gesture/body_movement/coarse_graining.h"
#include "catalogs/gesture/expressivity_space/periodicity_index.h"
#include "catalogs/gesture/expressivity_space/rarity_index.h"
#include "catalogs/gesture/expressivity_space/sample_entropy.h"
#include "kernel/objects/registrants.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr const char* kCatalogID = "QevGP";
constexpr std::int32_t kEnglish = 1033;
constexpr std::int32_t kItalian = 1040;
constexpr std::int32_t kCatalogBitmap = 101;
constexpr std::uint32_t kCoarseGrainingBitmap = 381;
constexpr std::uint32_t kSampleEntropyBitmap = 367;
constexpr std::uint32_t kPeriodicityBitmap = 365;
constexpr std::uint32_t kRarityBitmap = 366;
constexpr const char* kCompany = "sorvel";
constexpr const char* kEntropy = "ExpressivityAnalysis.Entropy";
constexpr const char* kRhythm = "ExpressivityAnalysis.Rhythm";

// The module's bitmaps: the catalog's, 48 by 48, and its blocks', 16 by 16.
constexpr ModuleIcon kIcons[] = {{kCatalogBitmap, 48, 48, 24, icon_colours::kViolet},
                                 {kCoarseGrainingBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kSampleEntropyBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kPeriodicityBitmap, 16, 16, 24, icon_colours::kViolet},
                                 {kRarityBitmap, 16, 16, 24, icon_colours::kViolet}};

// After the SDK's own start-up (priority 101), which takes the module's
// identifier. No signal-processing dispatcher needs choosing on this system.
__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleIcons(kIcons);
}

catalog_class_registrant g_catalog = catalog_class_registrant(kCatalogID)
    .add_language(kEnglish).name("Gesture Processing")
        .description("This catalog includes blocks for gesture analysis and processing").bitmap(kCatalogBitmap)
        .registrant()
    .add_language(kItalian).name("Gesture Processing")
        .description("Questo catalogo include blocchi per l'analisi e l'elaborazione del gesto")
        .bitmap(kCatalogBitmap).registrant();

struct Texts {
    const char* name;
    const char* description;
    const char* notes;
    const char* category;
    std::uint32_t bitmap;
};

// A block in English.
template <class Block>
block_class_registrant Row(const char* id, const Texts& texts)
{
    block_class_registrant registrant(id);
    auto& english = registrant.add_language(kEnglish);
    english.name(texts.name).description(texts.description).library(texts.category).bitmap(texts.bitmap);
    if (texts.notes)
        english.notes(texts.notes);
    registrant.companies().add(kCompany);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

constexpr const char* kSampleEntropyNotes =
    "J. S. Richman, J. R. Moorman, \"Physiological time-series analysis using approximate entropy and sample "
    "entropy\", American Journal of Physiology - Heart and Circulatory Physiology 278 (2000), pp. H2039-H2049.";

constexpr const char* kPeriodicityNotes =
    "W. A. Sethares, T. W. Staley, \"Periodicity transforms\", IEEE Transactions on Signal Processing 47 (1999), "
    "pp. 2953-2964.";

block_class_registrant g_classes[] = {
    Row<CoarseGraining>("coarsegraining", {"CoarseGraining", "Perform a coarse graining on a Time Series.", nullptr,
                                           kEntropy, kCoarseGrainingBitmap}),
    Row<SampleEntropy>("sampleentropy", {"SampleEntropy", "Compute the Sample Entropy of the input time series.",
                                         kSampleEntropyNotes, kEntropy, kSampleEntropyBitmap}),
    Row<PeriodicityIndex>("PeriodicityIndex", {"Periodicity", "Compute the Periodicity Index of the input timeseries.",
                                               kPeriodicityNotes, kRhythm, kPeriodicityBitmap}),
    Row<CRarityIndex>("rarityindex",
                      {"Rarity", "Compute the rarity index of input data.", nullptr, kEntropy, kRarityBitmap}),
};

}  // namespace
