#pragma once
// The patch-run interfaces over a kernel of the kernel library.
#include <mutex>

#include "common/windows/window_backend.h"
#include "hosts/console/patch_run.h"
#include "kernel/core/counted_ref.h"
#include "qev/IKernel.h"

namespace Qev::console {

class KernelRunTarget final : public IRunKernel {
public:
    // With a window backend, the display blocks of every running patch show
    // their windows (closable ones with --enable-close-window); without one,
    // patches run without windows.
    explicit KernelRunTarget(IKernel& kernel, tqc::windows::IWindowBackend* windows = nullptr,
                             bool closableWindows = false)
        : m_kernel(kernel), m_windows(windows), m_closableWindows(closableWindows)
    {
    }

    void SetPropertyBool(const char* name, bool value) override;
    void SetPropertyInt(const char* name, std::int32_t value) override;
    void SetPropertyString(const char* name, const std::string& value) override;
    // Both kinds of catalog list. With a window backend the kernel gets a host
    // window of the backend's user-interface thread, whose keystrokes and
    // messages the kernel's key sources hook; without one, no window.
    void Initialize() override;
    void Deinitialize() override;
    // Through the patch object, with the kernel's default patch storage. Only
    // a regular file is loaded; every failure names the file, and a file that
    // no storage recognises gets the default storage's own error.
    std::unique_ptr<IRunPatch> LoadPatch(const std::string& path) override;
    // The patch object's own cancellation of the load in progress.
    void CancelLoad() override;
    // Through the kernel's IKernelEngineStop.
    void RequestStopOfEngines() override;
    std::string EngineCallInProgress() override;
    // Through the kernel's IKernelRemoteServer and IKernelCatalogFaults.
    std::string ServerFailure() override;
    std::vector<std::string> CatalogFaults() override;

private:
    IPropertyContainer& Properties();
    std::string KernelProperty(const char* name);
    void DestroyHostWindow();

    IKernel& m_kernel;
    tqc::windows::IWindowBackend* m_windows;
    bool m_closableWindows;
    HWND m_hostWindow = nullptr;
    std::mutex m_loadingLock;  // guards the one below, which LoadPatch holds
    IPatch* m_loading = nullptr;
};

}  // namespace Qev::console
