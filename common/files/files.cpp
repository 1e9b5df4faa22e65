#include "common/files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>

#include "common/base/exceptions.h"
#include "common/base/system_error.h"
#include "common/base/win32.h"
#include "common/files/file_descriptor.h"
#include "common/files/memory_blocks.h"
#include "common/files/paths.h"
#include "common/text/log_text.h"

namespace tqc {

namespace {

constexpr mode_t kPublicFileMode = 0666;   // less the umask
constexpr mode_t kPrivateFileMode = 0600;

// Largest file a CTQString or CTQLocalMem can hold (lengths are signed 32-bit,
// and the string's block adds its header).
constexpr std::uint64_t kMaxTextFile = std::numeric_limits<std::int32_t>::max() - 64;

bool FailWithErrno()
{
    qev::SetLastErrorFromErrno(errno);
    return false;
}

bool FailWith(DWORD code)
{
    SetLastError(code);
    return false;
}

// A file opened for a whole-file read or write.
class File {
 public:
    File(const char* path, int flags, mode_t mode = 0) noexcept : m_fd(::open(path, flags | O_CLOEXEC, mode)) {}

    bool IsOpen() const noexcept { return m_fd.IsOpen(); }
    int Get() const noexcept { return m_fd.Get(); }

    bool Stat(struct stat& info) const noexcept { return ::fstat(m_fd.Get(), &info) == 0 || FailWithErrno(); }

    // The size of a regular file; false (with the last error set) for anything else.
    bool GetRegularSize(std::uint64_t& size) const noexcept
    {
        struct stat info {};
        if (!Stat(info))
            return false;
        if (!S_ISREG(info.st_mode)) {
            // Told apart as OpenRegularFileStream tells them apart.
            errno = S_ISDIR(info.st_mode) ? EISDIR : 0;
            return FailWith(ERROR_ACCESS_DENIED);
        }
        size = static_cast<std::uint64_t>(info.st_size);
        return true;
    }

    // Reads exactly n bytes; false when the file ends early or a read fails.
    bool ReadAll(void* buffer, std::uint64_t n) const noexcept
    {
        auto* bytes = static_cast<char*>(buffer);
        while (n > 0) {
            const ssize_t got = ::read(m_fd.Get(), bytes, n);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return FailWithErrno();
            if (got == 0)
                return FailWith(ERROR_HANDLE_EOF);
            bytes += got;
            n -= static_cast<std::uint64_t>(got);
        }
        return true;
    }

    bool WriteAll(const void* buffer, std::uint64_t n) const noexcept
    {
        const auto* bytes = static_cast<const char*>(buffer);
        while (n > 0) {
            const ssize_t put = ::write(m_fd.Get(), bytes, n);
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return FailWithErrno();
            bytes += put;
            n -= static_cast<std::uint64_t>(put);
        }
        return true;
    }

    bool SetMode(mode_t mode) const noexcept { return ::fchmod(m_fd.Get(), mode) == 0 || FailWithErrno(); }

    // Makes what was written durable before the file takes another's place.
    bool Sync() const noexcept { return ::fsync(m_fd.Get()) == 0 || FailWithErrno(); }

    // Closes now, so that a failure to flush counts.
    bool Close() noexcept { return m_fd.Close() || FailWithErrno(); }

