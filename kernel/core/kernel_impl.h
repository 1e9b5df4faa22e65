#pragma once
// The kernel object: the root of everything a host does with the system. It
// owns the kernel services, initialises the profiler, the logger, the event
// dispatcher, the application window, the kernel catalog and the catalog
// modules of the kernel folder in a fixed order, and takes them down again in
// the reverse order of need.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernel/catalogs/older_catalog_modules.h"
#include "kernel/core/app_window_thread.h"
#include "kernel/core/counted_ref.h"
#include "kernel/core/kernel_properties.h"
#include "kernel/core/kernel_services_impl.h"
#include "kernel/engine/engine_registry.h"
#include "kernel/remote/remote_server.h"
#include "qev/IBlockCalls.h"
#include "qev/IEngineStop.h"
#include "qev/IKernel.h"
#include "qev/IKernelCatalogFaults.h"
#include "qev/IKernelRemoteServer.h"
#include "qev/IObject.h"

namespace Qev {

class CKernelImpl final : public IKernel,
                          public IObject,
                          public IKernelEngineStop,
                          public IKernelRemoteServer,
                          public IKernelCatalogFaults,
                          public IFatalSignalReport,
                          public IKernelHostStop {
public:
    // Defines the kernel properties and reads both property files of the kernel
    // folder (failures are silent). Before the kernel library's start-up has
    // run, throws the logic exception of message 336.
    CKernelImpl(const std::string& kernelFolder, bool creationFlag);
    ~CKernelImpl() override;
    CKernelImpl(const CKernelImpl&) = delete;
    CKernelImpl& operator=(const CKernelImpl&) = delete;

    // ---- Reference counting (both sub-interfaces share one count) -----------------
    // With references outstanding the deletion waits for the last Release, and
    // the early call is logged as an error.
    void Destroy() override;
    std::int32_t AddRef() override;
    std::int32_t Release() override;

    // ---- IEventSource ----------------------------------------------------------------
    void SetEventSourceParent(IEventSource* parent) override { m_eventSourceParent = parent; }
    IEventSource* GetEventSourceParent() override { return m_eventSourceParent; }
    const IEventSource* GetEventSourceParent() const override { return m_eventSourceParent; }

    // ---- IKernel ---------------------------------------------------------------------
    void SetKernelFolder(const char* folder) override;
    const char* GetKernelFolder() const override { return m_kernelFolder.c_str(); }
    // Once until the next Deinitialize (a second call throws a logic exception).
    void Initialize(HWND window, std::int32_t flags) override;
    void Deinitialize() override;
    IPatch* CreatePatch() override;
    IEngine* CreateEngine() override;
    // ---- IFatalSignalReport: for the whole process.
    void InstallFatalSignalReport() override;

    // ---- IKernelEngineStop: the engines this kernel made that are alive.
    void RequestStopOfAllEngines() override;
    bool GetAnyEngineCallInProgress(SEngineCallInProgress* call) const override;

    // ---- IKernelRemoteServer: the server of the last Initialize.
    std::int32_t GetRemoteServerFailure(char* text, std::int32_t size) const override;
    // ---- IKernelCatalogFaults: those of the last Initialize.
    std::int32_t GetCatalogFaultCount() const override { return static_cast<std::int32_t>(m_catalogFaults.size()); }
    std::int32_t GetCatalogFault(std::int32_t index, char* text, std::int32_t size) const override;
    // ---- IKernelHostStop.
    void SetHostStopHandler(void (*handler)(void* context), void* context) override;
    bool RequestHostStop() override;
    const std::shared_ptr<CEngineRegistry>& Engines() const { return m_engines; }
    IError* RegisterModule(const char* path) override;
    IError* UnregisterModule(const char* path) override;
    IKernelServices* GetKernelServices() override { return m_services.get(); }
    const IKernelServices* GetKernelServices() const override { return m_services.get(); }
    IDeviceMapper* GetDeviceMapper() override;
    void SaveDeviceMap() override;
    void LoadKernelProperties(const char* file) override;
    void DefineKernelProperties() override;
    void SaveKernelProperties(const char* file) override;
    void LoadCatalogProperties(const char* file) override;
    void SaveCatalogProperties(const char* file) override;

    // ---- IObject: the source of the kernel's own notices ---------------------------
    void DeleteInstance() override { Destroy(); }
    INST_ID GetInstanceID() const override { return m_instanceID; }
    IObjectClass* GetClass() override { return nullptr; }
    const IObjectClass* GetClass() const override { return nullptr; }

    CKernelServicesImpl& Services() const { return *m_services.get(); }
    const std::string& GetCatalogsFolder() const { return m_catalogsFolder; }
    const std::string& GetRemotePatchesFolder() const { return m_remotePatchesFolder; }
    TIME GetAbortTimeout() const { return m_abortTimeout; }

private:
    void RecomputePaths();
    void RefreshAbortTimeout();
    // Fires a Message event with the kernel as source (dropped before Initialize).
    void Report(std::int32_t level, const std::string& text);
    CatalogKernel CatalogContext();
    void LoadCatalogModules(std::int32_t flags);
    // The modules of the loaded catalogs (the older modules first).
    std::vector<counted_ref<CUserDll>> CatalogModules() const;
    // Every catalog, then the modules; a module with live objects is logged.
    void ReleaseCatalogs();
    void StartApplicationWindow(HWND window);
    // The fast counter that times the engines' passes, calibrated on a thread
    // of its own while the kernel starts (see Initialize); joined at the end.
    void StartCounterCalibration();
    void JoinCounterCalibration();

    OlderCatalogModules m_olderModules;
    std::vector<std::string> m_catalogFaults;
    std::string m_kernelFolder;
    std::string m_catalogsFolder;
    std::string m_remotePatchesFolder;
    std::string m_lockFilePath;
    counted_ref<CKernelServicesImpl> m_services;
    std::unique_ptr<CAppWndThread> m_appWindowThread;
    std::unique_ptr<remote::RemoteControlServer> m_remoteServer;
    std::shared_ptr<CEngineRegistry> m_engines = std::make_shared<CEngineRegistry>();
    std::mutex m_hostStopLock;  // guards the two below
    void (*m_hostStopHandler)(void*) = nullptr;
    void* m_hostStopContext = nullptr;
    std::thread m_counterCalibration;
    TIME m_abortTimeout = 0;
    CatalogPropertyMap m_catalogProperties;
    // The stored kernel properties whose values were not kept, to say in the
    // log once it is made.
    std::vector<std::string> m_propertiesNotKept;
    void SayPropertiesNotKept();
    IEventSource* m_eventSourceParent = nullptr;
    INST_ID m_instanceID = 0;
    bool m_initialized = false;
    std::atomic<std::int32_t> m_count{0};
};

// Makes the engines of the kernel (one place, so that the engine
// implementation is chosen once).
IEngine* CreateKernelEngine(CKernelImpl& kernel);

}  // namespace Qev
