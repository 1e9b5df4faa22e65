#include "common/files/recording_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace tqc {

namespace {

constexpr std::size_t kBufferBytes = std::size_t{256} << 10;
constexpr mode_t kPublicFileMode = 0666;  // less the umask
// Takes kept beside a file before a new one is refused.
constexpr unsigned kMostKeptTakes = 10000;

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

std::string SystemReason(int error)
{
    std::string reason = std::strerror(error);
    return reason;
}

constexpr const char* kAnotherRecording = "another recording of this process";

// The names being recorded in the process, as the files they lead to, each
// with its holder and the number of holds it took.
struct Holder {
    const void* id;
    std::string name;
    unsigned holds;
};
std::mutex& NamesLock()
{
    static std::mutex lock;
    return lock;
}
std::map<std::string, Holder>& HeldNames()
{
    static std::map<std::string, Holder> names;
    return names;
}

// The file a name leads to: its folder resolved, links followed.
std::string FileOfName(const std::string& path)
{
    std::error_code failed;
    std::filesystem::path absolute = std::filesystem::absolute(path, failed);
    if (failed)
        return path;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, failed);
    return failed ? absolute.lexically_normal().string() : resolved.string();
}

// The process other than this one that holds a lock of the file, as the
// user reads it ("process 1234 (QevConsole)"), from the system's table of
// locks; "another process" when the table does not tell, empty when the
// lock is this process's own.
std::string LockHolderOf(const struct stat& file)
{
    bool own = false;
    std::ifstream table("/proc/locks");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, access, device;
        long pid = 0;
        // "1: FLOCK  ADVISORY  WRITE 1234 00:2b:5678 0 EOF"; a waiter's line has "->" after the number.
        if (!(fields >> number >> kind) || kind != "FLOCK" || !(fields >> advisory >> access >> pid >> device))
            continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(device.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3 ||
            inode != static_cast<unsigned long long>(file.st_ino) || major != ::major(file.st_dev) ||
            minor != ::minor(file.st_dev) || pid <= 0)
            continue;
        if (pid == ::getpid()) {
            own = true;
            continue;
        }
        std::string program;
        std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), program);
        return "process " + std::to_string(pid) + (program.empty() ? "" : " (" + program + ")");
    }
    return own ? std::string() : std::string("another process");
}

// Whether the descriptor's file is locked by a take of another process (a
// shared lock is refused by its exclusive one); the holder when it is.
std::string HolderOfDescriptor(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return {};
    }
    if (errno != EWOULDBLOCK)
        return {};
    // A lock of this process's own is a take of a name it holds (HoldName).
    return LockHolderOf(status);
}

// The process whose live take is the file of that path; empty for none.
std::string LiveTakeHolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string holder = HolderOfDescriptor(fd);
    ::close(fd);
    return holder;
}

// The live files a take of the name may write: the name and its two partial forms.
std::vector<std::string> LiveFilesOf(const std::string& file)
{
    std::vector<std::string> files{file, file + RecordingFile::kPartialSuffix};
    const std::size_t slash = file.rfind('/');
    const std::size_t dot = file.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        files.push_back(file.substr(0, dot) + RecordingFile::kPartialSuffix + file.substr(dot));
    return files;
}

// The refusal of a name whose take another process writes; empty for none.
std::string LiveTakeRefusal(const std::string& file)
{
    for (const std::string& live : LiveFilesOf(file))
        if (const std::string holder = LiveTakeHolder(live); !holder.empty())
            return Quoted(file) + " is recorded by " + Quoted(holder) + " already";
    return {};
}

// Holds `file` (a FileOfName) for the holder; the refusal when another holds it.
std::string HoldName(const std::string& file, const void* id, const std::string& name)
{
    const std::lock_guard lock(NamesLock());
    auto& names = HeldNames();
    const auto found = names.find(file);
    if (found == names.end()) {
        names.emplace(file, Holder{id, name, 1});
        return {};
    }
    if (found->second.id != id)
        return Quoted(file) + " is recorded by " + Quoted(found->second.name) + " already";
    ++found->second.holds;
    return {};
}

void ReleaseName(const std::string& file) noexcept
{
    const std::lock_guard lock(NamesLock());
    auto& names = HeldNames();
    const auto found = names.find(file);
    if (found != names.end() && --found->second.holds == 0)
        names.erase(found);
}

}  // namespace

