#include "hosts/editor/core/editor_kernel.h"

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>
#include <cinttypes>
#include <cstdio>
#include <new>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <stdexcept>

#include "common/text/escaped_list.h"
#include "hosts/editor/core/editor_settings.h"
#include "hosts/loader/kernel_loader.h"
#include "qev/ICatalog.h"
#include "qev/IEngineStop.h"
#include "qev/ILogger.h"
#include "qev/IException.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IPatchModelServices.h"
#include "sdk/refused_plugins.h"
#include "common/threads/signal_stack.h"

namespace qev::editor {

namespace {

constexpr unsigned kEmptyLine = 30020;
constexpr unsigned kOk = 30014;

double SteadyMilliseconds()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The nine class counts of the statistics, in their order, with their lines.
constexpr unsigned kCountLines[] = {30025, 30026, 30027, 30030, 30154, 30155, 30028, 30029, 30156};
using ClassCounts = std::array<int, std::size(kCountLines)>;

template <class Collection>
int SizeOf(Collection* collection)
{
    return collection ? static_cast<int>(collection->GetSize()) : 0;
}

ClassCounts CountClasses(Qev::ICatalog& catalog)
{
    return {SizeOf(catalog.GetBlockClasses()),          SizeOf(catalog.GetSubpatchClasses()),
            SizeOf(catalog.GetDatatypeClasses()),       SizeOf(catalog.GetDatatypeConverterClasses()),
            SizeOf(catalog.GetDatatypeDomainClasses()), SizeOf(catalog.GetDatatypeLayoutClasses()),
            SizeOf(catalog.GetDeviceClasses()),         SizeOf(catalog.GetClockClasses()),
            SizeOf(catalog.GetPatchStorageClasses())};
}

Qev::IObjectClassCollection<Qev::ICatalog>* CatalogsOf(Qev::IKernelServices* services)
{
    const auto* catalogs = dynamic_cast<const Qev::IKernelCatalogs*>(services);
    return catalogs ? catalogs->GetCatalogs() : nullptr;
}

bool ParseHex(const std::string& text, std::uint64_t& value)
{
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value, 16);
    return !text.empty() && error == std::errc() && rest == end;
}

}  // namespace

std::int32_t KernelInitFlags(const EditorSettings& settings)
{
    std::int32_t flags = 0;
    if (settings.catalogClassEnabled[1])
        flags |= Qev::KERNEL_INIT_OLDER_CATALOG_MODULES;
    if (settings.catalogClassEnabled[2])
        flags |= Qev::KERNEL_INIT_CATALOG_LIST;
    return flags;
}

std::optional<ProcessPriority> ProcessPriorityFor(int priorityClass)
{
    switch (priorityClass) {
        case 0: return ProcessPriority{false, 19};
        case 1: return ProcessPriority{false, 0};
        case 2: return ProcessPriority{false, -10};
        case 3: return ProcessPriority{true, 0};
        default: return std::nullopt;
    }
}

void ApplyProcessPriority(int priorityClass)
{
    const auto priority = ProcessPriorityFor(priorityClass);
    if (!priority)
        return;
    if (priority->realTime) {
        sched_param parameter{};
        parameter.sched_priority = sched_get_priority_min(SCHED_FIFO);
        static_cast<void>(sched_setscheduler(0, SCHED_FIFO, &parameter));
    } else {
        static_cast<void>(setpriority(PRIO_PROCESS, 0, priority->nice));
    }
}

bool CheckTrueColour(CConsole& console, int colourDepth)
{
    if (colourDepth >= 24)
        return true;
    console.ConsoleWarning(30123);
    return false;
}

std::string MakeObjectReference(std::uint64_t documentID, const char* className, std::uint64_t objectID)
{
    char text[64 + 256];
    std::snprintf(text, sizeof text, "%" PRIX64 ":%s:%" PRIX64, documentID, className ? className : "NULL", objectID);
    return text;
}

std::optional<ObjectReference> ParseObjectReference(const std::string& text, const std::string& expectedClassName)
{
    const std::size_t first = text.find(':');
    const std::size_t last = text.rfind(':');
    if (first == std::string::npos || last == first)
        return std::nullopt;
    ObjectReference reference;
    reference.className = text.substr(first + 1, last - first - 1);
    if (!ParseHex(text.substr(0, first), reference.documentID) ||
        !ParseHex(text.substr(last + 1), reference.objectID) || reference.className != expectedClassName)
        return std::nullopt;
    return reference;
}

