#pragma once
// Texts of the kernel's own messages about catalogs and catalog modules, by
// their number in the kernel's (English) string table, and the other fixed
// texts of the catalog code.
#include <span>

#include "common/text/string_table.h"

namespace Qev {

// 302: catalog id, cache file name, the exception's text.
inline constexpr const char* MESSAGE_USER_CATALOG_LOAD_FAILED =
    "Error loading user catalog \"%s\" (described in file \"%s\") due to the following exception: %s\n";
// A catalog whose cache was missing or damaged, written again by the modules
// of the folder that no cache named (catalog id, cache path, the fault, the
// modules registered again).
inline constexpr const char* MESSAGE_USER_CATALOG_RESTORED =
    "The description cache of catalog \"%s\" (\"%s\") could not be read (%s): the modules of the catalogs folder "
    "that no cache named (%s) were registered again, and the catalog is read from the cache they wrote\n";
// What follows the fault of message 302 when nothing wrote the cache again.
inline constexpr const char* MESSAGE_USER_CATALOG_REMEDY =
    "; no module of the catalogs folder writes the cache again: register the catalog's module again "
    "(QevRegDll <module>) to bring it back";
// A damaged catalog list (the fault, where it is kept, the catalogs listed again).
inline constexpr const char* MESSAGE_CATALOG_LIST_REMADE =
    "%s: it is kept as \"%s\", and the list is made again from the description caches of the folder (%zu "
    "catalogs)\n";
// 303 to 305: the id.
inline constexpr const char* MESSAGE_AUTHOR_MISSING = "author %s does not exist in the catalog";
inline constexpr const char* MESSAGE_COMPANY_MISSING = "company %s does not exist in the catalog";
inline constexpr const char* MESSAGE_LICENCE_MISSING = "licence %s does not exist in the catalog";
// 306
inline constexpr const char* MESSAGE_INVALID_USER_DLL = "Invalid Qevra User Dll.\n";
// 2005: module path, module version, minimum version.
inline constexpr const char* MESSAGE_MODULE_SDK_TOO_OLD =
    "Cannot load module %s as it is compiled against an old Sdk. The sdk version of the module is %s, whereas the "
    "minimum sdk version supported is %s. Ask the owner of the module for an up-to-date version.\n";
// 2006 to 2008: module path.
inline constexpr const char* MESSAGE_MODULE_NOT_CATALOG_FACTORY =
    "Failed to load module %s as it violates the specifications of the Catalog Factory interfaces.\n";
inline constexpr const char* MESSAGE_MODULE_NOT_EXTERNAL_MODULE =
    "Failed to load module %s as it violates the specifications of the external modules.\n";
inline constexpr const char* MESSAGE_MODULE_NOT_MINIMAL =
    "Failed to load module %s as it violates the minimal requirements of the modules interfaces.\n";

inline constexpr const char* MESSAGE_CATALOG_DISABLED =
    "Catalog Error: catalog is disabled, cannot instantiate objects.\n";
inline constexpr const char* MESSAGE_BLOCK_MISSES_LIBRARY = "Block (%s,%s) misses library info\n";
// A class id of a catalog that a second module registers again (kind, catalog
// id, class id, the first module's file, the second's, and again the
// second's, whose class the catalog takes).
inline constexpr const char* MESSAGE_CLASS_REGISTERED_AGAIN =
    "The %s (\"%s\", \"%s\") of module \"%s\" is registered again by module \"%s\": the class of \"%s\" "
    "is used\n";
inline constexpr const char* MESSAGE_REGISTRATION_FAILED = "Exception while loading user dll '%s': %s\n";
// A text of the module that a cache cannot hold (module path, element or
// attribute name, what it belongs to, what is wrong, the text with its stray
// bytes and control characters as \xHH).
inline constexpr const char* MESSAGE_TEXT_REFUSED =
    "Module \"%s\" cannot be registered: the %s of %s %s: \"%s\"\n";
inline constexpr const char* MESSAGE_NO_CATALOG_SIGNATURE =
    "The dll interface is valid, however, no signature has been declared. The dll cannot be registered!";

// The numbered texts above as entries of the kernel's string table (English
// only), for the kernel library to include in its table.
std::span<const tqc::StringTableEntry> CatalogStringTableEntries();

}  // namespace Qev
