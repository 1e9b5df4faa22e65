#include "kernel/objects/module_shutdown.h"

#include "kernel/objects/counted_item.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/module.h"
#include "kernel/objects/registrants.h"
#include "qev/IPatchModelServices.h"

namespace Qev {

namespace {

// Destroyed with the module's other static objects: terminates a module whose
// detach hook did not. Reading the module record first makes sure the record
// is destroyed after this object.
struct module_static_cleanup {
    module_static_cleanup() { static_cast<void>(IsModuleTerminated()); }
    ~module_static_cleanup() { TerminateModuleOnce(); }
} g_staticCleanup;

IPatchModelServices* LoggingServices(IKernelServices* services)
{
    return dynamic_cast<IPatchModelServices*>(services);
}

}  // namespace

void TerminateModule()
{
    ReleaseModuleMutexes();
    ClearModuleInstance();
    registrant_kinds::for_each([]<class R>() {
        delete registrant_list<R>::instances;
        registrant_list<R>::instances = nullptr;
    });
    DestroyDllSignatures(nullptr);
    SetModuleTerminated(true);
}

void TerminateModuleOnce()
{
    if (!IsModuleTerminated())
        TerminateModule();
}

// ---- Logging -----------------------------------------------------------------------

namespace detail {

ILogger* GetServicesLogger(IKernelServices* services)
{
    IPatchModelServices* logging = LoggingServices(services);
    return logging ? logging->GetLogger() : nullptr;
}

std::int32_t LogText(std::int32_t level, ILogger*& logger, const std::string& text)
{
    return logger ? logger->Log(level, text.c_str()) : 0;
}

std::int32_t LogText(std::int32_t level, IKernelServices* services, const std::string& text)
{
    counted_item<ILogger> logger(GetServicesLogger(services));
    ILogger* pointer = logger.get();
    return LogText(level, pointer, text);
}

void AppendLogText(std::int32_t level, std::int32_t entryID, ILogger*& logger, const std::string& text)
{
    if (logger)
        logger->Log(entryID, level, text.c_str());
}

void AppendLogText(std::int32_t level, std::int32_t entryID, IKernelServices* services, const std::string& text)
{
    counted_item<ILogger> logger(GetServicesLogger(services));
    ILogger* pointer = logger.get();
    AppendLogText(level, entryID, pointer, text);
}

}  // namespace detail

#define QEV_DEFINE_LOG_FAMILY(Name, level)                                                      \
    std::int32_t Name(IKernelServices* services, const std::string& text)                       \
    {                                                                                           \
        return detail::LogText(level, services, text);                                                  \
    }                                                                                           \
    std::int32_t Name(ILogger*& logger, const std::string& text) { return detail::LogText(level, logger, text); } \
    void Name(std::int32_t entryID, IKernelServices* services, const std::string& text)         \
    {                                                                                           \
        detail::AppendLogText(level, entryID, services, text);                                          \
    }                                                                                           \
    void Name(std::int32_t entryID, ILogger*& logger, const std::string& text)                  \
    {                                                                                           \
        detail::AppendLogText(level, entryID, logger, text);                                            \
    }
QEV_DEFINE_LOG_FAMILY(LogDebug, LOG_DEBUG)
QEV_DEFINE_LOG_FAMILY(LogInfo, LOG_INFO)
QEV_DEFINE_LOG_FAMILY(LogWarning, LOG_WARNING)
QEV_DEFINE_LOG_FAMILY(LogErrorText, LOG_ERROR)
QEV_DEFINE_LOG_FAMILY(LogCritical, LOG_CRITICAL)
#undef QEV_DEFINE_LOG_FAMILY

log_record::log_record(IKernelServices* services) : m_logger(detail::GetServicesLogger(services))
{
    if (m_logger)
        m_logger->AddRef();
}

log_record::~log_record()
{
    if (m_logger)
        m_logger->Release();
}

void log_record::Write(std::int32_t level, const std::string& text)
{
    if (m_entryID == 0)
        m_entryID = detail::LogText(level, m_logger, text);
    else
        detail::AppendLogText(level, m_entryID, m_logger, text);
}

// ---- Kernel properties and block labels ----------------------------------------------

namespace {

bool KernelFlag(IPropertyContainer* properties, const char* name)
{
    return properties && properties->HasProperty("kernel", name) && properties->GetPropertyBool("kernel", name);
}

}  // namespace

bool IsLogGraphvizEnabled(IPropertyContainer* properties) { return KernelFlag(properties, "log_graphviz"); }

bool IsLogProfilingInfoEnabled(IPropertyContainer* properties)
{
    return KernelFlag(properties, "log_profiling_info");
}

std::string GetBlockLabel(IBlock* block)
{
    if (!block)
        return {};
    IPatchModelServices* logging = LoggingServices(block->GetKernelServices());
    const char* label = logging ? logging->GetBlockLabel(block) : nullptr;
    return label ? label : "";
}

}  // namespace Qev