bool RecordingName::Hold(const std::string& path, const void* ownerId, const std::string& ownerName)
{
    Release();
    m_refusal.clear();
    if (path.empty())
        return true;
    const std::string file = FileOfName(path);
    m_refusal = HoldName(file, ownerId, ownerName);
    if (!m_refusal.empty())
        return false;
    // A take of another process's.
    m_refusal = LiveTakeRefusal(file);
    if (!m_refusal.empty()) {
        ReleaseName(file);
        return false;
    }
    m_held = file;
    m_ownerId = ownerId;
    return true;
}

void RecordingName::Release() noexcept
{
    if (!m_held.empty())
        ReleaseName(m_held);
    m_held.clear();
    m_ownerId = nullptr;
}

void RecordingFile::SetOwner(const void* id, const std::string& name)
{
    m_ownerId = id;
    m_ownerName = name;
}

bool RecordingFile::RefuseAsRecorded(const std::string& sentence)
{
    const std::lock_guard lock(m_failureLock);
    m_failed = true;
    m_failure = sentence;
    m_reason = "another recording writes it";
    errno = EBUSY;
    return false;
}

bool RecordingFile::RefuseAsLocked(int fd)
{
    struct stat status {};
    const std::string holder = ::fstat(fd, &status) == 0 ? LockHolderOf(status) : std::string();
    return RefuseAsRecorded(Quoted(m_target) + " is recorded by " + Quoted(holder.empty() ? kAnotherRecording : holder) +
                            " already");
}

bool RecordingFile::Hold(const std::string& path)
{
    Unhold();
    const std::string file = FileOfName(path);
    const std::string refusal =
        HoldName(file, m_ownerId ? m_ownerId : this, m_ownerName.empty() ? kAnotherRecording : m_ownerName);
    if (!refusal.empty())
        return RefuseAsRecorded(refusal);
    m_held = file;
    return true;
}

void RecordingFile::Unhold() noexcept
{
    if (!m_held.empty())
        ReleaseName(m_held);
    m_held.clear();
}

void RecordingFile::Notice(const std::string& text)
{
    m_notice += (m_notice.empty() ? "" : ".\n") + text;
}

RecordingFile::~RecordingFile()
{
    if (m_open)
        Finish();
    Unlock();
    Unhold();
}

std::string RecordingFile::Failure() const
{
    const std::lock_guard lock(m_failureLock);
    return m_failure;
}

std::string RecordingFile::Reason() const
{
    const std::lock_guard lock(m_failureLock);
    return m_reason;
}

std::string RecordingFile::TakeReport()
{
    const std::lock_guard lock(m_failureLock);
    if (m_failure.empty() || m_reported)
        return {};
    m_reported = true;
    return m_failure;
}

void RecordingFile::Fail(const std::string& reason)
{
    const std::lock_guard lock(m_failureLock);
    if (m_failed)
        return;
    m_failed = true;
    m_reported = false;
    m_reason = reason;
    m_failure = "Cannot write " + Quoted(m_written.empty() ? m_target : m_written) + ": " + reason;
}

void RecordingFile::FailWithErrno(int error) { Fail(SystemReason(error)); }