 private:
    detail::FileDescriptor m_fd;
};

// Opens a file for a whole-file read and gives its size when it holds at most `limit` bytes.
bool OpenForRead(File& file, std::uint64_t limit, std::uint64_t& size)
{
    if (!file.IsOpen())
        return FailWithErrno();
    if (!file.GetRegularSize(size))
        return false;
    return size <= limit || FailWith(ERROR_FILE_TOO_LARGE);
}

bool WriteWholeFile(const void* buffer, std::size_t size, const CTQString& path, mode_t mode)
{
    if (!buffer)
        return FailWith(ERROR_INVALID_PARAMETER);
    File file(path.GetString(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (!file.IsOpen())
        return FailWithErrno();
    // A private file is private whether or not it existed before.
    if (mode == kPrivateFileMode && !file.SetMode(mode))
        return false;
    return file.WriteAll(buffer, size) && file.Close();
}

bool WriteGlobalBlock(HGLOBAL handle, std::size_t size, const CTQString& path, mode_t mode)
{
    const void* data = GlobalLock(handle);
    if (!data)
        return false;
    if (size > GlobalSize(handle)) {
        GlobalUnlock(handle);
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    const bool written = WriteWholeFile(data, size, path, mode);
    const DWORD error = GetLastError();
    GlobalUnlock(handle);
    SetLastError(error);
    return written;
}

// Creates `path` if it does not exist, following no link; 1 created, 0 taken, -1 failed.
int CreateNewFile(const CTQString& path, mode_t mode)
{
    File file(path.GetString(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    if (file.IsOpen())
        return file.Close() ? 1 : -1;
    if (errno == EEXIST)
        return 0;
    FailWithErrno();
    return -1;
}

}  // namespace

bool FileExists(const CTQString& path)
{
    struct stat info {};
    return ::stat(path.GetString(), &info) == 0 || FailWithErrno();
}

std::int64_t GetFileSize(const CTQString& path)
{
    File file(path.GetString(), O_RDONLY | O_NONBLOCK);
    struct stat info {};
    if (!file.IsOpen()) {
        FailWithErrno();
        return -1;
    }
    if (!file.Stat(info))
        return -1;
    if (S_ISDIR(info.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    return static_cast<std::int64_t>(info.st_size);
}

bool CreateDirectoryTree(const CTQString& path, mode_t mode)
{
    int separator = path.GetLength() - 1;
    while (separator >= 0 && !IsPathSeparator(path.GetString()[separator]))
        --separator;
    if (separator >= 1)
        CreateDirectoryTree(path.Left(separator), mode);
    if (::mkdir(path.GetString(), mode) == 0)
        return true;
    return errno == EEXIST ? FailWith(ERROR_ALREADY_EXISTS) : FailWithErrno();
}

CTQString GetTempFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return CTQString(folder && *folder ? folder : "/tmp");
}

bool CreateTempFileName(CTQString& name, const char* folder, const char* prefix, const char* extension)
{
    constexpr unsigned kNames = 0x10000;  // four hexadecimal digits
    const CTQString base = CombinePath(folder && *folder ? CTQString(folder) : GetTempFolder(),
                                       CTQString(prefix ? prefix : "~TQ"));
    if (!extension)
        extension = ".TMP";
    // Start at a random name and go through all of them in turn: every name is
    // tried once, and an unpredictable start keeps collisions rare.
    const unsigned start = std::random_device{}() % kNames;
    for (unsigned i = 0; i < kNames; ++i) {
        CTQString candidate;
        candidate.Format("%s%04X%s", base.GetString(), (start + i) % kNames, extension);
        const int created = CreateNewFile(candidate, kPrivateFileMode);
        if (created < 0)
            return false;
        if (created > 0) {
            name = candidate;
            return true;
        }
    }
    return FailWith(ERROR_FILE_EXISTS);
}

bool MakeUniqueFileName(const CTQString& folder, const CTQString& name, int digits, CTQString& path)
{
    constexpr int kMaxCounter = 999999;
    if (!FileExists(folder))
        return false;
    const CTQString valid = MakeValidFileName(name);
    const int dot = valid.ReverseFind('.');
    const CTQString stem = CombinePath(folder, dot < 0 ? valid : valid.Left(dot));
    const CTQString extension = dot < 0 ? CTQString() : valid.Mid(dot);
    const int width = digits > 0 ? digits : 0;
    // The counters that fit the digits (no digits: counters of any width).
    int limit = width > 0 ? 1 : kMaxCounter + 1;
    for (int i = 0; i < width && limit <= kMaxCounter; ++i)
        limit *= 10;
    limit = std::min(limit - 1, kMaxCounter);

    CTQString candidate = CTQString::Concat(stem, extension);
    for (int counter = 1;; ++counter) {
        const int created = CreateNewFile(candidate, kPublicFileMode);
        if (created < 0)
            return false;
        if (created > 0) {
            path = candidate;
            return true;
        }
        if (counter > limit)
            return FailWith(ERROR_FILE_EXISTS);
        candidate.Format("%s%0*i%s", stem.GetString(), width, counter, extension.GetString());
    }
}

bool ReadFileToMem(const CTQString& path, CTQLocalMem& block)
{
    File file(path.GetString(), O_RDONLY | O_NONBLOCK);
    std::uint64_t size = 0;
    if (!OpenForRead(file, kMaxTextFile, size))
        return false;
    block.Allocate(static_cast<std::int32_t>(size), nullptr);
    return file.ReadAll(block.GetData(), size);
}

bool ReadFileToGlobalMem(const CTQString& path, HGLOBAL& handle, std::uint64_t* size)
{
    File file(path.GetString(), O_RDONLY | O_NONBLOCK);
    std::uint64_t fileSize = 0;
    if (!OpenForRead(file, std::numeric_limits<SIZE_T>::max(), fileSize))
        return false;
    CTQGlobalMem block(GMEM_MOVEABLE, static_cast<SIZE_T>(fileSize));
    const bool read = file.ReadAll(block.Lock(), fileSize);
    block.Unlock();
    if (!read)
        return false;
    handle = block.Detach();
    if (size)
        *size = fileSize;
    return true;
}

bool ReadFileToString(const CTQString& path, CTQString& text)
{
    File file(path.GetString(), O_RDONLY | O_NONBLOCK);
    std::uint64_t size = 0;
    if (!OpenForRead(file, kMaxTextFile, size))
        return false;
    const bool read = file.ReadAll(text.GetBuffer(static_cast<int>(size)), size);
    text.ReleaseBuffer(read ? -1 : 0);
    return read;
}

bool ReadRegularFile(const char* path, std::string& bytes, std::uint64_t limit)
{
    bytes.clear();
    File file(path, O_RDONLY | O_NONBLOCK);
    std::uint64_t size = 0;
    if (!OpenForRead(file, limit, size))
        return false;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return FailWithErrno();
        if (got == 0)
            return true;
        if (bytes.size() + static_cast<std::uint64_t>(got) > limit)
            return FailWith(ERROR_FILE_TOO_LARGE);
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

std::FILE* OpenRegularFileStream(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        FailWithErrno();
        return nullptr;
    }
    struct stat info {};
    const int flags = ::fcntl(fd, F_GETFL);
    std::FILE* stream = nullptr;
    int error = 0;
    if (::fstat(fd, &info) != 0 || flags < 0) {
        error = errno;
        FailWithErrno();
    } else if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : 0;
        FailWith(ERROR_ACCESS_DENIED);
    } else if (::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !(stream = ::fdopen(fd, "rb"))) {
        error = errno;
        FailWithErrno();
    }
    if (!stream) {
        ::close(fd);
        errno = error;
    }
    return stream;
}

std::FILE* OpenRegularFileForWriting(const char* path, bool append)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0), kPublicFileMode);
    if (fd < 0) {
        // A FIFO without a reader answers ENXIO at once: refused like any FIFO.
        if (errno == ENXIO) {
            errno = 0;
            FailWith(ERROR_ACCESS_DENIED);
        } else {
            FailWithErrno();
        }
        return nullptr;
    }
    struct stat info {};
    const int flags = ::fcntl(fd, F_GETFL);
    std::FILE* stream = nullptr;
    int error = 0;
    if (::fstat(fd, &info) != 0 || flags < 0) {
        error = errno;
        FailWithErrno();
    } else if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : 0;
        FailWith(ERROR_ACCESS_DENIED);
    } else if ((!append && ::ftruncate(fd, 0) != 0) || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
               !(stream = ::fdopen(fd, append ? "ab" : "wb"))) {
        error = errno;
        FailWithErrno();
    }
    if (!stream) {
        ::close(fd);
        errno = error;
    }
    return stream;
}

bool CheckRegularFile(const char* path)
{
    std::FILE* stream = OpenRegularFileStream(path);
    if (!stream)
        return false;
    std::fclose(stream);
    return true;
}

std::string RegularFileFailureText(const std::string& path)
{
    const int error = errno;
    const DWORD code = GetLastError();
    const std::string quoted = "\"" + path + "\"";
    if (path.empty())
        return "No file is named";
    if (error == EISDIR)
        return quoted + " is a folder, not a file";
    if (code == ERROR_ACCESS_DENIED && error == 0)
        return quoted + " is not a regular file (a FIFO, a device or a socket)";
    if (code == ERROR_FILE_TOO_LARGE)
        return quoted + " is too large";
    std::string reason = GetSystemErrorText(code);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    return "Cannot open " + quoted + ": " + reason;
}

std::string FileNamedForUser(const std::string& given)
{
    std::string text = "\"" + QuotedValue(given) + "\"";
    std::error_code failed;
    const std::filesystem::path resolved = std::filesystem::absolute(given, failed).lexically_normal();
    if (!given.empty() && !failed && resolved.string() != given)
        text += " (resolved: \"" + QuotedValue(resolved.string()) + "\")";
    return text;
}

std::string FileFailureText(const std::string& what, const std::string& given, int error)
{
    return what + " " + FileNamedForUser(given) + ": " + std::strerror(error);
}

std::string RegularFileRefusal(const std::string& path)
{
    if (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)
        return {};
    return RegularFileFailureText(path);
}

namespace {

std::string SystemText(int error) { return std::strerror(error); }

}  // namespace

std::string FileReadRefusal(const std::string& path)
{
    if (path.empty())
        return "no file is named";
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return SystemText(errno);
    if (S_ISDIR(status.st_mode))
        return "it is a folder, not a file";
    if (!S_ISREG(status.st_mode))
        return "it is not a regular file (a FIFO, a device or a socket)";
    if (::access(path.c_str(), R_OK) != 0)
        return SystemText(errno);
    return {};
}

std::string FileWriteRefusal(const std::string& path)
{
    if (path.empty())
        return "no file is named";
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return "it is a folder, not a file";
        if (!S_ISREG(status.st_mode))
            return "it is not a regular file (a FIFO, a device or a socket)";
        if (::access(path.c_str(), W_OK) != 0)
            return SystemText(errno);
    } else if (errno != ENOENT && errno != ENOTDIR) {
        return SystemText(errno);
    }
    std::error_code failed;
    std::filesystem::path folder = std::filesystem::absolute(path, failed).lexically_normal().parent_path();
    if (failed || folder.empty())
        folder = ".";
    const std::string quoted = "the folder \"" + QuotedValue(folder.string()) + "\"";
    struct stat folderStatus {};
    if (::stat(folder.c_str(), &folderStatus) != 0)
        return errno == ENOENT ? quoted + " does not exist" : quoted + ": " + SystemText(errno);
    if (!S_ISDIR(folderStatus.st_mode))
        return quoted + " is not a folder";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return quoted + ": " + SystemText(errno);
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) == 0) {
        if (disk.f_flag & ST_RDONLY)
            return quoted + " is on a disk mounted read-only";
        // A file system of no blocks (/proc, /sys) is not full.
        if (disk.f_blocks > 0 && disk.f_bavail == 0)
            return "the disk that holds " + quoted + " is full";
    }
    return {};
}

