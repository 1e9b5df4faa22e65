#include "kernel/core/kernel_impl.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <system_error>
#include <vector>

#include "common/system/module_path.h"
#include "common/threads/precise_time.h"
#include "kernel/catalogs/catalog_loading.h"
#include "kernel/catalogs/kernel_catalog.h"
#include "kernel/core/core_messages.h"
#include "kernel/core/event_dispatcher_impl.h"
#include "kernel/core/fatal_signal_report.h"
#include "kernel/core/logger_impl.h"
#include "kernel/core/module_registration.h"
#include "kernel/core/profiler_impl.h"
#include "kernel/engine/engine_impl.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/module.h"
#include "kernel/objects/module_shutdown.h"
#include "kernel/patch/patch_impl.h"
#include "common/threads/signal_stack.h"
#include "qev/IBlockOperations.h"

namespace Qev {

namespace {

std::string TextOf(const char* text) { return text ? text : ""; }

std::string Joined(const std::string& folder, const char* name)
{
    return (std::filesystem::path(folder) / name).string();
}

template <class T>
T* Created(T* object)
{
    if (!object)
        throw CMemoryExceptionImpl();
    return object;
}

}  // namespace

namespace {

// An event of a block or a patch belongs to the outermost patch it lies in:
// the engine that runs that patch delivers it, or the thread that fires it
// while none does; a block outside every patch is its firing thread's; what
// is neither (the kernel, an engine) is the kernel's.
CEventDispatcherImpl::EventOwner EventOwnerOf(const IObject* source)
{
    using Owner = CEventDispatcherImpl::EventOwner;
    if (const CPatchImpl* patch = CPatchImpl::OutermostPatchOf(source))
        return {Owner::Kind::kPatch, static_cast<const IPatch*>(patch)};
    if (dynamic_cast<const IBlockOperations*>(source))
        return {Owner::Kind::kFirer, nullptr};
    return {};
}

}  // namespace

IEngine* CreateKernelEngine(CKernelImpl& kernel)
{
    CKernelServicesImpl& services = kernel.Services();
    CEngineEnvironment environment;
    environment.kernel = &kernel;
    environment.services = &services;
    environment.converters = &services;
    environment.createClock = [&services] { return services.CreateClock("kernel", "multimedia"); };
    // The engine's own hold: each engine counts once, however often it is
    // told that it stopped.
    auto deferral = std::make_shared<CDeliveryDeferral>();
    environment.setEngineRunning = [&services, deferral](const IPatch* patch, bool running) {
        if (running)
            deferral->Hold(services.GetKernelEventDispatcher(), patch);
        else
            deferral->Release();
    };
    environment.registry = kernel.Engines();
    environment.flushNotifications = [&services](const IPatch* patch, TIME upTo) {
        if (CEventDispatcherImpl* dispatcher = services.GetKernelEventDispatcher())
            dispatcher->DispatchPendingEvents(patch, upTo);
    };
    environment.watchMessages = [&services](CEngineEnvironment::MessageWatch watch) -> std::function<void()> {
        const counted_ref<CEventDispatcherImpl> dispatcher(services.GetKernelEventDispatcher());
        if (!dispatcher)
            return {};
        const std::uint64_t id = dispatcher->WatchMessages(std::move(watch));
        return [dispatcher, id] { dispatcher->UnwatchMessages(id); };
    };
    return CreateEngine(environment);
}

CKernelImpl::CKernelImpl(const std::string& kernelFolder, bool creationFlag) : m_kernelFolder(kernelFolder)
{
    RecomputePaths();
    m_services = counted_ref<CKernelServicesImpl>(new CKernelServicesImpl(this, creationFlag));
    m_instanceID = m_services->NewInstanceID();
    if (!GetModuleInstance())
        throw CLogicExceptionImpl("%s", MESSAGE_STATIC_DATA_NOT_INITIALIZED);
    DefineKernelProperties();
    // The kernel folder's own files need not exist; one that is there and is
    // no regular file (a FIFO) is passed over, and said in the log.
    const auto passedOver = [&](const char* defaultName) {
        const std::string path = ResolveKernelFile(m_kernelFolder, nullptr, defaultName);
        std::error_code error;
        if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error))
            m_propertiesNotKept.push_back(PropertiesFilePassedOverText(path) + "\n");
    };
    try {
        LoadKernelProperties(nullptr);
    } catch (const IException&) {
        passedOver(KERNEL_PROPERTIES_FILE);
    }
    try {
        LoadCatalogProperties(nullptr);
    } catch (const IException&) {
        passedOver(CATALOG_PROPERTIES_FILE);
    }
}

