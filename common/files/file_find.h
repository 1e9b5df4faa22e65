#pragma once
// Enumerating the file system: the entries of one folder that match a pattern
// (CTQFileFind), a recursive search that builds a record per entry
// (CTQFileFindEx), and deleting what a folder holds.
//
// Patterns use the wild cards of the library's file names: '*' stands for any
// run of characters, '?' for one character, and a pattern ending in ".*" also
// matches names without a dot ("*.*" matches every name). Names are compared
// case-sensitively.
//
// Entries carry the library's attribute bits, mapped from the file system:
//   directory      a folder (also a link to one, which carries reparse point too)
//   archive        any other entry that can be read as a file (also a link to
//                  one, or a link that leads nowhere)
//   system         a device, pipe or socket
//   hidden         a name starting with '.' (other than "." and "..")
//   read-only      a file whose owner may not write it
//   reparse point  a symbolic link
// Times are 100-ns ticks since 1601-01-01 UTC; the creation time is the birth
// time where the file system keeps one, else the last write time.
//
// No locks: a finder belongs to one thread at a time.
#include <dirent.h>

#include <climits>
#include <cstdint>
#include <list>
#include <memory>

#include "common/base/win32.h"
#include "common/text/date_time.h"
#include "common/text/system_time.h"
#include "common/text/tq_string.h"

// ---- Attribute bits -------------------------------------------------------------
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x0001u;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x0002u;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x0004u;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x0010u;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x0020u;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x0080u;
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x0400u;

// ---- Search flags (CTQFileFind::FindFile, upper part of CTQFileFindEx::Search) ----
inline constexpr DWORD TQFF_FILES = 0x80000000u;    // read-only, archive and normal entries
inline constexpr DWORD TQFF_FOLDERS = 0x40000000u;  // folders
inline constexpr DWORD TQFF_DOTS = 0x20000000u;     // also "." and ".."
inline constexpr DWORD TQFF_SYSTEM = 0x10000000u;   // system entries
inline constexpr DWORD TQFF_HIDDEN = 0x08000000u;   // hidden entries

// ---- Walk and field flags (lower part of CTQFileFindEx::Search) -------------------
inline constexpr DWORD TQFF_COUNT_ONLY = 0x80000u;
inline constexpr DWORD TQFF_LIMIT_DEPTH = 0x40000u;
inline constexpr DWORD TQFF_NAME = 0x20000u;
inline constexpr DWORD TQFF_PATH = 0x10000u;
inline constexpr DWORD TQFF_RELATIVE_PATH = 0x8000u;
inline constexpr DWORD TQFF_TITLE = 0x4000u;
inline constexpr DWORD TQFF_EXTENSION = 0x2000u;
inline constexpr DWORD TQFF_SIZE = 0x1000u;
inline constexpr DWORD TQFF_WRITE_TIME = 0x800u;
inline constexpr DWORD TQFF_ACCESS_TIME = 0x400u;
inline constexpr DWORD TQFF_CREATION_TIME = 0x200u;

// The record of one entry found.
struct TQFindData {
    DWORD attributes;
    FILETIME creationTime;
    FILETIME lastAccessTime;
    FILETIME lastWriteTime;
    std::uint64_t size;  // of the file a link leads to; 0 for folders
    char name[NAME_MAX + 1];
};

namespace tqc {

// Whether a name matches a pattern (see above).
bool MatchesWildcard(const char* name, const char* pattern) noexcept;

// Deletes everything below the folder, then the folder. Symbolic links are
// deleted themselves and never followed, so nothing outside the tree is
// touched; the folder itself must not be a link. Read-only files are kept
// (ERROR_ACCESS_DENIED). Goes on after a failure; true when everything went.
// The empty path (ERROR_INVALID_NAME) and any path that leads to the root of
// the file system (ERROR_ACCESS_DENIED) are refused before anything is deleted.
bool DeleteFolder(const CTQString& folder);
// The same, keeping the folder.
bool EmptyFolder(const CTQString& folder);

}  // namespace tqc

class CTQFileFind {
 public:
    CTQFileFind() noexcept = default;
    CTQFileFind(const CTQFileFind&) = delete;
    CTQFileFind& operator=(const CTQFileFind&) = delete;
    virtual ~CTQFileFind();