bool RecordingFile::Choose(const std::string& path, Target target, bool keepExtension, Mode mode)
{
    if (m_open)
        Finish();
    Unlock();
    Unhold();
    {
        const std::lock_guard lock(m_failureLock);
        m_failed = false;
        m_reported = false;
        m_failure.clear();
        m_reason.clear();
    }
    m_partial = false;
    m_seekable = true;
    m_targetExists = false;
    m_appending = false;
    m_device = false;
    m_buffer.clear();
    m_marks.clear();
    m_appended = m_onDisk = m_wholeOnDisk = m_lastMark = 0;
    m_wholes = m_wholesOnDisk = 0;
    m_records = m_recordsOnDisk = 0;
    m_target = path;
    m_written.clear();

    const auto refuse = [&](const std::string& sentence, int error) {
        const std::lock_guard lock(m_failureLock);
        m_failed = true;
        m_failure = sentence;
        m_reason = error ? SystemReason(error) : "it is not a regular file";
        errno = error;
        return false;
    };
    if (path.empty())
        return refuse("No file is named", ENOENT);
    // A link is followed: what it leads to is replaced.
    struct stat existing {};
    bool exists = ::lstat(path.c_str(), &existing) == 0;
    if (exists && S_ISLNK(existing.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved) {
            m_target = resolved;
            std::free(resolved);
            exists = ::stat(m_target.c_str(), &existing) == 0;
        } else {
            // A dangling link: the file it names is made.
            exists = false;
        }
    }
    const int lookup = exists ? 0 : errno;
    if (!exists && lookup != ENOENT)
        return refuse("Cannot open " + Quoted(path) + ": " + SystemReason(lookup), lookup);
    if (exists && S_ISDIR(existing.st_mode))
        return refuse(Quoted(path) + " is a folder, not a file", EISDIR);
    m_written = m_target;
    if (exists && !S_ISREG(existing.st_mode)) {
        if (target != Target::AcceptDevices)
            return refuse(Quoted(path) + " is not a regular file (a FIFO, a device or a socket)", 0);
        m_device = true;
        return Hold(m_target) && OpenWritten(true);
    }
    if (!Hold(m_target))
        return false;
    m_targetExists = exists;
    if (exists) {
        // A file the user may not write is not replaced either.
        if (::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0)
            return refuse("Cannot open " + Quoted(m_target) + ": " + SystemReason(errno), errno);
        if (const std::string refusal = LiveTakeRefusal(m_target); !refusal.empty())
            return RefuseAsRecorded(refusal);
    }
    if (mode == Mode::Append) {
        m_appending = true;
        return OpenWritten(false);
    }
    if (exists) {
        m_partial = true;
        m_written = m_target + kPartialSuffix;
        const std::size_t slash = m_target.rfind('/');
        const std::size_t dot = m_target.rfind('.');
        if (keepExtension && dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
            m_written = m_target.substr(0, dot) + kPartialSuffix + m_target.substr(dot);
        m_targetMode = existing.st_mode & 07777;
        m_targetUid = existing.st_uid;
        m_targetGid = existing.st_gid;
        if (!KeepEarlierTake())
            return false;
    }
    return OpenWritten(false);
}

// A take that an earlier recording left beside the file (a crash, a full
// disk) is moved aside, not written over.
bool RecordingFile::KeepEarlierTake()
{
    struct stat left {};
    if (::lstat(m_written.c_str(), &left) != 0 || !S_ISREG(left.st_mode))
        return true;  // nothing there, or what is no file refused when opened
    // Only a take nobody writes any more: a live one (its file locked) is
    // another process's, which is named. The lock is held through the move.
    const int taken = ::open(m_written.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (taken >= 0 && ::flock(taken, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        RefuseAsLocked(taken);
        ::close(taken);
        errno = EBUSY;
        return false;
    }
    const struct Closer {
        int fd;
        ~Closer()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } closer{taken};
    // The number goes after ".partial", before an extension that follows it.
    const std::size_t insert = m_written.rfind(kPartialSuffix) + std::strlen(kPartialSuffix);
    for (unsigned n = 1; n < kMostKeptTakes; ++n) {
        const std::string aside = m_written.substr(0, insert) + "." + std::to_string(n) + m_written.substr(insert);
        // Never over a take kept before.
        int moved = ::renameat2(AT_FDCWD, m_written.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the exclusive rename.
            struct stat taken {};
            if (::lstat(aside.c_str(), &taken) == 0)
                continue;
            moved = ::rename(m_written.c_str(), aside.c_str());
        }
        if (moved == 0) {
            Notice("The take an earlier recording left in " + Quoted(m_written) + " is kept as " + Quoted(aside));
            return true;
        }
        if (errno != EEXIST) {
            FailWithErrno(errno);
            return false;
        }
    }
    FailWithErrno(EEXIST);
    return false;
}

std::string RecordingFile::TakeNotice()
{
    std::string notice;
    notice.swap(m_notice);
    return notice;
}

bool RecordingFile::OpenWritten(bool device)
{
    int fd = -1;
    if (device) {
        // Read and write, so that a FIFO opens without waiting for a reader.
        fd = ::open(m_written.c_str(), O_RDWR | O_CLOEXEC);
    } else if (m_appending) {
        // Not a FIFO made meanwhile: that is refused below, not waited on.
        fd = ::open(m_written.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kPublicFileMode);
    } else if (m_partial) {
        // A take of an earlier run left here was moved aside; what a take
        // made meanwhile holds is emptied only once the lock is this one's.
        fd = ::open(m_written.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kPublicFileMode);
    } else {
        fd = ::open(m_written.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPublicFileMode);
    }
    const auto refuse = [&](int error, const std::string& sentence) {
        Unlock();
        if (fd >= 0)
            ::close(fd);
        const std::lock_guard lock(m_failureLock);
        m_failed = true;
        m_failure = sentence.empty() ? "Cannot open " + Quoted(m_written) + ": " + SystemReason(error) : sentence;
        m_reason = error ? SystemReason(error) : "it is not a regular file";
        errno = error;
        return false;
    };
    if (fd < 0)
        return refuse(errno, {});
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        return refuse(errno, {});
    if (!device && !S_ISREG(opened.st_mode))
        return refuse(0, Quoted(m_written) + " is not a regular file (a FIFO, a device or a socket)");
    if (!device && !LockWritten(fd)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    if (m_partial && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        Unlock();
        return refuse(error, {});
    }
    if (m_partial) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::fchmod(fd, m_targetMode) != 0)
            return refuse(errno, {});
        // The owner stays where it may (a process of another user cannot give files away).
        if (::fchown(fd, m_targetUid, m_targetGid) != 0 && errno != EPERM)
            return refuse(errno, {});
    }
    if (m_appending) {
        // What the file holds is whole: a failed take is cut back to it.
        const int flags = ::fcntl(fd, F_GETFL);
        const off_t end = ::lseek(fd, 0, SEEK_END);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || end < 0)
            return refuse(errno, {});
        m_appended = m_onDisk = m_wholeOnDisk = m_lastMark = m_appendedTo = static_cast<std::uint64_t>(end);
    }
    m_seekable = S_ISREG(opened.st_mode) || ::lseek(fd, 0, SEEK_CUR) >= 0;
    m_fd = fd;
    m_open = true;
    m_buffer.reserve(kBufferBytes);
    m_lastCheckpoint = std::chrono::steady_clock::now();
    return true;
}

// The live file locked for the take's life, on a descriptor of its own: a
// take of another process that locked it first is refused, named.
bool RecordingFile::LockWritten(int fd)
{
    Unlock();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK)
            return RefuseAsLocked(fd);
        const std::lock_guard lock(m_failureLock);
        m_failed = true;
        m_failure = "Cannot lock " + Quoted(m_written) + ": " + SystemReason(error);
        m_reason = SystemReason(error);
        errno = error;
        return false;
    }
    m_lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    return true;
}

