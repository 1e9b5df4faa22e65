#include "common/windows/backend_module.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <stdexcept>

namespace tqc::windows {

CTQWindowBackendModule::~CTQWindowBackendModule() { Unload(); }

void CTQWindowBackendModule::Load(const std::string& module, const std::string& neighbour)
{
    Unload();
    std::filesystem::path path(module);
    if (!neighbour.empty() && !path.has_parent_path())
        path = std::filesystem::path(neighbour).parent_path() / path;
    Start(path.string(), "QevWindows_CreateBackend");
}

namespace {

// The path of the loaded object of that file name, whatever folder the host
// took it from; empty when the process has not loaded it.
std::string LoadedModulePath(const std::string& moduleName)
{
    struct Search {
        const std::string& name;
        std::string path;
    } search{moduleName, {}};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& wanted = *static_cast<Search*>(data);
            if (!info->dlpi_name || !*info->dlpi_name) return 0;
            if (std::filesystem::path(info->dlpi_name).filename() != wanted.name) return 0;
            wanted.path = info->dlpi_name;
            return 1;
        },
        &search);
    return search.path;
}

}  // namespace

IWindowBackend* ProcessWindowBackend(const std::string& moduleName)
{
    const std::string path = LoadedModulePath(moduleName);
    if (path.empty()) return nullptr;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module) return nullptr;
    auto find = reinterpret_cast<QevWindows_ProcessBackendFunction>(::dlsym(module, "QevWindows_ProcessBackend"));
    IWindowBackend* backend = find ? find() : nullptr;
    // The process keeps the module loaded: this only dropped the count taken here.
    ::dlclose(module);
    return backend;
}

IWindowBackend* BlockWindowBackend(std::unique_ptr<CTQWindowBackendModule>& hosted)
{
    if (IWindowBackend* backend = ProcessWindowBackend())
        return backend;
    try {
        if (!hosted) {
            auto made = std::make_unique<CTQWindowBackendModule>();
            made->LoadHostedFromProcess();
            hosted = std::move(made);
        }
        return hosted->Backend();
    } catch (const std::exception&) {
        return nullptr;
    }
}

void CTQWindowBackendModule::LoadHostedFromProcess(const std::string& moduleName)
{
    Unload();
    const std::string path = LoadedModulePath(moduleName);
    if (path.empty()) throw std::runtime_error("The process has not loaded the window backend " + moduleName);
    Start(path, "QevWindows_CreateHostedBackend");
}

void CTQWindowBackendModule::Start(const std::string& path, const char* entryPoint)
{
    m_library.load(path, dynamic_library::keep_path);
    // Both entry points have the same form.
    auto create = reinterpret_cast<QevWindows_CreateBackendFunction>(m_library.find_proc_address(entryPoint));
    m_destroy = reinterpret_cast<QevWindows_DestroyBackendFunction>(
        m_library.find_proc_address("QevWindows_DestroyBackend"));
    if (!create || !m_destroy) {
        m_library.unload();
        throw std::runtime_error("The window backend " + path + " has no backend entry points");
    }
    std::string error;
    m_backend = create(&error);
    if (!m_backend) {
        m_library.unload();
        throw std::runtime_error("The window backend " + path + " could not start: " + error);
    }
}

void CTQWindowBackendModule::Unload()
{
    if (m_backend) m_destroy(m_backend);
    m_backend = nullptr;
    m_destroy = nullptr;
    m_library.unload();
}

}  // namespace tqc::windows
