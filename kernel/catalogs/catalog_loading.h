#pragma once
// What the kernel object runs when it is initialised with the catalog list:
// one user catalog per entry of catalogs.qevl, in list order, each built from
// its description cache.
#include <functional>
#include <string>
#include <vector>

#include "kernel/catalogs/user_catalog.h"

namespace Qev {

inline constexpr const char* CATALOGS_FOLDER = "Catalogs";

// The folder "Catalogs" of the kernel folder, created when it is missing.
std::string PrepareCatalogsFolder(const std::string& kernelFolder);

// Registers one module again in the catalogs folder (its description cache
// entries written anew); failures are the function's own to report.
using ModuleRefresh = std::function<void(const std::string& modulePath)>;

// Reads the catalog list (an empty one is created when there is none) and
// builds its catalogs. A catalog whose cache is refused is reported with
// message 302 (level 3) and left out; the others still load. Failures of the
// list itself are thrown. With a refresh, a catalog whose cache names stale
// modules (CUserCatalogImpl::GetStaleModules) has them registered again and
// is built once more from the cache so written.
std::vector<counted_ref<CUserCatalogImpl>> LoadUserCatalogs(const CatalogKernel& kernel,
                                                            const std::string& catalogsFolder,
                                                            const ModuleRefresh& refresh = {});

}  // namespace Qev