void RecordingFile::Unlock() noexcept
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
}

bool RecordingFile::Open(const std::string& path, Target target, Mode mode)
{
    if (Choose(path, target, false, mode))
        return true;
    Unlock();
    Unhold();
    return false;
}

bool RecordingFile::Prepare(const std::string& path, bool keepExtension)
{
    if (!Choose(path, Target::RegularOnly, keepExtension, Mode::Take)) {
        Unlock();
        Unhold();
        return false;
    }
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!closed)
        FailWithErrno(errno);
    return closed;
}

bool RecordingFile::WriteOut(const char* bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t wrote = ::write(m_fd, bytes, count);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            const int error = wrote < 0 ? errno : EIO;
            FailWithErrno(error);
            CutBackToWhole();
            return false;
        }
        bytes += wrote;
        count -= static_cast<std::size_t>(wrote);
        m_onDisk += static_cast<std::uint64_t>(wrote);
    }
    ReachMarks();
    return true;
}

// The wholes that are now on disk.
void RecordingFile::ReachMarks() noexcept
{
    const auto reached = std::upper_bound(m_marks.begin(), m_marks.end(), m_onDisk,
                                          [](std::uint64_t at, const Mark& mark) { return at < mark.end; });
    if (reached != m_marks.begin()) {
        m_wholeOnDisk = (reached - 1)->end;
        m_wholesOnDisk = (reached - 1)->wholes;
        m_recordsOnDisk = (reached - 1)->records;
        m_marks.erase(m_marks.begin(), reached);
    }
}

void RecordingFile::CutBackToWhole() noexcept
{
    ReachMarks();
    m_marks.clear();
    m_buffer.clear();
    // What reached the file past its last whole is no part of the recording.
    if (m_seekable && m_onDisk > m_wholeOnDisk && ::ftruncate(m_fd, static_cast<off_t>(m_wholeOnDisk)) == 0) {
        m_onDisk = m_wholeOnDisk;
        ::lseek(m_fd, 0, SEEK_END);
    }
}

bool RecordingFile::Append(const void* bytes, std::size_t count)
{
    if (!m_open || m_failed || m_fd < 0)
        return false;
    const char* at = static_cast<const char*>(bytes);
    m_appended += count;
    if (m_buffer.empty() && count >= kBufferBytes)
        return WriteOut(at, count);
    m_buffer.insert(m_buffer.end(), at, at + count);
    if (m_buffer.size() < kBufferBytes)
        return true;
    // A full buffer goes to the file up to its last whole, so that the file
    // ends with a whole record (a line that a reader takes as cut short
    // otherwise); the rest waits for its record's end.
    const std::uint64_t whole = m_lastMark > m_onDisk ? m_lastMark - m_onDisk : 0;
    const std::size_t cut = whole > 0 && whole < m_buffer.size() ? static_cast<std::size_t>(whole) : m_buffer.size();
    const bool wrote = WriteOut(m_buffer.data(), cut);
    if (!wrote)
        return false;
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(cut));
    return true;
}

