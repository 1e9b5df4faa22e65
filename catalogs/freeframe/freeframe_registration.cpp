// The module QevFreeFrame: its catalog "FreeFrame", built by the module itself
// (freeframe_catalog.h), the signature it is built from (not exported: it
// holds the company, author and licence of the catalog), and the bitmaps.
#include <array>

#include "catalogs/freeframe/freeframe_catalog.h"
#include "kernel/objects/class_info_impl.h"
#include "kernel/objects/dll_signature_impl.h"
#include "sdk/base_catalog_records.h"
#include "sdk/catalog_factory.h"
#include "sdk/module_resources.h"

namespace Qev::freeframe {

namespace {

constexpr std::int32_t kEnglish = 1033;
constexpr const char* kAuthor = "freeframe_author";
constexpr const char* kLicence = "freeframe_licence";

CDllSignatureImpl g_signature(kCatalogID, kCatalogName, kCatalogDescription, kSignatureBitmap, kEnglish);

CCompanyClassInfoImpl g_company(base_catalog::kCompany, "SorvelLab", "SorvelLab, makers of Qevra", 0, kEnglish);
CAuthorClassInfoImpl g_author(kAuthor, "Sorvel video team", "Author of the FreeFrame catalog and its hosts", 0,
                              kEnglish);
CLicenceClassInfoImpl g_licence(kLicence, "FreeFrame catalog licence",
                                "The FreeFrame catalog may be used and redistributed under the terms of the licence "
                                "that comes with Qevra; each plug-in it hosts keeps its own licence.",
                                0, kEnglish);

catalog_factory_registrant g_catalog(kCatalogID, &CreateFreeFramesCatalog);

constexpr std::array<ModuleIcon, 2> kIcons = {{{kSignatureBitmap, 16, 16, 24, icon_colours::kViolet},
                                               {kCatalogBitmap, 16, 16, 24, icon_colours::kViolet}}};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

}  // namespace

}  // namespace Qev::freeframe