CKernelImpl::~CKernelImpl()
{
    try {
        Deinitialize();
    } catch (const IException& e) {
        std::cerr << "Qevra kernel: " << e.GetDescription() << '\n';
    }
    UnloadFinishedModules();
}

// ---- Reference counting ---------------------------------------------------------------

void CKernelImpl::Destroy()
{
    if (m_count.load() == 0) {
        delete this;
        return;
    }
    // Engines and patches still hold the kernel: deleting it now would leave
    // them with a dangling pointer. The last Release deletes it.
    const std::string text = "The Qevra kernel was destroyed while " + std::to_string(m_count.load()) +
                             " references to it were held; it is deleted when the last one is released";
    if (ILogger* logger = m_services->GetLogger())
        LogErrorText(logger, text);
    else
        std::cerr << text << '\n';
}

std::int32_t CKernelImpl::AddRef() { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }

std::int32_t CKernelImpl::Release()
{
    const std::int32_t count = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        delete this;
    return count;
}

// ---- Folders and properties -------------------------------------------------------------

void CKernelImpl::RecomputePaths() { m_lockFilePath = Joined(m_kernelFolder, REGISTRATION_LOCK_FILE); }

void CKernelImpl::SetKernelFolder(const char* folder)
{
    m_kernelFolder = TextOf(folder);
    RecomputePaths();
}

void CKernelImpl::RefreshAbortTimeout() { m_abortTimeout = Qev::GetAbortTimeout(m_services.get()); }

void CKernelImpl::DefineKernelProperties()
{
    Qev::DefineKernelProperties(*m_services.get());
    RefreshAbortTimeout();
}

void CKernelImpl::LoadKernelProperties(const char* file)
{
    std::vector<std::string> notKept;
    Qev::LoadKernelProperties(*m_services.get(), ResolveKernelFile(m_kernelFolder, file, KERNEL_PROPERTIES_FILE),
                              &notKept);
    RefreshAbortTimeout();
    // Said in the log, once it is there.
    m_propertiesNotKept.insert(m_propertiesNotKept.end(), notKept.begin(), notKept.end());
    SayPropertiesNotKept();
}

void CKernelImpl::SayPropertiesNotKept()
{
    if (!m_services->GetLogger())
        return;
    for (const std::string& text : m_propertiesNotKept)
        LogWarning(m_services.get(), text.c_str());
    m_propertiesNotKept.clear();
}

void CKernelImpl::SaveKernelProperties(const char* file)
{
    Qev::SaveKernelProperties(*m_services.get(), ResolveKernelFile(m_kernelFolder, file, KERNEL_PROPERTIES_FILE));
}

void CKernelImpl::LoadCatalogProperties(const char* file)
{
    m_catalogProperties =
        Qev::LoadCatalogProperties(ResolveKernelFile(m_kernelFolder, file, CATALOG_PROPERTIES_FILE));
}

void CKernelImpl::SaveCatalogProperties(const char* file)
{
    // Every property set of every loaded catalog, catalogs in load order.
    CatalogPropertyMap properties;
    CKernelServicesImpl::CatalogCollection& catalogs = *m_services->GetCatalogs();
    for (std::int32_t i = 0; i < catalogs.GetCount(); ++i) {
        ICatalog* catalog = catalogs.GetAt(i);
        for (std::int32_t set = 0; set < catalog->GetPropertySetCount(); ++set)
            properties.emplace(catalog->GetID(), CPropertyCollectionWrapper(catalog->GetPropertySetAt(set)));
    }
    Qev::SaveCatalogProperties(properties, ResolveKernelFile(m_kernelFolder, file, CATALOG_PROPERTIES_FILE));
}

// ---- Initialize and Deinitialize ---------------------------------------------------------

void CKernelImpl::Report(std::int32_t level, const std::string& text)
{
    if (CEventDispatcherImpl* dispatcher = m_services->GetKernelEventDispatcher())
        dispatcher->FireMessage(this, level, text.c_str());
}

