#pragma once
// The kernel's counted handle on one loaded catalog module: it loads the
// module, looks up its entry points, checks that the module exports what the
// caller needs and that its SDK is not older than the caller's minimum, and
// keeps the module loaded while any reference exists.
//
// A module is also kept loaded while objects of its code are alive (a block
// that a host still holds when the kernel is de-initialised): the last
// reference then leaves the module to a process-wide list of lingering
// modules, which unloads each once its objects are gone (checked whenever a
// module is bound or released and when a kernel ends). A module whose objects
// outlive the process stays loaded until exit.
#include <cstdint>
#include <optional>
#include <string>

#include "common/system/dynamic_library.h"
#include "qev/CatalogModuleExports.h"
#include "qev/IDllSignature.h"
#include "qev/reference_counted.h"

namespace Qev {

// Requirement flags: which exports must all be present.
enum : std::int32_t {
    QEV_USERDLL_BASIC = 1,              // SDK version, identifier, debug flag
    QEV_USERDLL_SIGNATURE = 2,          // basic, and the three signature exports
    QEV_USERDLL_CATALOG_FACTORY = 4,    // basic, and the catalog factory
};

class CUserDll : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<tqc::I_ReferenceCountedClass>>> {
public:
    // Loads and checks the module; an empty path names the kernel library
    // itself. Throws CLogicExceptionImpl (messages 2005 to 2008) when a check
    // fails, and CStdExceptionImpl, after a line on the standard error stream,
    // when the module cannot be loaded. The module's version must not sort
    // before the minimum; tokens of digits compare as numbers.
    CUserDll(const std::string& path, std::int32_t flags, const std::string& minimumSDKVersion);
    ~CUserDll() override;

    const std::string& GetFileName() const { return m_path; }
    HINSTANCE GetModuleHandle() const { return m_library.get_handle(); }
    std::int32_t GetFlags() const { return m_flags; }

    // The entry points guaranteed by the requirement flags the module was bound
    // with; the others answer as a module without them would (empty texts,
    // false, 0, null), so a missing entry point is never called.
    std::string GetSDKVersion() const;
    std::string GetDllIdentifier() const;
    bool IsDebugBuild() const;
    bool HasDllSignature() const { return m_getDllSignature != nullptr; }
    // Null when the module exports no signature or has none for the language.
    IDllSignature* GetDllSignature(std::int32_t language) const;
    std::int32_t GetDllLanguageIDCount() const;
    LANGID GetDllLanguageID(std::int32_t index) const;
    ICatalogFactory* GetCatalogFactory() const;
    // The bytes of one of the module's resources (its exported lookup); false
    // when the module exports no lookup or has no such resource.
    bool FindResource(const char* name, const char* type, const void*& data, std::uint32_t& size) const;
    // The module's objects that are alive (0 when the module does not tell).
    std::int32_t GetObjectCount() const;

private:
    void Bind();

    tqc::dynamic_library m_library;
    std::string m_path;
    std::int32_t m_flags;
    QevUserDll_GetSDKVersion_t m_getSDKVersion = nullptr;
    QevUserDll_GetDllIdentifier_t m_getDllIdentifier = nullptr;
    QevUserDll_IsDebugBuild_t m_isDebugBuild = nullptr;
    QevUserDll_GetDllSignature_t m_getDllSignature = nullptr;
    QevUserDll_GetDllLanguageIDCount_t m_getDllLanguageIDCount = nullptr;
    QevUserDll_GetDllLanguageID_t m_getDllLanguageID = nullptr;
    QevUserDll_GetCatalogFactory_t m_getCatalogFactory = nullptr;
    QevModule_FindResource_t m_findResource = nullptr;
    QevModule_GetObjectCount_t m_getObjectCount = nullptr;
};

// What a description cache records of a module's file, to tell whether the
// file it describes is still the one that was registered: its size in bytes
// and its time of last change, in nanoseconds since 1970.
struct ModuleFileRecord {
    std::uint64_t size = 0;
    std::int64_t time = 0;

    bool operator==(const ModuleFileRecord&) const = default;
};
// The record of the file as it is now; nothing when there is no regular file.
std::optional<ModuleFileRecord> ReadModuleFileRecord(const std::string& path);

// Unloads the lingering modules whose objects are all gone.
void UnloadFinishedModules();

// The file of a module path stored in a settings file or a cache, relative to
// `folder` (or absolute): "\\" reads as "/", and a stored "X.dll" that is
// missing names "X.so" in the same folder. Empty when the folder cannot be used.
std::string ResolveStoredModulePath(const std::string& folder, std::string stored);
// The inverse: the module's path relative to `folder` ("../x.so" for a module
// beside the folder, "x.so" for one in it), both made absolute against the
// working directory first, so that a relative folder or module path is stored
// as the place it names.
std::string StoredModulePath(const std::string& folder, const std::string& modulePath);

}  // namespace Qev
