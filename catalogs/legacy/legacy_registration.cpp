// The module QevLegacy: its catalog "legacy", built by the module itself
// (legacy_catalog.h) in its implementation part, which links the component
// layer, the drawing and the windows, its string table and its bitmaps (106
// the catalog's, 138 every legacy block's).
#include <array>

#include "catalogs/legacy/legacy_catalog.h"
#include "catalogs/legacy/legacy_messages.h"
#include "sdk/catalog_factory.h"
#include "sdk/implementation_part.h"
#include "sdk/module_resources.h"

namespace Qev::legacy {

namespace {

catalog_factory_registrant g_catalog(kLegacyCatalogID, &CatalogImplementedBy<&CreateLegacyCatalog>);

constexpr std::array<ModuleIcon, 2> kIcons = {{{kLegacyCatalogBitmap, 16, 16, 24, icon_colours::kTeal},
                                               {kLegacyBlockBitmap, 16, 16, 24, icon_colours::kTeal}}};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleStringTable(&LookUpLegacyMessage);
    RegisterModuleIcons(kIcons);
}

}  // namespace

}  // namespace Qev::legacy
