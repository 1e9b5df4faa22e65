#pragma once
// Data resources and version records of modules, and the modules' file names.
//
// A module carries its resources as tables compiled into it and registers them
// for its module handle when it is attached (and unregisters them when it is
// detached), as it does with its string table. The null handle stands for the
// program's main module. Resources are found by name and type, compared without
// regard to ASCII case; a numeric id is written "#101".
//
// Every function reports failure through its result and the thread's last error.
#include <cstddef>
#include <cstdint>

#include "common/text/string_table.h"
#include "common/text/tq_string.h"

namespace tqc {

// One data resource: its bytes stay where the module keeps them.
struct ResourceData {
    const char* name;
    const char* type;
    const void* data;
    std::uint32_t size;
};

// One translation of a module's version record; the product version may be null.
struct VersionTranslation {
    std::uint16_t language;
    std::uint16_t codePage;
    const char* productVersion;
};

struct ModuleResourceTable {
    const ResourceData* data;
    std::size_t dataCount;
    const VersionTranslation* translations;  // in table order
    std::size_t translationCount;
};

inline constexpr std::uint16_t kAnyTranslation = 0xFFFF;

// Registers (or replaces) the tables of a module; they must outlive the
// registration. A null table unregisters the module.
void RegisterModuleResources(ModuleHandle module, const ModuleResourceTable* table);
// Registers (or replaces) the tables of a module that are made when its
// resources are first looked for: `make` is called once, on the first lookup of
// any thread, under the registry's lock (it must not call these functions),
// and gives the tables (null: none), which must outlive the registration.
void RegisterModuleResourcesOnFirstUse(ModuleHandle module, const ModuleResourceTable* (*make)());
void UnregisterModuleResources(ModuleHandle module);

// The bytes of a resource; false when the module has no such resource or it is
// empty (ERROR_RESOURCE_NOT_FOUND).
bool LoadResourceData(ModuleHandle module, const char* name, const char* type, const void*& data,
                      std::uint32_t* size = nullptr);
// The resource unscrambled with the key (ScrambleBytes); the text ends at its
// first NUL byte. False when the resource is missing or empty, or the key is.
bool LoadResourceText(CTQString& text, const char* name, const char* type, ModuleHandle module, const char* key);
// Writes the resource's bytes to a file (created or truncated).
bool ExtractResourceToFile(ModuleHandle module, const char* name, const char* type, const char* path);

// The product version of the first translation that matches (language and code
// page equal, or both arguments kAnyTranslation) and has one, with ", " and ","
// written as "." ("5, 5, 0, 1" reads "5.5.0.1"); empty when there is none.
CTQString GetProductVersion(std::uint16_t language, std::uint16_t codePage, ModuleHandle module);

// The absolute file name of a loaded module (null: the program); empty when the
// handle names no loaded module.
CTQString GetModuleFilePath(ModuleHandle module);
// Its folder, with the final separator.
CTQString GetModuleFolder(ModuleHandle module);

}  // namespace tqc