CatalogKernel CKernelImpl::CatalogContext()
{
    return {m_services.get(), m_services->GetKernelEventDispatcher(), this, nullptr};
}

void CKernelImpl::StartApplicationWindow(HWND window)
{
    m_services->SetHostWindow(window);
    if (!window) {
        m_appWindowThread = StartAppWndThread(m_abortTimeout);
        window = m_appWindowThread->GetWindow();
    }
    m_services->SetMainWindow(window);
}

// The calibration holds the first engine's start for about two milliseconds
// of the clock, once per process: started here, it takes them beside the
// loading of the catalogs and of the first patch. An engine that starts
// sooner waits for the same calibration to end.
void CKernelImpl::StartCounterCalibration()
{
    if (m_counterCalibration.joinable())
        return;
    try {
        m_counterCalibration = std::thread(tqc::WithSignalStack([] { tqc::fast_counter_calibration(); }));
    } catch (const std::system_error&) {
        // The first engine's start calibrates it.
    }
}

void CKernelImpl::JoinCounterCalibration()
{
    if (m_counterCalibration.joinable())
        m_counterCalibration.join();
}

void CKernelImpl::LoadCatalogModules(std::int32_t flags)
{
    CKernelServicesImpl::CatalogCollection& catalogs = *m_services->GetCatalogs();
    const CatalogKernel context = CatalogContext();
    // The errors said of the catalogs while they load, kept for the hosts.
    m_catalogFaults.clear();
    struct Watch {
        CEventDispatcherImpl* dispatcher;
        std::uint64_t id;
        ~Watch()
        {
            if (dispatcher)
                dispatcher->UnwatchMessages(id);
        }
    } watch{m_services->GetKernelEventDispatcher(), 0};
    if (watch.dispatcher) {
        const IObject* self = this;
        watch.id = watch.dispatcher->WatchMessages(
            [this, self](const IObject* source, std::int32_t level, const std::string& text) {
                if (source == self && level >= MESSAGE_LEVEL_ERROR)
                    m_catalogFaults.push_back(text);
            });
    }
    if (flags & KERNEL_INIT_OLDER_CATALOG_MODULES) {
        LoadOlderCatalogModules(context, m_kernelFolder,
                                GetPropertyText(*m_services.get(), KERNEL_PROPERTY_SET, "minimum_sdk_version"),
                                m_olderModules);
        for (const counted_ref<ICatalog>& catalog : m_olderModules.catalogs)
            catalogs.Add(catalog.get());
    }
    // A module whose cache entry is stale is registered again, under the
    // registration lock, before its catalog is built.
    const ModuleRefresh refresh = [this](const std::string& module) {
        IError* error = Qev::RegisterModule(module, {m_lockFilePath, m_catalogsFolder},
                                            {&CUserCatalogImpl::RegisterModule, [](const std::string&) {}});
        if (error) {
            Report(MESSAGE_LEVEL_WARNING, error->GetDescription());
            error->Release();
        }
    };
    // The older kind's modules are bound through their own list, never as
    // modules of a catalog list: what a repair of a cache leaves alone, read
    // from that list only when one runs.
    const ModuleList olderModules = [this] {
        std::vector<std::string> files;
        for (const counted_ref<CUserDll>& module : m_olderModules.modules)
            files.push_back(module->GetFileName());
        for (const std::string& file : OlderCatalogModuleFiles(m_kernelFolder))
            files.push_back(file);
        return files;
    };
    if (flags & KERNEL_INIT_CATALOG_LIST)
        for (const counted_ref<CUserCatalogImpl>& catalog :
             LoadUserCatalogs(context, m_catalogsFolder, refresh, olderModules))
            catalogs.Add(catalog.get());
}