bool WriteFileFromMem(const void* buffer, std::size_t size, const CTQString& path)
{
    return WriteWholeFile(buffer, size, path, kPublicFileMode);
}

bool ReplaceFileFromMem(const void* buffer, std::size_t size, const CTQString& path)
{
    if (!buffer)
        return FailWith(ERROR_INVALID_PARAMETER);
    return ReplaceFileThrough(path, [&](const CTQString& temporary) {
        File file(temporary.GetString(), O_WRONLY | O_NOFOLLOW);
        return (file.IsOpen() || FailWithErrno()) && file.WriteAll(buffer, size) && file.Sync() && file.Close();
    });
}

bool ReplaceFileThrough(const CTQString& path, const std::function<bool(const CTQString& temporary)>& write)
{
    ReplacingFile replacement;
    if (!replacement.Prepare(path, false))
        return false;
    // A writer that fails without saying why leaves a reason all the same.
    SetLastError(ERROR_SUCCESS);
    if (!write(replacement.TemporaryName())) {
        if (GetLastError() == ERROR_SUCCESS)
            SetLastError(ERROR_WRITE_FAULT);
        replacement.Abandon();
        return false;
    }
    return replacement.Commit();
}

// ---- ReplacingFile -----------------------------------------------------------

namespace {

// The files a save of `target` left beside it when its process died before
// the rename ("<name>.<8 hex digits>.tmp"): the next save of that name
// removes them.
void RemoveStrayTemporariesOf(const CTQString& target)
{
    const std::string path = target.GetString();
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    constexpr std::size_t kHexDigits = 8;
    const std::string suffix = ".tmp";
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + kHexDigits + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const bool hex = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                                     name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
        struct stat stray {};
        const std::string strayPath = folder + "/" + name;
        if (hex && ::lstat(strayPath.c_str(), &stray) == 0 && S_ISREG(stray.st_mode))
            ::unlink(strayPath.c_str());
    }
    ::closedir(listing);
}

}  // namespace

