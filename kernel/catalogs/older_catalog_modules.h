#pragma once
// Catalog modules of the older kind: they export a catalog factory instead of
// signatures, and the catalogs they make create their instances themselves.
// The kernel keeps them in catalog_factories.qevl of the kernel folder, a
// settings store with one key per catalog id (values DllIdentifier and
// RelativePath).
#include <string>
#include <vector>

#include "kernel/catalogs/user_catalog.h"

namespace Qev {

inline constexpr const char* CATALOG_FACTORIES_FILE = "catalog_factories.qevl";
inline constexpr const char* CATALOG_FACTORIES_STORE = "Qevra_Catalog_Factories";

// What loading gives the kernel object: the bound modules (kept until it is
// de-initialised) and the catalogs they made, in key order.
struct OlderCatalogModules {
    std::vector<counted_ref<CUserDll>> modules;
    std::vector<counted_ref<ICatalog>> catalogs;
};

// Binds the module of every key (requiring the catalog factory and an SDK not
// older than the minimum) and has it make the key's catalog. A key that fails
// is reported (message 396, level 0) and the next one follows. A missing file
// is an empty list. A list that cannot be read throws CLogicExceptionImpl
// naming the file and the fault.
void LoadOlderCatalogModules(const CatalogKernel& kernel, const std::string& kernelFolder,
                             const std::string& minimumSDKVersion, OlderCatalogModules& loaded);

// The module files the list names (none when there is no list, or one that
// cannot be read).
std::vector<std::string> OlderCatalogModuleFiles(const std::string& kernelFolder);

// Registration: one key per catalog the module's factory offers (replacing
// what the module had), and the removal of every key of the module.
void AddOlderCatalogModule(const std::string& kernelFolder, const std::string& modulePath);
void RemoveOlderCatalogModule(const std::string& kernelFolder, const std::string& modulePath);

}  // namespace Qev