void CKernelImpl::Initialize(HWND window, std::int32_t flags)
{
    // A second set of catalogs, threads and outputs over the first would leak
    // them: one Initialize per Deinitialize.
    if (m_initialized)
        throw CLogicExceptionImpl("The kernel is already initialized.\n");
    m_initialized = true;
    if (m_kernelFolder.empty()) {
        m_kernelFolder = tqc::GetModuleFolderPath(GetModuleInstance()).string();
        RecomputePaths();
    }
    CKernelServicesImpl& services = *m_services.get();
    OBJECT_CREATIONCTX context;

    MakeCreationContext(&context, &services, nullptr);
    services.SetProfiler(Created(new CProfilerImpl(&context)));

    MakeCreationContext(&context, &services, nullptr);
    auto* logger = Created(new CLoggerImpl(&context));
    services.SetLogger(logger);

    MakeCreationContext(&context, &services, nullptr);
    auto* dispatcher = Created(new CEventDispatcherImpl(&context));
    dispatcher->SetOwnerResolver(EventOwnerOf);
    services.SetKernelEventDispatcher(dispatcher);
    dispatcher->SetMessageLogger(logger);

    logger->Configure(services, m_kernelFolder);
    LogInfo(&services, MESSAGE_KERNEL_INITIALIZED);
    SayPropertiesNotKept();

    std::string lockError;
    if (!EnsureRegistrationLockFile(m_lockFilePath, &lockError)) {
        char text[512];
        std::snprintf(text, sizeof text, MESSAGE_LOCK_FILE_NOT_CREATED, m_lockFilePath.c_str(), lockError.c_str());
        LogWarning(&services, text);
    }

    StartApplicationWindow(window);
    StartCounterCalibration();

    m_catalogsFolder = PrepareCatalogsFolder(m_kernelFolder);
    const std::string patchesFolder = GetPropertyText(services, KERNEL_PROPERTY_SET, "rcf_server_patches_folder");
    m_remotePatchesFolder = patchesFolder.empty() ? m_kernelFolder : patchesFolder;

    auto* kernelCatalog = Created(new CKernelCatalogImpl(&services, this, m_abortTimeout));
    services.SetKernelCatalog(kernelCatalog);
    services.GetCatalogs()->Add(kernelCatalog);

    LoadCatalogModules(flags);

    ApplyCatalogProperties(m_catalogProperties, [&](const std::string& catalogID) -> IPropertyContainer* {
        CKernelServicesImpl::CatalogCollection& catalogs = *services.GetCatalogs();
        return catalogs.Contains(catalogID.c_str()) ? catalogs.GetByID(catalogID.c_str()) : nullptr;
    });

    if (!(flags & KERNEL_INIT_KEEP_DEVICE_MAP))
        services.ResetDeviceMap(m_kernelFolder);

    if (services.GetDefaultPatchStorageCatalogID().empty() || services.GetDefaultPatchStorageClassID().empty())
        Report(MESSAGE_LEVEL_WARNING, MESSAGE_NO_DEFAULT_PATCH_STORAGE);

    // The remote-control server opens a control port: it starts only when the
    // kernel property "rcf_server" is true and the flag
    // KERNEL_INIT_NO_REMOTE_SERVER is absent.
    if (!(flags & KERNEL_INIT_NO_REMOTE_SERVER)) {
        m_remoteServer = std::make_unique<remote::RemoteControlServer>(*this);
        m_remoteServer->Start(remote::ReadRemoteServerSettings(*this, m_remotePatchesFolder));
    }
}

std::int32_t CKernelImpl::GetCatalogFault(std::int32_t index, char* text, std::int32_t size) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_catalogFaults.size())
        return -1;
    const std::string& fault = m_catalogFaults[static_cast<std::size_t>(index)];
    if (text && size > 0) {
        const std::size_t length = std::min(fault.size(), static_cast<std::size_t>(size - 1));
        fault.copy(text, length);
        text[length] = '\0';
    }
    return static_cast<std::int32_t>(fault.size());
}

std::int32_t CKernelImpl::GetRemoteServerFailure(char* text, std::int32_t size) const
{
    const std::string failure = m_remoteServer ? m_remoteServer->StartFailure() : std::string();
    if (text && size > 0) {
        const std::size_t length = std::min(failure.size(), static_cast<std::size_t>(size - 1));
        failure.copy(text, length);
        text[length] = '\0';
    }
    return static_cast<std::int32_t>(failure.size());
}

std::vector<counted_ref<CUserDll>> CKernelImpl::CatalogModules() const
{
    std::vector<counted_ref<CUserDll>> modules = m_olderModules.modules;
    CKernelServicesImpl::CatalogCollection& catalogs = *m_services->GetCatalogs();
    for (std::int32_t i = 0; i < catalogs.GetCount(); ++i)
        if (const auto* catalog = dynamic_cast<const CUserCatalogImpl*>(catalogs.GetAt(i))) {
            const std::vector<counted_ref<CUserDll>> loaded = catalog->GetModules();
            modules.insert(modules.end(), loaded.begin(), loaded.end());
        }
    return modules;
}

