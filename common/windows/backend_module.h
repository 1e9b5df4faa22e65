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

// The backend that the process runs in the backend module it has loaded (by
// its file name), for the code that opens windows of its own; null when the
// process has not loaded that module or runs no backend of it.
IWindowBackend* ProcessWindowBackend(const std::string& moduleName = QT_BACKEND_MODULE);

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
    // For a module that lives in a host owning the toolkit's application
    // object: the hosted backend of the backend module the process has loaded
    // already (by its file name), made on the calling thread, which must be the
    // host's GUI thread. Throws std::runtime_error when the process has not
    // loaded that module or its backend cannot start.
    void LoadHostedFromProcess(const std::string& moduleName = QT_BACKEND_MODULE);
    void Unload();

    IWindowBackend* Backend() const { return m_backend; }

private:
    void Start(const std::string& path, const char* entryPoint);

    dynamic_library m_library;
    IWindowBackend* m_backend = nullptr;
    QevWindows_DestroyBackendFunction m_destroy = nullptr;
};

// The backend a block opens its windows in, on the host's user-interface
// thread: the one the process runs, else a hosted backend of the backend
// module the host loaded, made on the calling thread and kept in `hosted`;
// null when there is neither.
IWindowBackend* BlockWindowBackend(std::unique_ptr<CTQWindowBackendModule>& hosted);

}  // namespace tqc::windows
