#pragma once
// The catalog list catalogs.qevl of the catalogs folder: for every catalog id
// with registered modules, the file name of its description cache, in the
// order in which the catalogs got their caches. The file is a
// Boost.Serialization XML archive with one item "catalogs"; an older XML form
// (Catalogs/Catalog/ClassID, FileName) is still read.
#include <string>
#include <utility>
#include <vector>

namespace Qev {

// (catalog id, cache file name relative to the catalogs folder).
using CatalogListEntry = std::pair<std::string, std::string>;
using CatalogList = std::vector<CatalogListEntry>;

inline constexpr const char* CATALOG_LIST_FILE = "catalogs.qevl";

// Writes the list; the file is replaced only once the new one is complete.
// Failures throw CStdExceptionImpl ("Cannot open output file <path>").
void SaveCatalogList(const std::string& catalogsFolder, const CatalogList& list);

// Replaces the list by the file's entries. A file that is no archive is read in
// the older form; a missing file gives an empty list and is created empty.
// A file of neither form throws CLogicExceptionImpl ("ILogicException").
void LoadCatalogList(const std::string& catalogsFolder, CatalogList& list);

// The reader of the older form (and the creator of a missing file).
void LoadLegacyCatalogList(const std::string& catalogsFolder, CatalogList& list);

// The first entry of the catalog id, or null.
const CatalogListEntry* FindCatalogListEntry(const CatalogList& list, const std::string& catalogID);

}  // namespace Qev
