#include "hosts/loader/kernel_loader.h"

#include "qev/IBlockCalls.h"

#include <stdexcept>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include "common/system/module_path.h"

namespace Qev {

namespace {

namespace fs = boost::filesystem;

// The export names, in the order in which they are looked up.
constexpr const char* GET_VERSION_EXPORT = "QevKernel_GetVersion";
constexpr const char* GET_REVISION_EXPORT = "QevKernel_GetRevision";
constexpr const char* GET_DESCRIPTION_EXPORT = "QevKernel_GetDescription";
constexpr const char* CREATE_EXPORT = "QevKernel_Create";
constexpr const char* DESTROY_EXPORT = "QevKernel_Destroy";

std::string SharedObjectName(const std::string& name)
{
    if (boost::algorithm::iends_with(name, ".dll"))
        return name.substr(0, name.size() - 4) + ".so";
    return name;
}

}  // namespace

KernelLibraryNames ResolveKernelLibraryNames(const std::string& libraryPath, const std::string& programFolder)
{
    if (libraryPath.empty())
        return {(fs::path(programFolder) / DEFAULT_KERNEL_LIBRARY).string(), DEFAULT_KERNEL_LIBRARY};
    const std::string name = SharedObjectName(libraryPath);
    const fs::path path(name);
    if (path.is_absolute())
        return {name, path.filename().string()};
    return {(fs::path(programFolder) / path).string(), name};
}

CKernelLoader::CKernelLoader(const std::string& libraryPath, bool searchFirst, KernelLoaderPolicy policy)
{
    Load(ResolveKernelLibraryNames(libraryPath, tqc::GetExecutableFolder().string()), searchFirst);
    try {
        m_modulePath = tqc::GetModulePath(m_library.get_handle()).string();
        m_kernelFolder = fs::path(m_modulePath).parent_path().string();
        ResolveExports(policy);
    } catch (...) {
        m_library.unload();
        throw;
    }
}

void CKernelLoader::Load(const KernelLibraryNames& names, bool searchFirst)
{
    const std::string& first = searchFirst ? names.plainName : names.fullPath;
    const std::string& second = searchFirst ? names.fullPath : names.plainName;
    try {
        m_library.load(first, tqc::dynamic_library::append_folder_to_path);
        return;
    } catch (const std::exception&) {
        // The second attempt decides.
    }
    m_library.load(second, tqc::dynamic_library::append_folder_to_path);
}

void CKernelLoader::ResolveExports(const KernelLoaderPolicy& policy)
{
    const auto lookUp = [this, &policy](const char* exportName) {
        return policy.requireAllExports ? m_library.get_proc_address(exportName)
                                        : m_library.find_proc_address(exportName);
    };
    const auto textOf = [&lookUp](const char* exportName) -> std::string {
        void* address = lookUp(exportName);
        if (address == nullptr)
            return {};
        const char* text = reinterpret_cast<QevKernel_TextFunction>(address)();
        return text != nullptr ? text : "";
    };
    m_version = textOf(GET_VERSION_EXPORT);
    m_revision = textOf(GET_REVISION_EXPORT);
    m_description = textOf(GET_DESCRIPTION_EXPORT);
    m_create = reinterpret_cast<QevKernel_CreateFunction>(lookUp(CREATE_EXPORT));
    m_destroy = reinterpret_cast<QevKernel_DestroyFunction>(lookUp(DESTROY_EXPORT));
    if (m_create == nullptr || m_destroy == nullptr)
        throw std::runtime_error("The factory functions are missing!");
}

void InstallFatalSignalReport(IKernel* kernel)
{
    if (auto* report = dynamic_cast<IFatalSignalReport*>(kernel))
        report->InstallFatalSignalReport();
}

counted_ref<IKernel> CKernelLoader::CreateKernel(bool flag) const
{
    IKernel* kernel = m_create(m_kernelFolder.c_str(), flag);
    if (kernel == nullptr)
        throw std::runtime_error("Failed to create kernel instance\n");
    return counted_ref<IKernel>(kernel);
}

}  // namespace Qev
