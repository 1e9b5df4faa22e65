#include "common/files/module_resources.h"

#include <strings.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "common/base/win32.h"
#include "common/files/files.h"
#include "common/files/paths.h"
#include "common/system/module_path.h"

namespace tqc {

namespace {

constexpr DWORD kResourceNotFound = 1814;  // ERROR_RESOURCE_NAME_NOT_FOUND

// A module's tables, or the maker of its tables until they are first looked for.
struct Registration {
    const ModuleResourceTable* table = nullptr;
    const ModuleResourceTable* (*make)() = nullptr;
};

struct Registry {
    std::mutex lock;
    std::map<ModuleHandle, Registration> tables;
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

const ModuleResourceTable* FindTable(ModuleHandle module)
{
    Registry& registry = GetRegistry();
    const std::lock_guard<std::mutex> guard(registry.lock);
    const auto it = registry.tables.find(module);
    if (it == registry.tables.end())
        return nullptr;
    Registration& registration = it->second;
    if (registration.make)
        registration.table = std::exchange(registration.make, nullptr)();
    return registration.table;
}

// Registers the tables or their maker; neither unregisters the module.
void Register(ModuleHandle module, const Registration& registration)
{
    Registry& registry = GetRegistry();
    const std::lock_guard<std::mutex> guard(registry.lock);
    if (registration.table || registration.make)
        registry.tables[module] = registration;
    else
        registry.tables.erase(module);
}

bool SameName(const char* a, const char* b) noexcept
{
    return a && b && ::strcasecmp(a, b) == 0;
}

}  // namespace

void RegisterModuleResources(ModuleHandle module, const ModuleResourceTable* table)
{
    Register(module, Registration{table, nullptr});
}

void RegisterModuleResourcesOnFirstUse(ModuleHandle module, const ModuleResourceTable* (*make)())
{
    Register(module, Registration{nullptr, make});
}

void UnregisterModuleResources(ModuleHandle module) { Register(module, Registration{}); }

bool LoadResourceData(ModuleHandle module, const char* name, const char* type, const void*& data, std::uint32_t* size)
{
    if (const ModuleResourceTable* table = FindTable(module)) {
        for (std::size_t i = 0; i < table->dataCount; ++i) {
            const ResourceData& entry = table->data[i];
            if (SameName(entry.name, name) && SameName(entry.type, type) && entry.size > 0) {
                data = entry.data;
                if (size)
                    *size = entry.size;
                return true;
            }
        }
    }
    SetLastError(kResourceNotFound);
    return false;
}

bool LoadResourceText(CTQString& text, const char* name, const char* type, ModuleHandle module, const char* key)
{
    const void* data = nullptr;
    std::uint32_t size = 0;
    if (!LoadResourceData(module, name, type, data, &size))
        return false;
    CTQString unscrambled;
    if (!ScrambleBytes(data, unscrambled.GetBuffer(static_cast<int>(size)), size, key)) {
        unscrambled.ReleaseBuffer(0);
        return false;
    }
    unscrambled.ReleaseBuffer();
    text = unscrambled;
    return true;
}

bool ExtractResourceToFile(ModuleHandle module, const char* name, const char* type, const char* path)
{
    const void* data = nullptr;
    std::uint32_t size = 0;
    return LoadResourceData(module, name, type, data, &size) && WriteFileFromMem(data, size, path);
}

CTQString GetProductVersion(std::uint16_t language, std::uint16_t codePage, ModuleHandle module)
{
    CTQString version;
    const ModuleResourceTable* table = FindTable(module);
    if (!table)
        return version;
    const bool any = language == kAnyTranslation && codePage == kAnyTranslation;
    for (std::size_t i = 0; i < table->translationCount; ++i) {
        const VersionTranslation& entry = table->translations[i];
        if ((any || (entry.language == language && entry.codePage == codePage)) && entry.productVersion) {
            version = entry.productVersion;
            version.Replace(", ", ".");
            version.Replace(",", ".");
            break;
        }
    }
    return version;
}

CTQString GetModuleFilePath(ModuleHandle module)
{
    try {
        return CTQString(GetModulePath(const_cast<void*>(module)).string().c_str());
    } catch (const std::runtime_error&) {
        return CTQString();  // the last error tells why
    }
}

CTQString GetModuleFolder(ModuleHandle module)
{
    CTQString folder;
    CTQString name;
    SplitPath(GetModuleFilePath(module), folder, name);
    return folder;
}

}  // namespace tqc
