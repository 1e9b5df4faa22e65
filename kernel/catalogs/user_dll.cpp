#include "kernel/catalogs/user_dll.h"

#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "common/files/paths.h"
#include "common/system/normalised_path.h"
#include "common/system/module_path.h"
#include "common/text/text_conversions.h"
#include "kernel/catalogs/catalog_messages.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/module.h"

namespace Qev {

namespace {

constexpr const char* kKernelFileName = "QevKernel4.dll";

template <class F>
F Lookup(const tqc::dynamic_library& library, const char* name)
{
    return reinterpret_cast<F>(library.find_proc_address(name));
}

std::string TextOf(const char* (*entry)())
{
    const char* text = entry ? entry() : nullptr;
    return text ? text : "";
}

// Modules whose last handle went while objects of theirs were alive.
struct LingeringModule {
    tqc::dynamic_library library;
    QevModule_GetObjectCount_t objectCount;
};

// Made when a module first lingers and freed when none is left; a module whose
// objects outlive the kernel library stays mapped with it, for the code that
// may still delete them.
std::mutex g_lingeringLock;
std::vector<LingeringModule>* g_lingering = nullptr;

}  // namespace

void UnloadFinishedModules()
{
    std::vector<LingeringModule> finished;
    {
        std::lock_guard guard(g_lingeringLock);
        if (!g_lingering)
            return;
        std::erase_if(*g_lingering, [&](LingeringModule& module) {
            if (module.objectCount() > 0)
                return false;
            finished.push_back(std::move(module));
            return true;
        });
        if (g_lingering->empty()) {
            delete g_lingering;
            g_lingering = nullptr;
        }
    }
    // The modules are unloaded here, outside the lock (their unload code may
    // bind or release other modules).
}

CUserDll::CUserDll(const std::string& path, std::int32_t flags, const std::string& minimumSDKVersion)
    : m_path(path.empty() ? kKernelFileName : path), m_flags(flags)
{
    UnloadFinishedModules();
    try {
        // The kernel library is found by its own file, wherever it lies.
        const std::string file = path.empty() ? tqc::GetModulePath(GetThisModuleHandle()).string() : path;
        m_library.load(file, tqc::dynamic_library::append_folder_to_path);
        Bind();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Failed to load DLL '%s': %s\n", m_path.c_str(), e.what());
        throw CStdExceptionImpl(e);
    }

    const bool basic = m_getSDKVersion && m_getDllIdentifier && m_isDebugBuild;
    if ((flags & QEV_USERDLL_BASIC) && !basic)
        throw CLogicExceptionImpl(MESSAGE_MODULE_NOT_MINIMAL, path.c_str());
    if ((flags & QEV_USERDLL_SIGNATURE) &&
        !(basic && m_getDllSignature && m_getDllLanguageIDCount && m_getDllLanguageID))
        throw CLogicExceptionImpl(MESSAGE_MODULE_NOT_EXTERNAL_MODULE, path.c_str());
    if ((flags & QEV_USERDLL_CATALOG_FACTORY) && !(basic && m_getCatalogFactory))
        throw CLogicExceptionImpl(MESSAGE_MODULE_NOT_CATALOG_FACTORY, path.c_str());

    const std::string version = TextOf(m_getSDKVersion);
    if (tqc::VersionTextLess(version, minimumSDKVersion))
        throw CLogicExceptionImpl(MESSAGE_MODULE_SDK_TOO_OLD, path.c_str(), version.c_str(),
                                  minimumSDKVersion.c_str());
}

CUserDll::~CUserDll()
{
    if (m_getObjectCount && m_getObjectCount() > 0) {
        std::lock_guard guard(g_lingeringLock);
        if (!g_lingering)
            g_lingering = new std::vector<LingeringModule>();
        g_lingering->push_back({std::move(m_library), m_getObjectCount});
    }
    UnloadFinishedModules();
}

void CUserDll::Bind()
{
    m_getSDKVersion = Lookup<QevUserDll_GetSDKVersion_t>(m_library, "QevUserDll_GetSDKVersion");
    m_getDllIdentifier = Lookup<QevUserDll_GetDllIdentifier_t>(m_library, "QevUserDll_GetDllIdentifier");
    m_isDebugBuild = Lookup<QevUserDll_IsDebugBuild_t>(m_library, "QevUserDll_IsDebugBuild");
    m_getDllSignature = Lookup<QevUserDll_GetDllSignature_t>(m_library, "QevUserDll_GetDllSignature");
    m_getDllLanguageIDCount =
        Lookup<QevUserDll_GetDllLanguageIDCount_t>(m_library, "QevUserDll_GetDllLanguageIDCount");
    m_getDllLanguageID = Lookup<QevUserDll_GetDllLanguageID_t>(m_library, "QevUserDll_GetDllLanguageID");
    m_getCatalogFactory = Lookup<QevUserDll_GetCatalogFactory_t>(m_library, "QevUserDll_GetCatalogFactory");
    m_findResource = Lookup<QevModule_FindResource_t>(m_library, kModuleResourceExport);
    m_getObjectCount = Lookup<QevModule_GetObjectCount_t>(m_library, kModuleObjectCountExport);
}

std::string CUserDll::GetSDKVersion() const { return TextOf(m_getSDKVersion); }

std::string CUserDll::GetDllIdentifier() const { return TextOf(m_getDllIdentifier); }

bool CUserDll::IsDebugBuild() const { return m_isDebugBuild && m_isDebugBuild(); }

IDllSignature* CUserDll::GetDllSignature(std::int32_t language) const
{
    return m_getDllSignature ? m_getDllSignature(language) : nullptr;
}

std::int32_t CUserDll::GetDllLanguageIDCount() const
{
    return m_getDllLanguageIDCount && m_getDllLanguageID ? m_getDllLanguageIDCount() : 0;
}

LANGID CUserDll::GetDllLanguageID(std::int32_t index) const
{
    return m_getDllLanguageID ? static_cast<LANGID>(m_getDllLanguageID(index) & 0xFFFF) : 0;
}

ICatalogFactory* CUserDll::GetCatalogFactory() const { return m_getCatalogFactory ? m_getCatalogFactory() : nullptr; }

bool CUserDll::FindResource(const char* name, const char* type, const void*& data, std::uint32_t& size) const
{
    data = nullptr;
    size = 0;
    return m_findResource && m_findResource(name, type, &data, &size) && data != nullptr;
}

std::optional<ModuleFileRecord> ReadModuleFileRecord(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return ModuleFileRecord{static_cast<std::uint64_t>(info.st_size),
                            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

std::string StoredModulePath(const std::string& folder, const std::string& modulePath)
{
    return tqc::MakeRelativePath(tqc::MakeAbsolutePath(modulePath), tqc::MakeAbsolutePath(folder)).string();
}

std::int32_t CUserDll::GetObjectCount() const { return m_getObjectCount ? m_getObjectCount() : 0; }

namespace {

// A stored path of plain names below its folder ("Qev3D.so", "a/b.so"): its
// full path is the folder's with the names appended.
bool PlainRelativePath(std::string_view stored)
{
    if (stored.empty() || stored.front() == '/' || stored.back() == '/')
        return false;
    for (std::size_t start = 0; start <= stored.size();) {
        const std::size_t end = std::min(stored.find('/', start), stored.size());
        const std::string_view name = stored.substr(start, end - start);
        if (name.empty() || name == "." || name == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// The full path of a folder that module paths are stored relative to (the
// catalogs folder, the kernel folder), worked out once per process for an
// absolute folder; nothing when it is no folder.
std::optional<std::string> FullFolderPath(const std::string& folder)
{
    static std::mutex lock;
    static std::map<std::string, std::string, std::less<>> known;
    const bool absolute = !folder.empty() && folder.front() == '/';
    if (absolute) {
        const std::lock_guard guard(lock);
        if (const auto found = known.find(folder); found != known.end())
            return found->second;
    }
    CTQString full;
    if (!tqc::GetFullPathRelativeTo(folder.c_str(), "", full))
        return std::nullopt;
    std::string path(full.GetString());
    if (absolute) {
        const std::lock_guard guard(lock);
        known.emplace(folder, path);
    }
    return path;
}

}  // namespace

std::string ResolveStoredModulePath(const std::string& folder, std::string stored)
{
    for (char& c : stored)
        if (c == '\\')
            c = '/';
    const std::optional<std::string> folderPath = FullFolderPath(folder);
    if (!folderPath)
        return {};
    CTQString full;
    if (PlainRelativePath(stored))
        full = (*folderPath + (folderPath->ends_with('/') ? "" : "/") + stored).c_str();
    else if (!tqc::GetFullPath(tqc::IsAbsolutePath(stored.c_str()) ? CTQString(stored.c_str())
                                                                    : tqc::CombinePath(folderPath->c_str(),
                                                                                       stored.c_str()),
                               full))
        return {};
    std::filesystem::path path(full.GetString());
    if (path.extension() == ".dll" && !std::filesystem::exists(path)) {
        std::filesystem::path shared = path;
        shared.replace_extension(".so");
        if (std::filesystem::exists(shared))
            path = shared;
    }
    return path.string();
}

}  // namespace Qev