AboutTexts MakeAboutTexts(const std::string& installedVersion, const std::string& installedEdition,
                          const std::string& productVersion, const std::string& kernelVersion)
{
    return {installedVersion.empty() ? productVersion + " <Dev>" : installedVersion,
            installedEdition.empty() ? std::string("Standard Edition") : installedEdition, kernelVersion};
}

// The application's sink for the kernel's messages: messages fired on any
// thread are delivered on the thread that attached it.
class CEditorKernel::MessageSink final : public Qev::CMsgMessageEventSinkImpl {
 public:
    explicit MessageSink(CEditorKernel& owner) : m_owner(owner) {}
    void HandleMessage(const Qev::IObject* source, Qev::IKernelEventDispatcher::EMessageLevel level,
                       const std::string& text) override
    {
        m_owner.OnKernelMessage(source, static_cast<int>(level), text);
    }

 private:
    CEditorKernel& m_owner;
};

CEditorKernel::CEditorKernel(CConsole& console, Stopwatch stopwatch, LongCallRunner runLong)
    : m_console(console),
      m_stopwatch(stopwatch ? std::move(stopwatch) : Stopwatch(SteadyMilliseconds)),
      m_runLong(runLong ? std::move(runLong) : LongCallRunner([](const std::function<void()>& call) { call(); })),
      m_sink(std::make_unique<MessageSink>(*this))
{
}

CEditorKernel::~CEditorKernel()
{
    Shutdown();
}

const Qev::IObject* CEditorKernel::KernelObject() const
{
    // The kernel fires its own messages with its object as the source.
    return dynamic_cast<const Qev::IObject*>(m_kernel.get());
}

Qev::IKernelEventDispatcher::IMessageCallback* CEditorKernel::GetMessageSink() noexcept
{
    return m_sink.get();
}

void CEditorKernel::RegisterBlockMessages(const Qev::IObject* block)
{
    if (m_dispatcher && block)
        m_dispatcher->RegisterMessageCallback(block, m_sink.get());
}

void CEditorKernel::UnregisterBlockMessages(const Qev::IObject* block)
{
    if (m_dispatcher && block)
        m_dispatcher->UnregisterMessageCallback(block, m_sink.get());
}

void CEditorKernel::AttachMessageSink()
{
    if (!m_sinkAttached) {
        m_sink->AttachToCurrentThread();
        m_sinkAttached = true;
    }
}

bool CEditorKernel::Start(const std::string& libraryPath, EditorSettings& settings)
{
    const double started = m_stopwatch();
    m_console.ConsoleMessage(30032);
    m_console.ConsoleMessage(30013);
    try {
        m_loader = std::make_unique<Qev::CKernelLoader>(libraryPath, false);
    } catch (const std::exception& failure) {
        m_console.ConsoleCriticalError(30012, failure.what());
        return false;
    }
    m_console.ConsoleMessage(kOk);
    m_console.ConsoleMessage(30021, m_loader->GetModulePath().c_str());
    m_console.ConsoleMessage(30022, m_loader->GetVersion().c_str());
    m_console.ConsoleMessage(kEmptyLine);
    try {
        m_console.ConsoleMessage(30019);
        m_kernel = m_loader->CreateKernel(true);
        InstallFatalSignalReport(m_kernel.get());
        m_console.ConsoleMessage(kOk);

        m_console.ConsoleMessage(30023);
        // No window of the GUI thread: the kernel makes its own application
        // window, so no module waits on the GUI thread while it is locked.
        const std::int32_t flags = KernelInitFlags(settings);
        Qev::IKernel* kernel = m_kernel.get();
        m_runLong([kernel, flags] { kernel->Initialize(nullptr, flags); });
        m_services = Qev::counted_ref<Qev::IKernelServices>(m_kernel->GetKernelServices());
        if (auto* model = dynamic_cast<Qev::IPatchModelServices*>(m_services.get()))
            m_dispatcher = dynamic_cast<Qev::IKernelEventDispatcher*>(model->GetEventDispatcher());
        m_profiler = m_services ? m_services->GetKernelProfiler() : nullptr;
        m_console.ConsoleMessage(kOk);
        m_console.ConsoleMessage(kEmptyLine);
    } catch (const std::bad_alloc&) {
        m_console.ConsoleCriticalError(30017);
        return false;
    } catch (const Qev::IMemoryException&) {
        m_console.ConsoleCriticalError(30017);
        return false;
    } catch (const Qev::ILogicException& failure) {
        m_console.ConsoleCriticalError(30018, failure.GetDescription());
        return false;
    } catch (const std::runtime_error&) {
        // The library made no kernel.
        m_console.ConsoleCriticalError(30017);
        return false;
    }
    if (m_dispatcher) {
        m_dispatcher->RegisterMessageCallback(KernelObject(), m_sink.get());
        m_sinkRegistered = true;
    }
    ReportCatalogStatistics();
    BuildStorageExtensionMap();
    ApplyProfiling(settings);
    m_console.ConsoleMessage(30034);
    m_console.ConsoleMessage(30035, (m_stopwatch() - started) / 1000.0);
    return true;
}