void CKernelImpl::ReleaseCatalogs()
{
    // A catalog is released before the module whose code it is, and a module
    // whose objects are still alive stays loaded after its last handle goes:
    // the modules are held here while the catalogs go.
    std::vector<counted_ref<CUserDll>> modules = CatalogModules();
    // A catalog held beyond the kernel may still read its cache when first asked.
    auto& catalogs = *m_services->GetCatalogs();
    for (std::int32_t i = 0; i < catalogs.GetCount(); ++i)
        if (auto* user = dynamic_cast<CUserCatalogImpl*>(catalogs.GetAt(i)))
            user->EndNotices();
    catalogs.Clear();
    m_olderModules.catalogs.clear();
    m_olderModules.modules.clear();
    std::set<HINSTANCE> reported;
    for (const counted_ref<CUserDll>& module : modules) {
        const std::int32_t objects = module->GetObjectCount();
        if (objects > 0 && reported.insert(module->GetModuleHandle()).second) {
            char text[512];
            std::snprintf(text, sizeof text, MESSAGE_MODULE_STAYS_LOADED, module->GetFileName().c_str(), objects);
            LogWarning(m_services.get(), text);
        }
    }
}

void CKernelImpl::Deinitialize()
{
    m_initialized = false;
    JoinCounterCalibration();
    m_remoteServer.reset();
    CKernelServicesImpl& services = *m_services.get();
    services.SetProfiler(nullptr);
    services.ReleaseSharedDevices();
    services.ClearDeviceMap();
    ReleaseCatalogs();
    // Converter ids found in the catalogs just removed must not answer later searches.
    services.ClearConverterMemos();
    m_appWindowThread.reset();
    services.SetKernelCatalog(nullptr);
    services.SetMainWindow(nullptr);
    services.SetHostWindow(nullptr);
    services.SetKernelEventDispatcher(nullptr);
    if (services.GetLogger())
        LogInfo(&services, MESSAGE_KERNEL_SHUTDOWN);
    services.SetLogger(nullptr);
}

// ---- Patches, engines, modules, devices ------------------------------------------------

IPatch* CKernelImpl::CreatePatch() { return Created(new CPatchImpl(m_services.get(), this)); }

IEngine* CKernelImpl::CreateEngine() { return Created(CreateKernelEngine(*this)); }

void CKernelImpl::RequestStopOfAllEngines() { m_engines->RequestStopOfAll(); }

void CKernelImpl::InstallFatalSignalReport() { fatal_signal::Install(); }

bool CKernelImpl::GetAnyEngineCallInProgress(SEngineCallInProgress* call) const
{
    return m_engines->GetAnyCallInProgress(call);
}

void CKernelImpl::SetHostStopHandler(void (*handler)(void* context), void* context)
{
    const std::lock_guard lock(m_hostStopLock);
    m_hostStopHandler = handler;
    m_hostStopContext = context;
}

bool CKernelImpl::RequestHostStop()
{
    void (*handler)(void*) = nullptr;
    void* context = nullptr;
    {
        const std::lock_guard lock(m_hostStopLock);
        handler = m_hostStopHandler;
        context = m_hostStopContext;
    }
    if (!handler)
        return false;
    handler(context);
    return true;
}

IError* CKernelImpl::RegisterModule(const char* path)
{
    return Qev::RegisterModule(TextOf(path), {m_lockFilePath, m_catalogsFolder},
                               {&CUserCatalogImpl::RegisterModule, std::bind_front(&AddOlderCatalogModule, m_kernelFolder)});
}

IError* CKernelImpl::UnregisterModule(const char* path)
{
    return Qev::UnregisterModule(
        TextOf(path), {m_lockFilePath, m_catalogsFolder},
        {&CUserCatalogImpl::UnregisterModule, std::bind_front(&RemoveOlderCatalogModule, m_kernelFolder)});
}

IDeviceMapper* CKernelImpl::GetDeviceMapper() { return &m_services->GetDeviceMapper(); }

void CKernelImpl::SaveDeviceMap() { m_services->SaveDeviceMap(m_kernelFolder); }

}  // namespace Qev
