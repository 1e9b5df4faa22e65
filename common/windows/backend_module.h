#pragma once
// A window backend module loaded at run time, and the backend it made. The
// backend goes before the module is unloaded.
#include <memory>
#include <string>

#include "common/system/dynamic_library.h"
#include "common/windows/window_backend.h"

namespace tqc::windows {

// The file name of the backend module over Qt, found next to the loading module.
inline constexpr const char* QT_BACKEND_MODULE = "QevWindowQt.so";

class CTQWindowBackendModule {
public:
    CTQWindowBackendModule() = default;
    ~CTQWindowBackendModule();
    CTQWindowBackendModule(const CTQWindowBackendModule&) = delete;
    CTQWindowBackendModule& operator=(const CTQWindowBackendModule&) = delete;

    // Loads the module (a path, or a file name looked up in the folder of
    // `neighbour`, a path of a loaded module or program; empty: the loader's
    // search) and starts its backend. Throws std::runtime_error when the
    // module or its entry points are missing or the backend cannot start.
    void Load(const std::string& module, const std::string& neighbour = {});
    void Unload();

    IWindowBackend* Backend() const { return m_backend; }

private:
    dynamic_library m_library;
    IWindowBackend* m_backend = nullptr;
    QevWindows_DestroyBackendFunction m_destroy = nullptr;
};

}  // namespace tqc::windows
