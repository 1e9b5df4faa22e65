#pragma once
// The kernel library loader shared by every program that hosts a kernel (the
// console host, the editor and the command-line tools).
//
// It loads the kernel library at run time, resolves the library's exports,
// keeps the library's file name, folder and information texts, and creates
// kernels. The folder of the loaded library, not the folder that was
// searched, is the kernel folder the kernel receives.
//
// The library file: an empty path means "QevKernel4.so" in the program's
// folder; an absolute path names the file itself; a relative path is taken
// against the program's folder first and as given (through the system's
// library search) second, or the other way round when the bare name is to be
// tried first. A name ending in ".dll", as older settings and command lines
// write it, stands for the ".so" of the same stem.
//
// Destroying the loader unloads the library: every kernel reference must be
// released before.
#include <string>

#include "common/system/dynamic_library.h"
#include "kernel/core/counted_ref.h"
#include "qev/IKernel.h"

namespace Qev {

inline constexpr const char* DEFAULT_KERNEL_LIBRARY = "QevKernel4.so";

// What a host asks of the library beyond the two factory functions.
struct KernelLoaderPolicy {
    // The information exports (version, revision, description) are optional
    // for hosts. A tool requires all five exports: a missing one then fails
    // the load with "GetProcAddress failed".
    bool requireAllExports = false;
};

// The two files a library path stands for: the full path, and the plain name
// given to the system's library search.
struct KernelLibraryNames {
    std::string fullPath;
    std::string plainName;
};

// Resolves a library path (see above) against the program's folder.
KernelLibraryNames ResolveKernelLibraryNames(const std::string& libraryPath, const std::string& programFolder);

class CKernelLoader {
public:
    // Loads the library and resolves its exports: with searchFirst the plain
    // name is tried first, otherwise the full path; only the failure of the
    // second attempt propagates. Throws std::runtime_error ("Failed to load
    // library ...", "The factory functions are missing!", "GetProcAddress
    // failed") and leaves nothing loaded.
    CKernelLoader(const std::string& libraryPath, bool searchFirst, KernelLoaderPolicy policy = {});
    CKernelLoader(const CKernelLoader&) = delete;
    CKernelLoader& operator=(const CKernelLoader&) = delete;
    ~CKernelLoader() = default;

    // The full file name of the loaded library and its folder (the kernel folder).
    const std::string& GetModulePath() const { return m_modulePath; }
    const std::string& GetKernelFolder() const { return m_kernelFolder; }

    // The texts of the information exports; empty when the export is missing
    // or returned null.
    const std::string& GetVersion() const { return m_version; }
    const std::string& GetRevision() const { return m_revision; }
    const std::string& GetDescription() const { return m_description; }

    // A new kernel for the kernel folder, with the caller's reference.
    // std::runtime_error "Failed to create kernel instance\n" when the
    // library makes none.
    counted_ref<IKernel> CreateKernel(bool flag) const;

private:
    void Load(const KernelLibraryNames& names, bool searchFirst);
    void ResolveExports(const KernelLoaderPolicy& policy);

    tqc::dynamic_library m_library;
    std::string m_modulePath;
    std::string m_kernelFolder;
    std::string m_version;
    std::string m_revision;
    std::string m_description;
    QevKernel_CreateFunction m_create = nullptr;
    QevKernel_DestroyFunction m_destroy = nullptr;
};

// Has the kernel's report of fatal signals installed for this process
// (qev/IBlockCalls.h): a crash in a block's call then names the block, the
// call and the plug-in's file before the process ends with the signal. A
// kernel without the report installs nothing.
void InstallFatalSignalReport(IKernel* kernel);

}  // namespace Qev
