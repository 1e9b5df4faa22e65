#include "kernel/core/logger_impl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "common/text/log_text.h"
#include "common/threads/threads.h"
#include "kernel/catalogs/catalog_inputs.h"
#include "kernel/core/fatal_signal_report.h"
#include "kernel/core/kernel_properties.h"
#include "qev/IEventDispatcher.h"

namespace Qev {

namespace {

void AppendLine(const std::filesystem::path& file, const std::string& line)
{
    std::ofstream stream(file, std::ios::app | std::ios::binary);
    if (stream)
        stream << line << std::flush;
}

std::string Format(const char* format, auto... args)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

}  // namespace

LogClock DefaultLogClock()
{
    return [] { return boost::posix_time::microsec_clock::local_time(); };
}

std::string FormatLogLine(const boost::posix_time::ptime& time, const std::string& text)
{
    std::string line = boost::posix_time::to_simple_string(time) + ": " + text;
    if (line.back() != '\n')
        line += '\n';
    return line;
}

CLoggerImpl::CLoggerImpl(const OBJECT_CREATIONCTX* context) : CObjectImpl<ILogger>(context) {}

bool CLoggerImpl::IsEnabled() const
{
    try {
        std::lock_guard guard(m_lock);
        return m_enabled;
    } catch (...) {
        return true;
    }
}

void CLoggerImpl::SetLogLevel(std::int32_t level)
{
    try {
        std::lock_guard guard(m_lock);
        m_level = level;
    } catch (...) {
    }
}

std::int32_t CLoggerImpl::GetLogLevel() const
{
    try {
        std::lock_guard guard(m_lock);
        return m_level;
    } catch (...) {
        return 0;
    }
}

void CLoggerImpl::Log(std::int32_t entryID, std::int32_t level, const char* text)
{
    try {
        std::lock_guard guard(m_lock);
        Deliver(entryID, level, text);
    } catch (...) {
    }
}

std::int32_t CLoggerImpl::Log(std::int32_t level, const char* text)
{
    try {
        std::lock_guard guard(m_lock);
        if (IsSaidCatalogMessage(level, text))
            return 0;
        const std::int32_t entryID = ++m_lastEntryID;
        Deliver(entryID, level, text);
        // A catalog being made keeps its warnings, to say them again when it is served from its cache.
        RecordCatalogMessage(level, text);
        return entryID;
    } catch (...) {
        return 0;
    }
}

void CLoggerImpl::Deliver(std::int32_t entryID, std::int32_t level, const char* text)
{
    try {
        if (m_outputs.empty())
            return;
        // Every output gets text: valid UTF-8, of a bounded length.
        const std::string line = tqc::ShortLogText(text ? text : "", tqc::kLogMessageLimit);
        for (const auto& [id, output] : m_outputs)
            output(entryID, level, line);
    } catch (const std::exception&) {
        // A failing output ends this text's delivery, never the caller.
    }
}

void CLoggerImpl::SetEnabled(bool enabled)
{
    std::lock_guard guard(m_lock);
    m_enabled = enabled;
}

std::int32_t CLoggerImpl::AddSink(LogOutput output)
{
    try {
        std::lock_guard guard(m_lock);
        const std::int32_t id = m_lastOutputID + 1;
        m_outputs.emplace(id, std::move(output));
        m_lastOutputID = id;
        return id;
    } catch (...) {
        return 0;
    }
}

void CLoggerImpl::RemoveSink(std::int32_t id)
{
    try {
        std::lock_guard guard(m_lock);
        m_outputs.erase(id);
    } catch (...) {
    }
}

void CLoggerImpl::Configure(IPropertyContainer& properties, const std::string& kernelFolder)
{
    // Read as texts: a settings file may have stored a property with another
    // type than the defined one.
    const auto text = [&](const char* name) { return GetPropertyText(properties, KERNEL_PROPERTY_SET, name); };
    const auto flag = [&](const char* name) {
        const std::string value = text(name);
        return value == "1" || value == "true";
    };
    const auto bytes = [&](const char* name) -> std::uint64_t {
        const long long value = std::strtoll(text(name).c_str(), nullptr, 10);
        return value > 0 ? static_cast<std::uint64_t>(value) : 0u;
    };
    const auto path = [&](const char* name) { return ResolveInKernelFolder(kernelFolder, text(name)); };

    SetEnabled(flag("log_enabled"));
    if (!flag("log_enabled"))
        return;
    if (flag("log_folder"))
        AddSink(CFolderLogger({path("log_foldername"), bytes("log_maxquota"), bytes("log_maxfilesize"),
                               flag("log_daybasedsplit"), flag("log_hourbasedsplit")}));
    // A fatal signal's report goes to the same outputs.
    if (flag("log_file")) {
        AddSink(CFileLogger(path("log_filename"), flag("log_append")));
        fatal_signal::SetLogFile(path("log_filename"));
    }
    if (flag("log_console")) {
        AddSink(CStdCoutLogger());
        fatal_signal::SetConsoleOutput(true);
    }
}

CLoggerImpl::CFolderLogger::CFolderLogger(Settings settings, LogClock clock, QuotaRunner runner)
    : m_settings(std::move(settings)),
      m_clock(std::move(clock)),
      m_runQuotaCheck(std::move(runner)),
      m_state(std::make_shared<State>())
{
    if (!m_runQuotaCheck)
        m_runQuotaCheck = [state = m_state.get()](const std::function<void()>& check) { state->StartQuotaCheck(check); };
}

CLoggerImpl::CFolderLogger::State::~State()
{
    if (quotaCheck && quotaCheck->joinable())
        quotaCheck->join();
}

void CLoggerImpl::CFolderLogger::State::StartQuotaCheck(const std::function<void()>& check)
{
    if (quotaCheck && quotaCheck->joinable())
        quotaCheck->join();
    quotaCheck.emplace(check, "CLoggerImpl::CFolderLogger::check_quota");
}

std::uint64_t CLoggerImpl::CFolderLogger::QuotaInForce() const
{
    if (m_settings.maxQuota == 0)
        return 0;
    const std::uint64_t part = m_settings.maxFileSize != 0 ? m_settings.maxFileSize : m_settings.rollOverSize;
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t two = part > most / 2 ? most : 2 * part;
    return std::max(m_settings.maxQuota, two);
}

void CLoggerImpl::CFolderLogger::operator()(std::int32_t, std::int32_t level, const std::string& text) const
{
    try {
        std::lock_guard guard(m_state->lock);
        std::filesystem::create_directories(m_settings.folder);
        const boost::posix_time::ptime now = m_clock();
        const std::filesystem::path file = CurrentFile(now);
        if (m_state->startFile.empty())
            m_state->startFile = file;
        if (level >= MESSAGE_LEVEL_ERROR && m_state->firstErrorFile.empty())
            m_state->firstErrorFile = file;
        if (file != m_state->lastFile) {
            m_state->lastFile = file;
            fatal_signal::SetFolderLogFile(file.string());
            if (const std::uint64_t quota = QuotaInForce(); quota != 0) {
                std::vector<std::filesystem::path> kept{m_state->startFile};
                if (!m_state->firstErrorFile.empty())
                    kept.push_back(m_state->firstErrorFile);
                m_runQuotaCheck([folder = m_settings.folder, file, quota, kept] { CheckQuota(folder, file, quota, kept); });
            }
        }
        AppendLine(file, FormatLogLine(now, text));
    } catch (...) {
        // Logging never fails its caller.
    }
}

std::filesystem::path CLoggerImpl::CFolderLogger::CurrentFile(const boost::posix_time::ptime& now) const
{
    State& state = *m_state;
    const bool sameDate = !state.baseNameTime.is_not_a_date_time() && state.baseNameTime.date() == now.date();
    const bool reuse =
        sameDate && (m_settings.daySplit ||
                     (m_settings.hourSplit && state.baseNameTime.time_of_day().hours() == now.time_of_day().hours()));
    if (!reuse) {
        const auto date = now.date();
        const auto time = now.time_of_day();
        std::string base = Format("%04d%02d%02d", static_cast<int>(date.year()), static_cast<int>(date.month()),
                                  static_cast<int>(date.day()));
        if (!m_settings.daySplit) {
            if (m_settings.hourSplit)
                base += Format("_%02d00", static_cast<int>(time.hours()));
            else
                base += Format("_%02d%02d%02d.%03d", static_cast<int>(time.hours()), static_cast<int>(time.minutes()),
                               static_cast<int>(time.seconds()), static_cast<int>(time.fractional_seconds()));
        }
        state.baseName = base;
        state.baseNameTime = now;
        state.partNumber = -1;
    }

    // Without a size of its own a file has the plain base name, and goes on
    // in numbered parts from the roll-over size on.
    const bool sized = m_settings.maxFileSize != 0;
    const std::uint64_t bound = sized ? m_settings.maxFileSize : m_settings.rollOverSize;
    int part = state.partNumber == -1 ? 0 : state.partNumber;
    for (;;) {
        const std::string name = sized || part > 0 ? Format("%s-%d.txt", state.baseName.c_str(), part)
                                                   : state.baseName + ".txt";
        const std::filesystem::path path = m_settings.folder / name;
        std::error_code error;
        const bool fits = bound == 0 || !std::filesystem::exists(path, error) ||
                          std::filesystem::file_size(path, error) < bound;
        if (fits) {
            state.partNumber = part;
            return path;
        }
        ++part;
    }
}

void CLoggerImpl::CFolderLogger::CheckQuota(const std::filesystem::path& folder,
                                            const std::filesystem::path& currentFile, std::uint64_t maxQuota,
                                            const std::vector<std::filesystem::path>& kept)
{
    struct LogFile {
        std::filesystem::path path;
        std::uint64_t size;
        std::filesystem::file_time_type written;
    };
    try {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error))
            return;
        std::vector<LogFile> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().extension() == ".txt")
                files.push_back({entry.path(), entry.file_size(), entry.last_write_time()});
        }
        std::stable_sort(files.begin(), files.end(),
                         [](const LogFile& a, const LogFile& b) { return a.written < b.written; });
        const auto current = std::find_if(files.begin(), files.end(), [&](const LogFile& file) {
            return std::filesystem::equivalent(file.path, currentFile, error);
        });
        const auto isKept = [&](const LogFile& file) {
            return std::any_of(kept.begin(), kept.end(), [&](const std::filesystem::path& path) {
                return std::filesystem::equivalent(file.path, path, error);
            });
        };
        // The kept files are not counted: they are never deleted.
        std::uint64_t total = 0;
        for (auto file = files.begin(); file != current; ++file)
            if (!isKept(*file))
                total += file->size;
        // The run's middle first (after its oldest kept file), then the rest.
        const auto firstKept = std::find_if(files.begin(), current, isKept);
        std::vector<LogFile> order;
        if (firstKept != current)
            order.insert(order.end(), std::next(firstKept), current);
        order.insert(order.end(), files.begin(), firstKept);
        for (auto file = order.begin(); file != order.end() && total >= maxQuota; ++file) {
            if (isKept(*file))
                continue;
            if (std::filesystem::remove(file->path, error))
                total -= file->size;
        }
    } catch (...) {
        // The quota is kept on the next change of file.
    }
}

CLoggerImpl::CFileLogger::CFileLogger(std::filesystem::path file, bool append, LogClock clock)
    : m_file(std::move(file)), m_clock(std::move(clock))
{
    std::ofstream stream(m_file, (append ? std::ios::app : std::ios::trunc) | std::ios::binary);
    if (stream)
        stream << FormatLogLine(m_clock(), "Qevra started") << std::flush;
}

void CLoggerImpl::CFileLogger::operator()(std::int32_t, std::int32_t, const std::string& text) const
{
    try {
        AppendLine(m_file, FormatLogLine(m_clock(), text));
    } catch (...) {
    }
}

void CLoggerImpl::CStdCoutLogger::operator()(std::int32_t, std::int32_t, const std::string& text) const
{
    std::cout << FormatLogLine(m_clock(), text) << std::flush;
}

}  // namespace Qev