void RecordingFile::MarkWhole()
{
    if (m_failed)
        return;
    ++m_records;
    MarkHeader();
}

void RecordingFile::MarkHeader()
{
    if (m_failed)
        return;
    ++m_wholes;
    m_lastMark = m_appended;
    if (m_onDisk >= m_appended) {
        m_wholeOnDisk = m_appended;
        m_wholesOnDisk = m_wholes;
        m_recordsOnDisk = m_records;
    } else if (!m_marks.empty() && m_marks.back().end == m_appended) {
        m_marks.back().wholes = m_wholes;
        m_marks.back().records = m_records;
    } else {
        m_marks.push_back({m_appended, m_wholes, m_records});
    }
}

bool RecordingFile::Flush()
{
    if (!m_open || m_failed || m_fd < 0)
        return false;
    if (m_buffer.empty())
        return true;
    const bool wrote = WriteOut(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    return wrote;
}

bool RecordingFile::WriteAt(std::uint64_t offset, const void* bytes, std::size_t count)
{
    if (!m_open || m_fd < 0)
        return false;
    if (!m_failed && !Flush())
        return false;
    const char* at = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t wrote = ::pwrite(m_fd, at, count, static_cast<off_t>(offset));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            FailWithErrno(wrote < 0 ? errno : EIO);
            return false;
        }
        at += wrote;
        count -= static_cast<std::size_t>(wrote);
        offset += static_cast<std::uint64_t>(wrote);
    }
    return true;
}

bool RecordingFile::Rewind(std::uint64_t offset)
{
    if (!m_open || m_failed || m_fd < 0 || !Flush())
        return false;
    if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        FailWithErrno(errno);
        return false;
    }
    m_marks.clear();
    m_appended = m_onDisk = m_wholeOnDisk = m_lastMark = offset;
    // From the start: what was written is written over.
    if (offset == 0)
        m_wholes = m_wholesOnDisk = m_records = m_recordsOnDisk = 0;
    return true;
}

bool RecordingFile::EndHere()
{
    if (!m_open || m_failed || m_fd < 0 || !Flush())
        return false;
    if (m_seekable && ::ftruncate(m_fd, static_cast<off_t>(m_onDisk)) != 0) {
        FailWithErrno(errno);
        return false;
    }
    return true;
}

bool RecordingFile::CheckpointDue()
{
    if (!m_open || m_failed)
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastCheckpoint < kCheckpointPeriod)
        return false;
    m_lastCheckpoint = now;
    return true;
}

bool RecordingFile::Finish()
{
    if (!m_open)
        return !m_failed;
    if (!m_failed && m_fd >= 0 && Flush() && m_appended > m_lastMark)
        MarkWhole();  // what came after the last mark ended whole
    // A take that holds no record replaces nothing.
    const bool holdsRecord = m_recordsOnDisk > 0;
    if (m_fd >= 0) {
        // A take that replaces a file is on disk before it does.
        if (!m_failed && m_partial && holdsRecord && ::fsync(m_fd) != 0)
            FailWithErrno(errno);
        if (::close(m_fd) != 0)
            FailWithErrno(errno);
        m_fd = -1;
    }
    m_open = false;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    if (m_partial && !holdsRecord) {
        ::unlink(m_written.c_str());
        Notice("The take held no whole record: " + Quoted(m_target) + " is kept as it was");
    } else if (m_partial && !m_failed && ::rename(m_written.c_str(), m_target.c_str()) != 0) {
        FailWithErrno(errno);
    }
    if (m_partial && holdsRecord && m_failed) {
        // Refused: what it left beside the file goes, the file stays.
        ::unlink(m_written.c_str());
        Notice("The take was refused (" + Reason() + "): " + Quoted(m_written) + " is removed and " +
               Quoted(m_target) + " is kept as it was");
    } else if (!m_partial && m_failed && !holdsRecord && !m_appending && !m_device) {
        ::unlink(m_written.c_str());
        Notice("The take held no whole record: " + Quoted(m_written) + " is removed");
    }
    Unlock();
    Unhold();
    return !m_failed;
}

void RecordingFile::Discard() noexcept
{
    if (!m_open)
        return;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_open = false;
    m_buffer.clear();
    struct stat written {};
    // Appended to: the file as it was before the take.
    if (m_appending)
        static_cast<void>(::truncate(m_written.c_str(), static_cast<off_t>(m_appendedTo)));
    else if (::lstat(m_written.c_str(), &written) == 0 && S_ISREG(written.st_mode))
        ::unlink(m_written.c_str());
    Unlock();
    Unhold();
}

}  // namespace tqc
