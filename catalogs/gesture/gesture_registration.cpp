// The registration of the module QevGestureProcessing, catalog "QevGP": its
// catalog record in English and Italian with the catalog's bitmap. The
// module's datatypes, converters and blocks join here as they are built.
//
// The module's code over VTK is in its implementation part
// (QevGestureProcessing_impl.so), loaded with the first object made: the
// kernel's start does not load VTK.
#include <cstdint>

#include "kernel/objects/registrants.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr const char* kCatalogID = "QevGP";
constexpr std::int32_t kEnglish = 1033;
constexpr std::int32_t kItalian = 1040;
constexpr std::int32_t kCatalogBitmap = 101;

// The module's bitmaps: the catalog's, 48 by 48 (its classes add theirs).
constexpr ModuleIcon kIcons[] = {{kCatalogBitmap, 48, 48, 24, icon_colours::kViolet}};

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

}  // namespace
