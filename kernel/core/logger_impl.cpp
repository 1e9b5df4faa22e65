#include "kernel/core/logger_impl.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <set>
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
        // Recorded for the quota of every process that shares the folder.
        const bool quota = QuotaInForce() != 0;
        if (m_state->startFile.empty()) {
            m_state->startFile = file;
            if (quota)
                RecordKept(m_settings.folder, file);
        }
        if (level >= MESSAGE_LEVEL_ERROR && m_state->firstErrorFile.empty()) {
            m_state->firstErrorFile = file;
            if (quota && file != m_state->startFile)
                RecordKept(m_settings.folder, file);
        }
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

namespace {

// The folder's list of kept files, locked for as long as it lives.
class KeptList {
public:
    explicit KeptList(const std::filesystem::path& folder)
        : m_path(folder / kKeptLogsList), m_fd(::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~KeptList()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    KeptList(const KeptList&) = delete;
    KeptList& operator=(const KeptList&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    void Append(const std::string& name) const
    {
        const std::string line = name + "\n";
        if (::lseek(m_fd, 0, SEEK_END) >= 0) {
            const ssize_t written = ::write(m_fd, line.data(), line.size());
            static_cast<void>(written);  // a list not written keeps nothing more
        }
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        std::string text;
        char buffer[4096];
        if (::lseek(m_fd, 0, SEEK_SET) < 0)
            return names;
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        std::size_t from = 0;
        for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
            if (end > from)
                names.push_back(text.substr(from, end - from));
        return names;
    }
    // Writes the names in place of what the list held.
    void Rewrite(const std::vector<std::string>& names) const
    {
        std::string text;
        for (const std::string& name : names)
            text += name + "\n";
        if (::ftruncate(m_fd, 0) == 0 && ::lseek(m_fd, 0, SEEK_SET) == 0) {
            const ssize_t written = ::write(m_fd, text.data(), text.size());
            static_cast<void>(written);
        }
    }

private:
    std::filesystem::path m_path;
    int m_fd;
};

// The date a log file's name begins with ("20260307" of "20260307-1.txt",
// "20260307_1400.txt"), and its place among the day's files: the base name,
// then the part number.
struct DatedName {
    std::string date;
    std::string base;
    long part = 0;
};

std::optional<DatedName> DatedNameOf(const std::filesystem::path& path)
{
    const std::string stem = path.stem().string();
    if (stem.size() < 8 || !std::all_of(stem.begin(), stem.begin() + 8, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    DatedName name{stem.substr(0, 8), stem, 0};
    if (const std::size_t dash = stem.rfind('-'); dash != std::string::npos && dash >= 8) {
        const std::string part = stem.substr(dash + 1);
        if (!part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            name.base = stem.substr(0, dash);
            name.part = std::strtol(part.c_str(), nullptr, 10);
        }
    }
    return name;
}

}  // namespace

void CLoggerImpl::CFolderLogger::RecordKept(const std::filesystem::path& folder, const std::filesystem::path& file)
{
    try {
        std::filesystem::create_directories(folder);
        const KeptList list(folder);
        if (list.IsOpen())
            list.Append(file.filename().string());
    } catch (...) {
        // The quota then keeps what it is given.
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
        bool kept = false;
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

        // What the runs of every process keep, and each day's first file.
        std::set<std::string> keptNames;
        for (const std::filesystem::path& path : kept)
            keptNames.insert(path.filename().string());
        std::set<std::string> present;
        for (const LogFile& file : files)
            present.insert(file.path.filename().string());
        {
            const KeptList list(folder);
            if (list.IsOpen()) {
                std::vector<std::string> listed = list.Names(), still;
                for (const std::string& name : listed)
                    if (present.count(name) && std::find(still.begin(), still.end(), name) == still.end())
                        still.push_back(name);
                keptNames.insert(still.begin(), still.end());
                if (still.size() != listed.size())
                    list.Rewrite(still);
            }
        }
        std::map<std::string, std::pair<std::string, long>> firstOfDay;  // date: (base, part)
        std::map<std::string, std::string> firstName;
        for (const LogFile& file : files)
            if (const std::optional<DatedName> name = DatedNameOf(file.path)) {
                const auto found = firstOfDay.find(name->date);
                if (found == firstOfDay.end() || std::pair(name->base, name->part) < found->second) {
                    firstOfDay[name->date] = {name->base, name->part};
                    firstName[name->date] = file.path.filename().string();
                }
            }
        for (const auto& [date, name] : firstName)
            keptNames.insert(name);
        for (LogFile& file : files)
            file.kept = keptNames.count(file.path.filename().string()) != 0;

        const auto current = std::find_if(files.begin(), files.end(), [&](const LogFile& file) {
            return std::filesystem::equivalent(file.path, currentFile, error);
        });
        // The kept files are not counted: they are never deleted.
        std::uint64_t total = 0;
        for (auto file = files.begin(); file != current; ++file)
            if (!file->kept)
                total += file->size;
        // The middles of the runs, oldest first.
        for (auto file = files.begin(); file != current && total >= maxQuota; ++file) {
            if (file->kept)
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
