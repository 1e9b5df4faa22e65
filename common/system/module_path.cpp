#include "common/system/module_path.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include "common/base/system_error.h"
#include "common/system/loaded_module.h"
#include "common/system/normalised_path.h"

namespace fs = boost::filesystem;

namespace tqc {

namespace detail {

HMODULE ModuleBaseOf(void* loader_handle)
{
    // The dynamic section lies inside the module, so dladdr names the module
    // that holds it and the address at which that module is mapped.
    link_map* map = nullptr;
    Dl_info info{};
    if (dlinfo(loader_handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_ld == nullptr
        || dladdr(map->l_ld, &info) == 0)
        ThrowSystemError(ERROR_INVALID_HANDLE);
    return info.dli_fbase;
}

void ThrowSystemError(DWORD code)
{
    SetLastError(code);
    throw MakeSystemError(code);
}

} // namespace detail

namespace {

// A loaded object as the loader lists it: its file name and an address inside it.
struct LoadedObject {
    bool executable;
    std::string file_name;  // empty for the executable and for objects the system maps itself (the vDSO)
    const void* address;
};

std::vector<LoadedObject> ListLoadedObjects()
{
    std::vector<LoadedObject> objects;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& list = *static_cast<std::vector<LoadedObject>*>(data);
            // The loader lists the executable first; its name there is empty.
            const bool executable = list.empty();
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& header = info->dlpi_phdr[i];
                if (header.p_type == PT_LOAD) {
                    const auto address = reinterpret_cast<const void*>(info->dlpi_addr + header.p_vaddr);
                    list.push_back({executable, executable ? std::string() : std::string(info->dlpi_name), address});
                    break;
                }
            }
            return 0;
        },
        &objects);
    return objects;
}

bool SameFile(const fs::path& a, const fs::path& b)
{
    boost::system::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

HMODULE ModuleAt(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0)
        detail::ThrowSystemError(ERROR_MOD_NOT_FOUND);
    return info.dli_fbase;
}

} // namespace

HMODULE GetExecutableHandle()
{
    void* loader_handle = dlopen(nullptr, RTLD_LAZY);
    if (loader_handle == nullptr)
        detail::ThrowSystemError(ERROR_MOD_NOT_FOUND);
    // The executable stays mapped for the life of the process: the reference
    // that dlopen took is not needed to keep the handle valid.
    const std::unique_ptr<void, int (*)(void*)> reference(loader_handle, dlclose);
    return detail::ModuleBaseOf(loader_handle);
}

HMODULE GetModuleHandleByName(const std::string& name)
{
    if (name.empty())
        return GetExecutableHandle();
    const fs::path wanted(name);
    const bool by_file = wanted.has_parent_path();
    const fs::path executable = GetExecutablePath();
    for (const LoadedObject& object : ListLoadedObjects()) {
        if (!object.executable && object.file_name.empty())
            continue;
        const fs::path file = object.executable ? executable : fs::path(object.file_name);
        if (by_file ? SameFile(wanted, file) : file.filename() == wanted)
            return ModuleAt(object.address);
    }
    detail::ThrowSystemError(ERROR_MOD_NOT_FOUND);
}

fs::path GetModulePath(HMODULE module)
{
    if (module == nullptr || module == GetExecutableHandle())
        return GetExecutablePath();
    Dl_info info{};
    if (dladdr(module, &info) == 0 || info.dli_fbase != module || info.dli_fname == nullptr)
        detail::ThrowSystemError(ERROR_MOD_NOT_FOUND);
    // A module loaded by a relative path is listed under that path.
    return MakeAbsolutePath(info.dli_fname);
}

fs::path GetModuleFolderPath(HMODULE module)
{
    return GetModulePath(module).parent_path();
}

fs::path GetExecutablePath()
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            detail::ThrowSystemError(qev::ErrorFromErrno(errno));
        if (static_cast<std::size_t>(length) < buffer.size())
            return fs::path(std::string(buffer.data(), static_cast<std::size_t>(length)));
        buffer.resize(buffer.size() * 2);
    }
}

fs::path GetExecutableFolder()
{
    return GetExecutablePath().parent_path();
}

} // namespace tqc
