#pragma once
// What the kernel object runs when it is initialised with the catalog list:
// one user catalog per entry of catalogs.qevl, in list order, each built from
// its description cache.
#include <string>
#include <vector>

#include "kernel/catalogs/user_catalog.h"

namespace Qev {

inline constexpr const char* CATALOGS_FOLDER = "Catalogs";

// The folder "Catalogs" of the kernel folder, created when it is missing.
std::string PrepareCatalogsFolder(const std::string& kernelFolder);

// Reads the catalog list (an empty one is created when there is none) and
// builds its catalogs. A catalog whose cache is refused is reported with
// message 302 (level 3) and left out; the others still load. Failures of the
// list itself are thrown.
std::vector<counted_ref<CUserCatalogImpl>> LoadUserCatalogs(const CatalogKernel& kernel,
                                                            const std::string& catalogsFolder);

}  // namespace Qev
