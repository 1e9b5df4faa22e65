#include "common/files/file_find.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "common/base/exceptions.h"
#include "common/files/file_descriptor.h"
#include "common/files/files.h"
#include "common/files/paths.h"

namespace {

constexpr DWORD kFileMask = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL;

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochDifference = 11644473600;

FILETIME ToFileTime(std::int64_t seconds, std::uint32_t nanoseconds) noexcept
{
    const auto ticks = static_cast<std::uint64_t>((seconds + kEpochDifference) * 10'000'000 + nanoseconds / 100);
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

FILETIME ToFileTime(const statx_timestamp& t) noexcept
{
    return ToFileTime(t.tv_sec, t.tv_nsec);
}

bool IsDotsText(const char* name) noexcept
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

DWORD MaskFromFlags(DWORD flags) noexcept
{
    DWORD mask = 0;
    if (flags & TQFF_FILES)
        mask |= kFileMask;
    if (flags & TQFF_FOLDERS)
        mask |= FILE_ATTRIBUTE_DIRECTORY;
    if (flags & TQFF_SYSTEM)
        mask |= FILE_ATTRIBUTE_SYSTEM;
    if (flags & TQFF_HIDDEN)
        mask |= FILE_ATTRIBUTE_HIDDEN;
    return mask;
}

// The attribute bits of an entry from the modes of the entry itself and, for a
// link, of what it leads to (0 when it leads nowhere).
DWORD AttributesOf(const char* name, mode_t entryMode, mode_t targetMode) noexcept
{
    DWORD attributes = 0;
    mode_t mode = entryMode;
    if (S_ISLNK(entryMode)) {
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        mode = targetMode ? targetMode : S_IFREG | S_IWUSR;
    }
    if (S_ISDIR(mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (S_ISREG(mode))
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    else
        attributes |= FILE_ATTRIBUTE_SYSTEM;
    if (!S_ISDIR(mode) && !(mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (name[0] == '.' && !IsDotsText(name))
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes;
}

bool Accepts(DWORD attributes, const char* name, DWORD mask, DWORD dots) noexcept
{
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool passes = (!(mask & FILE_ATTRIBUTE_DIRECTORY) && !folder && (attributes & FILE_ATTRIBUTE_ARCHIVE)) ||
                        (attributes & mask) != 0;
    return passes && !(dots == 0 && folder && IsDotsText(name));
}

// Fills the record of the entry `name` of the open folder; false when it is gone.
bool ReadEntry(int folder, const char* name, TQFindData& data) noexcept
{
    struct statx entry {};
    if (::statx(folder, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &entry) != 0)
        return false;
    mode_t targetMode = 0;
    std::uint64_t size = entry.stx_size;
    if (S_ISLNK(entry.stx_mode)) {
        struct stat target {};
        if (::fstatat(folder, name, &target, 0) == 0) {
            targetMode = target.st_mode;
            size = static_cast<std::uint64_t>(target.st_size);
        } else {
            size = 0;
        }
    }
    data.attributes = AttributesOf(name, entry.stx_mode, targetMode);
    data.size = (data.attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : size;
    data.lastWriteTime = ToFileTime(entry.stx_mtime);
    data.lastAccessTime = ToFileTime(entry.stx_atime);
    data.creationTime = (entry.stx_mask & STATX_BTIME) ? ToFileTime(entry.stx_btime) : data.lastWriteTime;
    std::strncpy(data.name, name, sizeof data.name - 1);
    data.name[sizeof data.name - 1] = '\0';
    return true;
}

CTQString TitleOf(const CTQString& name)
{
    const int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

CTQString ExtensionOf(const CTQString& name)
{
    const int dot = name.ReverseFind('.');
    return dot < 0 ? CTQString() : name.Mid(dot);
}

bool SetDate(const FILETIME& time, CTQDateTime& date)
{
    date = time;
    return date.GetStatus() == CTQTimeValid;
}

// Whether the whole name matches the pattern [p, end): greedy matching that
// backtracks to the last '*' seen.
bool MatchesPattern(const char* n, const char* p, const char* end) noexcept
{
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*n) {
        if (p != end && *p == '*') {
            starPattern = ++p;
            starName = n;
        } else if (p != end && (*p == '?' || *p == *n)) {
            ++p;
            ++n;
        } else if (starPattern) {
            p = starPattern;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p != end && *p == '*')
        ++p;
    return p == end;
}

// ---- Folder deletion --------------------------------------------------------

using Descriptor = tqc::detail::FileDescriptor;

bool Fail()
{
    qev::SetLastErrorFromErrno(errno);
    return false;
}

// The names in a folder, "." and ".." left out. Read before anything is deleted,
// so that deleting cannot disturb the reading.
bool ListFolder(int folder, std::vector<std::string>& names)
{
    const int copy = ::dup(folder);
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0)
            ::close(copy);
        return Fail();
    }
    while (const dirent* entry = ::readdir(dir))
        if (!IsDotsText(entry->d_name))
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    return true;
}

// Deletes what the open folder holds. Every entry is looked at without
// following links: a link is deleted as it is, a folder is opened with
// O_NOFOLLOW (so a folder swapped for a link meanwhile is not entered) and
// emptied before it is removed.
bool EmptyOpenFolder(int folder)
{
    std::vector<std::string> names;
    if (!ListFolder(folder, names))
        return false;
    bool ok = true;
    for (const std::string& name : names) {
        struct stat entry {};
        if (::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = Fail();
            continue;
        }
        if (S_ISDIR(entry.st_mode)) {
            const Descriptor child(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (child.Get() < 0) {
                ok = Fail();
                continue;
            }
            if (!EmptyOpenFolder(child.Get()))
                ok = false;
            if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0)
                ok = Fail();
        } else if (AttributesOf(name.c_str(), entry.st_mode, 0) & FILE_ATTRIBUTE_READONLY) {
            SetLastError(ERROR_ACCESS_DENIED);
            ok = false;
        } else if (::unlinkat(folder, name.c_str(), 0) != 0) {
            ok = Fail();
        }
    }
    return ok;
}

// Whether the open folder is the root of the file system (whatever path led
// there: "/", "//", "/usr/..", a link to it followed by "/.").
bool IsRootFolder(int folder)
{
    struct stat opened {};
    struct stat root {};
    return ::fstat(folder, &opened) == 0 && ::stat("/", &root) == 0 && opened.st_dev == root.st_dev &&
           opened.st_ino == root.st_ino;
}

bool DeleteFolderContents(const CTQString& folder, bool removeFolder)
{
    if (folder.IsEmpty()) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    const CTQString path = tqc::RemoveTrailingSeparator(folder);
    bool ok;
    {
        const Descriptor dir(::open(path.IsEmpty() ? "/" : path.GetString(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (dir.Get() < 0)
            return Fail();
        if (IsRootFolder(dir.Get())) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        ok = EmptyOpenFolder(dir.Get());
    }
    if (removeFolder && ::rmdir(path.GetString()) != 0)
        ok = Fail();
    return ok;
}

}  // namespace

namespace tqc {

bool MatchesWildcard(const char* name, const char* pattern) noexcept
{
    const std::size_t length = std::strlen(pattern);
    if (MatchesPattern(name, pattern, pattern + length))
        return true;
    // A final ".*" also stands for "no extension at all".
    return length >= 2 && pattern[length - 2] == '.' && pattern[length - 1] == '*' &&
           std::strchr(name, '.') == nullptr && MatchesPattern(name, pattern, pattern + length - 2);
}

bool DeleteFolder(const CTQString& folder)
{
    return DeleteFolderContents(folder, true);
}

bool EmptyFolder(const CTQString& folder)
{
    return DeleteFolderContents(folder, false);
}

}  // namespace tqc

// ---- CTQFileFind -------------------------------------------------------------------

CTQFileFind::~CTQFileFind()
{
    CTQFileFind::Close();
}

bool CTQFileFind::FindFile(const char* pattern, DWORD flags)
{
    Close();
    CTQString full;
    if (!tqc::GetFullPath(pattern ? pattern : "*.*", full))
        return false;
    tqc::SplitPath(full, m_root, m_pattern);
    m_mask = MaskFromFlags(flags);
    m_dots = (flags & TQFF_DOTS) ? 1 : 0;
    m_dir = ::opendir(m_root.GetString());
    if (!m_dir) {
        qev::SetLastErrorFromErrno(errno);
        m_root = "";
        return false;
    }
    if (NextAccepted())
        return true;
    Close();
    return false;
}

bool CTQFileFind::FindNextFile()
{
    return m_dir && NextAccepted();
}

bool CTQFileFind::NextAccepted()
{
    const int folder = ::dirfd(m_dir);
    while (const dirent* entry = ::readdir(m_dir)) {
        if (!tqc::MatchesWildcard(entry->d_name, m_pattern.GetString()))
            continue;
        if (ReadEntry(folder, entry->d_name, m_data) && MatchesFilter())
            return true;
    }
    SetLastError(ERROR_NO_MORE_FILES);
    return false;
}

void CTQFileFind::Close() noexcept
{
    if (m_dir) {
        ::closedir(m_dir);
        m_dir = nullptr;
        m_root = "";
    }
}

CTQString CTQFileFind::GetFileName() const
{
    return CTQString(m_data.name);
}

CTQString CTQFileFind::GetFilePath() const
{
    return CTQString::Concat(m_root, m_data.name);
}

CTQString CTQFileFind::GetFileTitle() const
{
    return TitleOf(GetFileName());
}

CTQString CTQFileFind::GetFileExtension() const
{
    return ExtensionOf(GetFileName());
}

bool CTQFileFind::GetCreationTime(CTQDateTime& date) const
{
    return SetDate(m_data.creationTime, date);
}

bool CTQFileFind::GetLastAccessTime(CTQDateTime& date) const
{
    return SetDate(m_data.lastAccessTime, date);
}

bool CTQFileFind::GetLastWriteTime(CTQDateTime& date) const
{
    return SetDate(m_data.lastWriteTime, date);
}

bool CTQFileFind::IsDotsName() const noexcept
{
    return IsDotsText(m_data.name);
}

bool CTQFileFind::IsDots() const noexcept
{
    return (m_data.attributes & FILE_ATTRIBUTE_DIRECTORY) && IsDotsName();
}

bool CTQFileFind::IsSubFolder() const noexcept
{
    return (m_data.attributes & FILE_ATTRIBUTE_DIRECTORY) && !IsDotsName();
}

bool CTQFileFind::MatchesFilter() const noexcept
{
    return Accepts(m_data.attributes, m_data.name, m_mask, m_dots);
}

// ---- CTQFileFindEx -----------------------------------------------------------------

CTQFileFindEx::CTQFileFindEx(const CTQString& root, std::uint32_t maxDepth) : m_maxDepth(maxDepth), m_root(root) {}

void CTQFileFindEx::SetFolderCallback(FolderCallback callback, void* user) noexcept
{
    m_folderCallback = callback;
    m_folderUser = user;
}

void CTQFileFindEx::SetEntryCallback(EntryCallback callback, void* user) noexcept
{
    m_entryCallback = callback;
    m_entryUser = user;
}

void CTQFileFindEx::Clear() noexcept
{
    m_entries.clear();
    m_root = "";
    m_walkedFolders = 0;
    m_folders = 0;
    m_files = 0;
    m_totalSize = 0;
}

bool CTQFileFindEx::IsDepthAllowed(std::uint32_t depth) const noexcept
{
    return !(m_limitDepth && depth > m_maxDepth);
}

void CTQFileFindEx::Search(const char* pattern, DWORD flags)
{
    Clear();
    CTQString full;
    if (!tqc::GetFullPath(pattern ? pattern : "*.*", full))
        throw CTQWin32Exception(ERROR_INVALID_NAME);
    CTQString namePattern;
    tqc::SplitPath(full, m_root, namePattern);
    m_findFlags = flags & 0xFFF00000u;
    m_flags = flags;
    m_countOnly = (flags & TQFF_COUNT_ONLY) != 0;
    m_limitDepth = (flags & TQFF_LIMIT_DEPTH) != 0;
    Walk(m_root, namePattern, 0);
    if (m_walkedFolders > 0)
        --m_walkedFolders;  // count the folders below the root only
}

std::unique_ptr<CTQFileEntry> CTQFileFindEx::MakeEntry(const CTQFileFind& find) const
{
    auto entry = std::make_unique<CTQFileEntry>();
    const TQFindData data = find.GetFindData();
    const CTQString name = find.GetFileName();
    if (m_flags & TQFF_NAME)
        entry->name = name;
    if (m_flags & (TQFF_PATH | TQFF_RELATIVE_PATH | TQFF_SIZE)) {
        const CTQString path = find.GetFilePath();
        if (m_flags & TQFF_PATH)
            entry->path = path;
        if (m_flags & TQFF_RELATIVE_PATH)
            entry->relativePath = tqc::StripFolderPrefix(path, m_root);
        if (m_flags & TQFF_SIZE) {
            const std::int64_t size = tqc::GetFileSize(path);
            entry->size = size < 0 ? 0 : static_cast<std::uint64_t>(size);
        }
    }
    if (m_flags & TQFF_TITLE)
        entry->title = TitleOf(name);
    if (m_flags & TQFF_EXTENSION)
        entry->extension = ExtensionOf(name);
    if (m_flags & TQFF_WRITE_TIME)
        entry->lastWriteTime = data.lastWriteTime;
    if (m_flags & TQFF_ACCESS_TIME)
        entry->lastAccessTime = data.lastAccessTime;
    if (m_flags & TQFF_CREATION_TIME)
        entry->creationTime = data.creationTime;
    return entry;
}

void CTQFileFindEx::Walk(const CTQString& folder, const CTQString& namePattern, std::uint32_t depth)
{
    if (m_folderCallback && !m_folderCallback(*this, folder, m_folderUser))
        return;
    ++m_walkedFolders;

    CTQFileFind find;
    for (bool found = find.FindFile(tqc::CombinePath(folder, namePattern), m_findFlags); found;
         found = find.FindNextFile()) {
        std::unique_ptr<CTQFileEntry> entry = MakeEntry(find);
        m_totalSize += entry->size;
        if (m_entryCallback && !m_entryCallback(*entry, m_entryUser))
            continue;
        if (find.IsSubFolder())
            ++m_folders;
        else
            ++m_files;
        if (!m_countOnly)
            m_entries.push_back(std::move(entry));
    }

    CTQFileFind folders;
    for (bool found = folders.FindFile(tqc::CombinePath(folder, "*.*"), TQFF_FOLDERS); found;
         found = folders.FindNextFile()) {
        if (folders.IsSubFolder() && !folders.IsLink() && IsDepthAllowed(depth + 1))
            Walk(folders.GetFilePath(), namePattern, depth + 1);
    }
}