void RemoveStrayTemporaries(const CTQString& path)
{
    if (path.IsEmpty())
        return;
    // The saves of a link write beside what it leads to.
    char* resolved = ::realpath(path.GetString(), nullptr);
    if (resolved) {
        RemoveStrayTemporariesOf(CTQString(resolved));
        std::free(resolved);
    } else {
        RemoveStrayTemporariesOf(path);
    }
}

ReplacingFile::~ReplacingFile() { Abandon(); }

bool ReplacingFile::Prepare(const CTQString& path, bool keepContent)
{
    Abandon();
    if (path.IsEmpty())
        return FailWith(ERROR_INVALID_PARAMETER);
    // A link is kept: what it leads to is replaced.
    CTQString target = path;
    struct stat existing {};
    bool exists = ::lstat(path.GetString(), &existing) == 0;
    if (exists && S_ISLNK(existing.st_mode)) {
        char* resolved = ::realpath(path.GetString(), nullptr);
        if (!resolved)
            return FailWithErrno();
        target = resolved;
        std::free(resolved);
        exists = ::stat(target.GetString(), &existing) == 0;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        errno = S_ISDIR(existing.st_mode) ? EISDIR : 0;
        return FailWith(ERROR_ACCESS_DENIED);
    }

    RemoveStrayTemporariesOf(target);
    // The new content goes to a file of its own beside the target, which then
    // takes the target's place in one step.
    CTQString temporary;
    int created = 0;
    for (int attempt = 0; attempt < 16 && created == 0; ++attempt) {
        temporary.Format("%s.%08x.tmp", target.GetString(), static_cast<unsigned>(std::random_device{}()));
        created = CreateNewFile(temporary, kPublicFileMode);
    }
    if (created <= 0)
        return created == 0 ? FailWith(ERROR_FILE_EXISTS) : false;
    bool ready = true;
    if (exists) {
        File file(temporary.GetString(), O_WRONLY | O_NOFOLLOW);
        ready = (file.IsOpen() || FailWithErrno()) && file.SetMode(existing.st_mode & 07777);
        // The owner stays where it may (a process of another user cannot give files away).
        if (ready && ::fchown(file.Get(), existing.st_uid, existing.st_gid) != 0 && errno != EPERM)
            ready = FailWithErrno();
        if (ready && keepContent) {
            File old(target.GetString(), O_RDONLY | O_NONBLOCK);
            char buffer[65536];
            ssize_t got = 0;
            ready = old.IsOpen() || FailWithErrno();
            while (ready && ((got = ::read(old.Get(), buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)))
                ready = got < 0 || file.WriteAll(buffer, static_cast<std::size_t>(got));
            ready = ready && (got == 0 || FailWithErrno());
        }
        ready = ready && file.Close();
    }
    m_target = target;
    m_temporary = temporary;
    if (!ready) {
        const DWORD error = GetLastError();
        Abandon();
        SetLastError(error);
    }
    return ready;
}

bool ReplacingFile::Open(const CTQString& path, bool keepContent)
{
    if (!Prepare(path, keepContent))
        return false;
    // Read and write anywhere (a header patched at the end), starting at the end.
    m_stream = std::fopen(m_temporary.GetString(), "r+b");
    if (m_stream && std::fseek(m_stream, 0, SEEK_END) != 0) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    if (!m_stream) {
        FailWithErrno();
        const DWORD error = GetLastError();
        Abandon();
        SetLastError(error);
        return false;
    }
    return true;
}

bool ReplacingFile::Commit()
{
    if (m_temporary.IsEmpty())
        return FailWith(ERROR_INVALID_PARAMETER);
    bool written = true;
    if (m_stream) {
        written = (std::fflush(m_stream) == 0 && ::fsync(::fileno(m_stream)) == 0) || FailWithErrno();
        written = (std::fclose(m_stream) == 0 || FailWithErrno()) && written;
        m_stream = nullptr;
    }
    if (written && ::rename(m_temporary.GetString(), m_target.GetString()) == 0) {
        m_temporary = CTQString();
        m_target = CTQString();
        return true;
    }
    if (written)
        FailWithErrno();
    const DWORD error = GetLastError();
    Abandon();
    SetLastError(error);
    return false;
}

void ReplacingFile::Abandon() noexcept
{
    if (m_stream)
        std::fclose(m_stream);
    m_stream = nullptr;
    if (!m_temporary.IsEmpty())
        ::unlink(m_temporary.GetString());
    m_temporary = CTQString();
    m_target = CTQString();
}

bool WriteFileFromGlobalMem(HGLOBAL handle, std::size_t size, const CTQString& path)
{
    return WriteGlobalBlock(handle, size, path, kPublicFileMode);
}

bool WriteStringToFile(const CTQString& path, const CTQString& text)
{
    return WriteWholeFile(text.GetString(), static_cast<std::size_t>(text.GetLength()), path, kPublicFileMode);
}

bool ScrambleBytes(const void* source, void* destination, std::size_t length, const char* key) noexcept
{
    const std::size_t keyLength = key ? std::strlen(key) : 0;
    if (keyLength == 0)
        return FailWith(ERROR_INVALID_PARAMETER);
    const auto* in = static_cast<const unsigned char*>(source);
    auto* out = static_cast<unsigned char*>(destination);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<unsigned char>(static_cast<unsigned char>(key[i % keyLength]) ^ in[i]);
    return true;
}

bool ReadScrambledFile(const CTQString& path, CTQString& text, const char* key)
{
    if (!key || !*key)
        return FailWith(ERROR_INVALID_PARAMETER);
    HGLOBAL handle = nullptr;
    std::uint64_t size = 0;
    if (!ReadFileToGlobalMem(path, handle, &size))
        return false;
    CTQGlobalMem block;
    block.Attach(handle);
    if (size > kMaxTextFile)
        return FailWith(ERROR_FILE_TOO_LARGE);
    ScrambleBytes(block.Lock(), text.GetBuffer(static_cast<int>(size)), size, key);
    text.ReleaseBuffer();
    block.Unlock();
    return true;
}

bool WriteScrambledFile(const CTQString& path, const CTQString& text, const char* key)
{
    if (!key || !*key)
        return FailWith(ERROR_INVALID_PARAMETER);
    const auto size = static_cast<std::size_t>(text.GetLength());
    CTQGlobalMem block(GMEM_MOVEABLE, size);
    ScrambleBytes(text.GetString(), block.Lock(), size, key);
    block.Unlock();
    return WriteGlobalBlock(block.GetHandle(), size, path, kPrivateFileMode);
}

}  // namespace tqc
