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

// The module files a repair is not to register again, worked out only when
// one runs.
using ModuleList = std::function<std::vector<std::string>()>;

// The file name extension of a catalog module.
inline constexpr const char* MODULE_FILE_EXTENSION = ".so";

// Reads the catalog list (an empty one is created when there is none) and
// builds its catalogs; a damaged list is kept aside as "catalogs.qevl.damaged"
// and made again from the description caches of the folder, said at level 3.
// With a refresh, a catalog whose cache names stale modules
// (CUserCatalogImpl::GetStaleModules) has them registered again and is built
// once more from the cache so written; and when a catalog's cache is refused
// (missing, cut, damaged), the cache is kept aside as "<name>.damaged", the
// modules of the folder that no readable cache names (and that `notToBind`
// does not list: the older kind's; asked only then) are registered again
// once, and the catalog is built from what they wrote (a warning says so). A
// catalog that still cannot be read is reported with message 302 (level 3),
// its fault, and the remedy, and left out; the others still load. A start
// whose catalogs all load reads each cache once, as its catalog is made.
std::vector<counted_ref<CUserCatalogImpl>> LoadUserCatalogs(const CatalogKernel& kernel,
                                                            const std::string& catalogsFolder,
                                                            const ModuleRefresh& refresh = {},
                                                            const ModuleList& notToBind = {});

}  // namespace Qev
