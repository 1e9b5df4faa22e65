#pragma once
// The kernel's logger and its three built-in outputs: a folder of dated text
// files with size parts and a size quota, a single text file, and standard
// output.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "common/threads/threads.h"
#include "kernel/objects/object_impl.h"
#include "qev/ILogger.h"
#include "qev/IPropertyContainer.h"

namespace Qev {

// (entry id, message level, text).
using LogOutput = std::function<void(std::int32_t, std::int32_t, const std::string&)>;
// The local time of a line.
using LogClock = std::function<boost::posix_time::ptime()>;

LogClock DefaultLogClock();

// "<date-time>: <text>" in Boost's default date-time form ("%Y-%b-%d %H:%M:%S%F"),
// with an end of line unless the text has one.
std::string FormatLogLine(const boost::posix_time::ptime& time, const std::string& text);

class CLoggerImpl : public CObjectImpl<ILogger> {
public:
    explicit CLoggerImpl(const OBJECT_CREATIONCTX* context);

    bool IsEnabled() const override;
    void SetLogLevel(std::int32_t level) override;
    std::int32_t GetLogLevel() const override;
    void Log(std::int32_t entryID, std::int32_t level, const char* text) override;
    std::int32_t Log(std::int32_t level, const char* text) override;

    void SetEnabled(bool enabled);
    // The new output's id (ids start at 1), or 0 on failure.
    std::int32_t AddSink(LogOutput output);
    void RemoveSink(std::int32_t id);

    // The outputs chosen by the kernel properties whose names begin with log_.
    // With log_enabled false there is none and every text is dropped.
    void Configure(IPropertyContainer& properties, const std::string& kernelFolder);

    class CFolderLogger;
    class CFileLogger;
    class CStdCoutLogger;

private:
    // Outputs are called under the lock, in ascending id; they must not log.
    // They get the text with every byte that is not UTF-8 text escaped (\xHH)
    // and cut at the log's message limit, with its length noted.
    void Deliver(std::int32_t entryID, std::int32_t level, const char* text);

    mutable std::recursive_mutex m_lock;
    std::int32_t m_lastEntryID = 0;
    bool m_enabled = true;
    std::int32_t m_level = 0;
    std::map<std::int32_t, LogOutput> m_outputs;
    std::int32_t m_lastOutputID = 0;
};

// The size at which a dated log file without a size of its own set
// (log_maxfilesize 0) goes on in a next part: "<date>-1.txt", "<date>-2.txt"
// and so on after "<date>.txt".
inline constexpr std::uint64_t kLogFileRollOverSize = 16u * 1024u * 1024u;

// The list, in a log folder, of the files that runs keep from the quota: one
// file name a line, appended and rewritten under an advisory lock of the
// list itself, so that the runs of several processes share it.
inline constexpr const char* kKeptLogsList = "kept-files.list";

// Dated files in one folder. Copies share their state and their lock.
//
// The quota never erases what a run's log is read for: it is taken as at
// least two files of the size at which a file goes on in a next part (so
// that a roll-over never leaves more than it by itself), and it keeps, in
// every case, each day's first file (the one of the day's first lines) and
// each run's start file (the one that took the logger's first line) and
// first-error file, of every process that logs into the folder: each run
// records its two in the folder's list of kept files (kKeptLogsList). The
// other files, the middles of the runs, go, oldest first.
class CLoggerImpl::CFolderLogger {
public:
    struct Settings {
        std::filesystem::path folder;
        std::uint64_t maxQuota = 0;     // bytes; 0: no quota check
        std::uint64_t maxFileSize = 0;  // bytes; 0: one file per base name up to the roll-over size
        bool daySplit = true;
        bool hourSplit = false;
        std::uint64_t rollOverSize = kLogFileRollOverSize;  // bytes, with maxFileSize 0
    };
    // Runs a quota check; by default on a thread of its own, which the last copy
    // of the logger waits for (the check runs the kernel library's code, which
    // may be unloaded after the kernel ends).
    using QuotaRunner = std::function<void(std::function<void()>)>;

    explicit CFolderLogger(Settings settings, LogClock clock = DefaultLogClock(), QuotaRunner runner = {});

    void operator()(std::int32_t entryID, std::int32_t level, const std::string& text) const;

    // The file the next line goes to (and the part number it settles on).
    std::filesystem::path CurrentFile(const boost::posix_time::ptime& now) const;

    // Deletes .txt files of the folder, oldest first, while the files older
    // than the current one add up to the quota or more; the current file,
    // newer ones and the kept ones are never deleted (nor counted): those
    // given, those of the folder's list of kept files and each day's first
    // file (of the files whose names begin with a date, the one of the day
    // that sorts first). The list forgets the files that are gone.
    static void CheckQuota(const std::filesystem::path& folder, const std::filesystem::path& currentFile,
                           std::uint64_t maxQuota, const std::vector<std::filesystem::path>& kept = {});
    // Adds the file to the folder's list of kept files.
    static void RecordKept(const std::filesystem::path& folder, const std::filesystem::path& file);

    // The quota the folder is held to: the maximum quota, raised to two files
    // of the size at which a file goes on in a next part; 0 stays 0.
    std::uint64_t QuotaInForce() const;

private:
    struct State {
        ~State();
        // Starts the check on a thread of its own once the previous one ended.
        void StartQuotaCheck(const std::function<void()>& check);

        std::recursive_mutex lock;
        std::optional<tqc::named_thread> quotaCheck;
        std::string baseName;
        int partNumber = -1;
        std::filesystem::path lastFile;
        boost::posix_time::ptime baseNameTime;  // not-a-date-time at first
        std::filesystem::path startFile;       // the file of the first line
        std::filesystem::path firstErrorFile;  // the file of the first error
    };

    Settings m_settings;
    LogClock m_clock;
    QuotaRunner m_runQuotaCheck;
    std::shared_ptr<State> m_state;
};

class CLoggerImpl::CFileLogger {
public:
    // Opens the file (appending or truncating) and writes "Qevra started".
    CFileLogger(std::filesystem::path file, bool append, LogClock clock = DefaultLogClock());
    void operator()(std::int32_t entryID, std::int32_t level, const std::string& text) const;

private:
    std::filesystem::path m_file;
    LogClock m_clock;
};

class CLoggerImpl::CStdCoutLogger {
public:
    explicit CStdCoutLogger(LogClock clock = DefaultLogClock()) : m_clock(std::move(clock)) {}
    void operator()(std::int32_t entryID, std::int32_t level, const std::string& text) const;

private:
    LogClock m_clock;
};

}  // namespace Qev