    // Starts a search of the entries matching the pattern (null: "*.*" in the
    // working directory), filtered by the search flags; true when one was found.
    virtual bool FindFile(const char* pattern = nullptr, DWORD flags = 0);
    virtual bool FindNextFile();
    virtual void Close() noexcept;
    bool IsOpen() const noexcept { return m_dir != nullptr; }

    // The current entry (after a call that returned true).
    CTQString GetFileName() const;
    CTQString GetFilePath() const;
    CTQString GetFileTitle() const;
    CTQString GetFileExtension() const;
    TQFindData GetFindData() const noexcept { return m_data; }
    bool GetCreationTime(CTQDateTime& date) const;
    bool GetLastAccessTime(CTQDateTime& date) const;
    bool GetLastWriteTime(CTQDateTime& date) const;
    bool IsDotsName() const noexcept;
    bool IsDots() const noexcept;
    bool IsSubFolder() const noexcept;
    bool IsLink() const noexcept { return (m_data.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
    bool MatchesFilter() const noexcept;

    // The folder searched, with its final separator.
    const CTQString& GetRoot() const noexcept { return m_root; }

 private:
    // Reads entries until one matches the pattern and passes the filter.
    bool NextAccepted();

    TQFindData m_data{};
    DIR* m_dir = nullptr;
    CTQString m_root;
    CTQString m_pattern;
    DWORD m_mask = 0;
    DWORD m_dots = 0;
};

// The record built for an entry by CTQFileFindEx; fields not asked for stay empty.
struct CTQFileEntry {
    CTQString name;
    CTQString path;
    CTQString relativePath;
    CTQString title;
    CTQString extension;
    std::uint64_t size = 0;
    CTQDateTime lastWriteTime;
    CTQDateTime lastAccessTime;
    CTQDateTime creationTime;
};

class CTQFileFindEx {
 public:
    // Called before a folder is searched; false skips it and all below it.
    using FolderCallback = bool (*)(CTQFileFindEx& finder, const CTQString& folder, void* user);
    // Called with each new record; false drops it.
    using EntryCallback = bool (*)(CTQFileEntry& entry, void* user);
    using EntryList = std::list<std::unique_ptr<CTQFileEntry>>;

    CTQFileFindEx() noexcept = default;
    CTQFileFindEx(const CTQString& root, std::uint32_t maxDepth);
    CTQFileFindEx(const CTQFileFindEx&) = delete;
    CTQFileFindEx& operator=(const CTQFileFindEx&) = delete;
    virtual ~CTQFileFindEx() = default;

    void SetFolderCallback(FolderCallback callback, void* user) noexcept;
    void SetEntryCallback(EntryCallback callback, void* user) noexcept;

    // Searches the pattern's folder and the folders below it (null: "*.*" in the
    // working directory). Links to folders are reported as entries but not
    // searched, so the walk stays on the tree and cannot run in circles. A
    // pattern that cannot be resolved throws CTQWin32Exception (ERROR_INVALID_NAME).
    void Search(const char* pattern, DWORD flags);
    void Clear() noexcept;
    bool IsDepthAllowed(std::uint32_t depth) const noexcept;

    const EntryList& GetEntries() const noexcept { return m_entries; }
    std::size_t GetCount() const noexcept { return m_entries.size(); }
    const CTQString& GetRoot() const noexcept { return m_root; }
    std::uint32_t GetWalkedFolderCount() const noexcept { return m_walkedFolders; }
    std::uint32_t GetFolderCount() const noexcept { return m_folders; }
    std::uint32_t GetFileCount() const noexcept { return m_files; }
    std::uint64_t GetTotalSize() const noexcept { return m_totalSize; }

 private:
    void Walk(const CTQString& folder, const CTQString& namePattern, std::uint32_t depth);
    std::unique_ptr<CTQFileEntry> MakeEntry(const CTQFileFind& find) const;

    std::uint32_t m_maxDepth = 0;
    FolderCallback m_folderCallback = nullptr;
    void* m_folderUser = nullptr;
    EntryCallback m_entryCallback = nullptr;
    void* m_entryUser = nullptr;
    EntryList m_entries;
    CTQString m_root;
    std::uint32_t m_walkedFolders = 0;
    std::uint32_t m_folders = 0;
    std::uint32_t m_files = 0;
    std::uint64_t m_totalSize = 0;
    DWORD m_findFlags = 0;
    DWORD m_flags = 0;
    bool m_countOnly = false;
    bool m_limitDepth = false;
};
