#pragma once
// The end of a module's object-model state, and the logging helpers with which
// blocks, the block base and the engine write to the kernel's log.
//
// A module calls TerminateModule from its detach hook: on Linux a plain
// __attribute__((destructor)) function, which runs at dlclose (and at exit)
// before the module's static objects are destroyed, so the registrant lists and
// the DLL signatures go while the static registrants and infos they point to
// still live. The module's static clean-up runs it once more only when that has
// not happened.
#include <cstdint>
#include <string>

#include "kernel/objects/object_impl.h"
#include "qev/ILogger.h"

namespace Qev {

// Releases the module mutexes, clears the instance handle, deletes the
// registrant lists, destroys the DLL signatures and sets the terminated flag.
void TerminateModule();

// TerminateModule unless the module is already terminated.
void TerminateModuleOnce();

enum LogLevel : std::int32_t {
    LOG_DEBUG = 0,
    LOG_INFO = 1,
    LOG_WARNING = 2,
    LOG_ERROR = 3,
    LOG_CRITICAL = 4,
};

namespace detail {
// The services' logger, lent, or null. The kernel services offer it (and the
// block labels) through their IPatchModelServices side.
ILogger* GetServicesLogger(IKernelServices* services);

// A new entry at the level (its id, or 0 without a logger), and a further line
// under an entry when there is a logger.
std::int32_t LogText(std::int32_t level, IKernelServices* services, const std::string& text);
std::int32_t LogText(std::int32_t level, ILogger*& logger, const std::string& text);
void AppendLogText(std::int32_t level, std::int32_t entryID, IKernelServices* services, const std::string& text);
void AppendLogText(std::int32_t level, std::int32_t entryID, ILogger*& logger, const std::string& text);
}  // namespace detail

// One family per level, each in four forms: a new entry through the services
// or through a logger (the entry id, 0 without a logger), and a further line
// under an entry through the services or through a logger.
#define QEV_DECLARE_LOG_FAMILY(Name)                                                            \
    std::int32_t Name(IKernelServices* services, const std::string& text);                      \
    std::int32_t Name(ILogger*& logger, const std::string& text);                               \
    void Name(std::int32_t entryID, IKernelServices* services, const std::string& text);        \
    void Name(std::int32_t entryID, ILogger*& logger, const std::string& text);
QEV_DECLARE_LOG_FAMILY(LogDebug)
QEV_DECLARE_LOG_FAMILY(LogInfo)
QEV_DECLARE_LOG_FAMILY(LogWarning)
QEV_DECLARE_LOG_FAMILY(LogErrorText)
QEV_DECLARE_LOG_FAMILY(LogCritical)
#undef QEV_DECLARE_LOG_FAMILY

// Several texts under one log entry: the first text opens the entry, the
// following ones (of either level) are appended to it.
class log_record {
public:
    explicit log_record(IKernelServices* services);
    log_record(const log_record&) = delete;
    log_record& operator=(const log_record&) = delete;
    ~log_record();

    void info(const std::string& text) { Write(LOG_INFO, text); }
    void error(const std::string& text) { Write(LOG_ERROR, text); }
    std::int32_t entry_id() const { return m_entryID; }

private:
    void Write(std::int32_t level, const std::string& text);

    ILogger* m_logger;
    std::int32_t m_entryID = 0;
};

// The boolean kernel properties "log_graphviz" and "log_profiling_info" of the
// set "kernel"; false for a null container or a missing property.
bool IsLogGraphvizEnabled(IPropertyContainer* properties);
bool IsLogProfilingInfoEnabled(IPropertyContainer* properties);

// The block's label in the open patch that holds it; empty when none does.
std::string GetBlockLabel(IBlock* block);
template <class F>
std::string GetBlockLabel(const CSmartPtr<IBlock, F>& block)
{
    return GetBlockLabel(block.Get());
}

}  // namespace Qev