void CEditorKernel::AddClient(IKernelClient* client)
{
    m_clients.push_back(client);
}

void CEditorKernel::RemoveClient(IKernelClient* client) noexcept
{
    std::erase(m_clients, client);
}

// From the beginning of the shut-down to the kernel's deinitialisation: every
// engine of the kernel asked to stop, and a block call that has not returned
// within the grace handed to the handler, once.
class CEditorKernel::ShutdownWatch {
public:
    ShutdownWatch(Qev::IKernel* kernel, CEditorKernel::StuckCallHandler handler)
        : m_engines(dynamic_cast<Qev::IKernelEngineStop*>(kernel)), m_handler(std::move(handler))
    {
        if (!m_engines)
            return;
        m_engines->RequestStopOfAllEngines();
        m_thread = std::thread(tqc::WithSignalStack([this] { Watch(); }));
    }
    ~ShutdownWatch()
    {
        {
            const std::lock_guard lock(m_lock);
            m_over = true;
        }
        m_ended.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    ShutdownWatch(const ShutdownWatch&) = delete;
    ShutdownWatch& operator=(const ShutdownWatch&) = delete;

private:
    void Watch()
    {
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::duration<double>(CEditorKernel::kShutdownGraceSeconds);
        std::unique_lock lock(m_lock);
        if (m_ended.wait_until(lock, until, [this] { return m_over; }))
            return;
        // Past the grace, as long as the shut-down lasts: the first block call
        // still in progress.
        while (!m_ended.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_over; })) {
            Qev::SEngineCallInProgress call{};
            if (!m_engines->GetAnyEngineCallInProgress(&call))
                continue;
            lock.unlock();
            m_handler(Qev::EngineCallText(call));
            lock.lock();
            m_ended.wait(lock, [this] { return m_over; });
            return;
        }
    }

    Qev::IKernelEngineStop* m_engines;
    CEditorKernel::StuckCallHandler m_handler;
    std::mutex m_lock;
    std::condition_variable m_ended;
    bool m_over = false;
    std::thread m_thread;
};

void CEditorKernel::BeginShutdown()
{
    if (m_shutdownWatch)
        return;
    const auto endProgram = [this](const std::string& call) {
        const std::string text = FormatString(30169, call.c_str(), kShutdownGraceSeconds);
        if (auto* services = dynamic_cast<Qev::IPatchModelServices*>(m_services.get()))
            if (Qev::ILogger* logger = services->GetLogger())
                logger->Log(Qev::MESSAGE_LEVEL_ERROR, text.c_str());
        std::cerr << text << std::flush;
        std::_Exit(kExitBlockNotReturned);
    };
    m_shutdownWatch = std::make_unique<ShutdownWatch>(m_kernel.get(), m_stuckCall ? m_stuckCall : StuckCallHandler(endProgram));
}

void CEditorKernel::Shutdown()
{
    BeginShutdown();
    // What the clients hold (patches, engines) is released by the kernel's
    // code: it must go before the library does. Subpatch documents came after
    // their parents, so they are told first.
    while (!m_clients.empty()) {
        IKernelClient* client = m_clients.back();
        m_clients.pop_back();
        client->OnKernelShutdown();
    }
    // The sink leaves the dispatcher before the thread, so that no message
    // fired in between is left for a thread that no longer runs it.
    if (m_sinkRegistered && m_dispatcher && m_kernel)
        m_dispatcher->UnregisterMessageCallback(KernelObject(), m_sink.get());
    m_sinkRegistered = false;
    if (m_sinkAttached) {
        m_sink->DetachFromThread();
        m_sinkAttached = false;
    }
    m_dispatcher = nullptr;
    m_profiler = nullptr;
    if (m_kernel) {
        Qev::IKernel* kernel = m_kernel.get();
        m_runLong([kernel] { kernel->Deinitialize(); });
    }
    m_shutdownWatch.reset();
    m_kernel = {};
    m_services = {};
    m_extensions.clear();
    m_loader.reset();
}

