#include "common/windows/backend_module.h"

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
    m_library.load(path.string(), dynamic_library::keep_path);
    auto create = reinterpret_cast<QevWindows_CreateBackendFunction>(
        m_library.find_proc_address("QevWindows_CreateBackend"));
    m_destroy = reinterpret_cast<QevWindows_DestroyBackendFunction>(
        m_library.find_proc_address("QevWindows_DestroyBackend"));
    if (!create || !m_destroy) {
        m_library.unload();
        throw std::runtime_error("The window backend " + path.string() + " has no backend entry points");
    }
    std::string error;
    m_backend = create(&error);
    if (!m_backend) {
        m_library.unload();
        throw std::runtime_error("The window backend " + path.string() + " could not start: " + error);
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