void CEditorKernel::ReportCatalogStatistics()
{
    m_console.ConsoleMessage(30033);
    auto* catalogs = CatalogsOf(m_services.get());
    const int count = SizeOf(catalogs);
    ClassCounts totals{};
    for (int i = 0; i < count; ++i) {
        Qev::ICatalog* catalog = catalogs->GetAt(i);
        const ClassCounts counts = CountClasses(*catalog);
        m_console.ConsoleMessage(30024, catalog->GetName());
        for (std::size_t k = 0; k < counts.size(); ++k) {
            m_console.ConsoleMessage(kCountLines[k], counts[k]);
            totals[k] += counts[k];
        }
        // The plug-in files the catalog's scan refused, which gave no class.
        if (const auto* refused = dynamic_cast<const Qev::IRefusedPlugins*>(catalog))
            for (std::int32_t r = 0; r < refused->GetRefusedPluginCount(); ++r)
                m_console.ConsoleWarning(30168, refused->GetRefusedPluginFile(r), refused->GetRefusedPluginReason(r));
        m_console.ConsoleMessage(kEmptyLine);
    }
    m_console.ConsoleMessage(30031, count);
    for (std::size_t k = 0; k < totals.size(); ++k)
        m_console.ConsoleMessage(kCountLines[k], totals[k]);
    m_console.ConsoleMessage(kEmptyLine);
}

void CEditorKernel::BuildStorageExtensionMap()
{
    m_extensions.clear();
    auto* catalogs = CatalogsOf(m_services.get());
    for (int i = 0; i < SizeOf(catalogs); ++i) {
        Qev::ICatalog* catalog = catalogs->GetAt(i);
        auto* storages = catalog->GetPatchStorageClasses();
        for (int s = 0; s < SizeOf(storages); ++s) {
            Qev::IPatchStorageClass* storage = storages->GetAt(s);
            const char* extensions = storage->GetFileExtensions();
            for (const std::string& extension : tqc::SplitEscaped(extensions ? extensions : "", ';', '\\'))
                m_extensions[extension] = {catalog->GetID(), storage->GetID()};
        }
    }
}

StorageRef CEditorKernel::FindStorageForExtension(const std::string& extension) const
{
    const auto found = m_extensions.find(extension);
    return found == m_extensions.end() ? StorageRef{} : found->second;
}

void CEditorKernel::ApplyProfiling(EditorSettings& settings)
{
    if (m_profiler) {
        m_profiler->Enable(settings.profilingEnabled != 0);
        settings.profilingEnabled = settings.profilingEnabled ? 1 : 0;
    } else if (settings.profilingEnabled) {
        m_console.ConsoleWarning(30141);
        settings.profilingEnabled = 0;
    }
}

void CEditorKernel::ToggleProfiling(EditorSettings& settings)
{
    if (!m_profiler)
        return;
    const bool enable = !m_profiler->IsEnabled();
    settings.profilingEnabled = enable ? 1 : 0;
    m_profiler->Enable(enable);
}

void CEditorKernel::OnKernelMessage(const Qev::IObject* source, int level, const std::string& text)
{
    std::optional<std::string> reference;
    if (dynamic_cast<const Qev::IBlock*>(source)) {
        reference = m_findBlock ? m_findBlock(source) : std::nullopt;
        if (!reference)
            return;
    }
    m_console.PrintMessage(level, text.c_str(), reference ? reference->c_str() : nullptr);
}

namespace {

// Runs a kernel-properties operation; a kernel failure shows the box of the
// message id with the reason on a line of its own. True when it succeeded.
template <class Operation>
bool RunPropertiesOperation(CConsole& console, unsigned failureId, Operation operation)
{
    try {
        operation();
        return true;
    } catch (const Qev::IException& failure) {
        console.ErrorBoxWithReason(failureId, failure.GetDescription());
        return false;
    }
}

}  // namespace

void CEditorKernel::ExportKernelProperties(const std::string& path)
{
    RunPropertiesOperation(m_console, 30150, [&] { m_kernel->SaveKernelProperties(path.c_str()); });
}

void CEditorKernel::ImportKernelProperties(const std::string& path)
{
    if (RunPropertiesOperation(m_console, 30151, [&] { m_kernel->LoadKernelProperties(path.c_str()); }))
        m_console.WarningBox(30149);
}

void CEditorKernel::ResetKernelProperties()
{
    if (m_console.QuestionBox(MB_YESNO | MB_DEFBUTTON2, 30153) != IDYES)
        return;
    if (RunPropertiesOperation(m_console, 30152, [&] { m_kernel->DefineKernelProperties(); }))
        m_console.WarningBox(30149);
}

}  // namespace qev::editor
