#pragma once
// Files and folders: existence and size, directory trees, temporary and unique
// file names, whole-file reads and writes, and scrambled files.
//
// Every function reports failure through its result (false, or -1 for
// GetFileSize) and leaves the reason in the thread's last error (Win32 codes,
// mapped from errno). Allocation failures throw CTQMemoryException.
//
// Whole files are read with 64-bit sizes: a file larger than the memory block
// or string that is to receive it is refused (ERROR_FILE_TOO_LARGE), never read
// in part. Only regular files are read; a folder or a device is refused
// (ERROR_ACCESS_DENIED).
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

#include "common/files/global_memory.h"
#include "common/text/tq_string.h"

class CTQLocalMem;

namespace tqc {

// True when an entry of that name exists (a folder counts).
bool FileExists(const CTQString& path);
// The size of a file; -1 when it cannot be opened for reading or is a folder.
std::int64_t GetFileSize(const CTQString& path);
// Creates every missing folder along the path; false (ERROR_ALREADY_EXISTS)
// when the last one exists already.
bool CreateDirectoryTree(const CTQString& path, mode_t mode = 0777);

// $TMPDIR, or "/tmp" when it is unset or empty.
CTQString GetTempFolder();

// Creates a new, empty file named folder/prefix + four upper-case hexadecimal
// digits + extension, and returns its name; the caller owns the file (and
// deletes it). The file is created atomically (it did not exist before, and
// no link is followed), readable and writable by the user only. Defaults: the
// temporary folder, "~TQ", ".TMP". False when the folder cannot hold the file
// or every one of the 65536 names is taken (ERROR_FILE_EXISTS).
bool CreateTempFileName(CTQString& name, const char* folder = nullptr, const char* prefix = nullptr,
                        const char* extension = nullptr);

// Creates a new, empty file in an existing folder, named after `name` (made
// valid with MakeValidFileName), and returns its path: the name itself when it
// is free, else base + counter + extension with the counter written in `digits`
// zero-padded digits from 1 upward ("x.txt", 3 → "x001.txt"; 0 digits: no
// padding). The file is created atomically, as by CreateTempFileName. False when
// the folder does not exist, or every counter that fits the digits (at most
// 999999) is taken (ERROR_FILE_EXISTS).
bool MakeUniqueFileName(const CTQString& folder, const CTQString& name, int digits, CTQString& path);

// Whole-file reads. ReadFileToMem sizes the block with its (virtual) Allocate.
bool ReadFileToMem(const CTQString& path, CTQLocalMem& block);
// On success the handle passes to the caller, and the size is stored when asked for.
bool ReadFileToGlobalMem(const CTQString& path, HGLOBAL& handle, std::uint64_t* size = nullptr);
// The text ends at the first NUL byte of the file, or at its end.
bool ReadFileToString(const CTQString& path, CTQString& text);
// The bytes of a regular file, read to its end. A FIFO is opened without
// waiting for a writer and refused like a folder or a device
// (ERROR_ACCESS_DENIED); a file that holds, or grows while read to, more than
// `limit` bytes fails with ERROR_FILE_TOO_LARGE.
bool ReadRegularFile(const char* path, std::string& bytes,
                     std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());
// A regular file opened for reading in parts, as a C stream in binary mode
// (64-bit offsets with fseeko and ftello); the caller closes it with fclose.
// A FIFO is opened without waiting for a writer and refused like a folder or
// a device (ERROR_ACCESS_DENIED). Null on failure; errno then holds the
// system's reason, EISDIR for a folder, and 0 for another file that is not a
// regular file (a FIFO, a device, a socket).
std::FILE* OpenRegularFileStream(const char* path);
// Whether the path names a regular file that may be opened for reading, found
// as OpenRegularFileStream finds it (a FIFO is not waited on), for a reader
// that takes a file name (a library's load function); failures as its.
bool CheckRegularFile(const char* path);
// A sentence for a user on why ReadRegularFile, OpenRegularFileStream,
// CheckRegularFile, ReplaceFileFromMem or ReplaceFileThrough refused the path, from the thread's last error and errno
// as they left them: "\"x\" is a folder, not a file", "\"x\" is not a
// regular file (a FIFO, a device or a socket)", "\"x\" is too large" or
// "Cannot open \"x\": " and the system's reason.
std::string RegularFileFailureText(const std::string& path);
// The same, but empty when the file (or a folder on its path) does not
// exist: what a block adds to its own "cannot open" text.
std::string RegularFileRefusal(const std::string& path);

// Why the path cannot serve as a file to read, found on the path itself (so
// that whoever failed to open it, a library included, needs to have left no
// error code): "No such file or directory" (the system's text for what stat
// or access gives), "it is a folder, not a file", "it is not a regular file
// (a FIFO, a device or a socket)", "no file is named"; empty when the path
// names a readable regular file (the reader refused what it holds).
std::string FileReadRefusal(const std::string& path);
// The same for a file to write (create or replace): what the file is when it
// exists (a folder, not a regular file, not writable), else what stands in
// the way of making it: its folder missing ("the folder \"x\" does not
// exist"), not a folder, not writable, or on a disk that is full or mounted
// read-only; empty when nothing on the path says why.
std::string FileWriteRefusal(const std::string& path);

// A file as an error names it: the name as given, in quotes, and where it
// resolves to when that is another path (a relative name, "..", a doubled
// "/"): "\"out/m.txt\" (resolved: \"/home/u/out/m.txt\")". Bytes that are no
// text are escaped and a very long name is cut, as in every log text.
std::string FileNamedForUser(const std::string& given);
// "<what> <FileNamedForUser>: <the system's text for the errno>", e.g.
// "Failed to open file \"m.txt\" (resolved: \"/tmp/m.txt\"): Permission denied".
std::string FileFailureText(const std::string& what, const std::string& given, int error);

// A regular file opened for writing as a C stream in binary mode, created
// when missing, truncated or (with `append`) written at its end: for a writer
// that writes a file as it goes (a stream of rows, a log). A FIFO is opened
// without waiting for a reader and refused like a folder or a device
// (ERROR_ACCESS_DENIED, errno as OpenRegularFileStream leaves it), and only
// a regular file is truncated. Null on failure.
std::FILE* OpenRegularFileForWriting(const char* path, bool append);

// Whole-file writes: the file is created or truncated.
bool WriteFileFromMem(const void* buffer, std::size_t size, const CTQString& path);
bool WriteFileFromGlobalMem(HGLOBAL handle, std::size_t size, const CTQString& path);
bool WriteStringToFile(const CTQString& path, const CTQString& text);
// A whole-file write that never leaves a part written: the bytes go to a new
// file beside the target, which then replaces it at once (a link is kept and
// what it leads to replaced). The target keeps its permissions (and owner,
// where the process may give it); a new file is made as WriteFileFromMem makes
// it. On failure the target is as it was and nothing else stays behind; the
// files that a save of the same name left beside it when its process died
// ("<name>.<8 hex digits>.tmp") are removed.
bool ReplaceFileFromMem(const void* buffer, std::size_t size, const CTQString& path);
// The same for a writer that takes a file name (a library's save function):
// `write` gets the name of a new, empty file beside the target (its mode and
// owner already the target's) and writes the whole content there; the target
// is replaced by it only when `write` returns true. A target that is not a
// regular file (a folder, a FIFO, a device) is refused (ERROR_ACCESS_DENIED)
// and `write` is not called. A `write` that fails without setting the last
// error leaves ERROR_WRITE_FAULT.
bool ReplaceFileThrough(const CTQString& path, const std::function<bool(const CTQString& temporary)>& write);
// Removes the files that saves of the path (of what a link leads to) left
// beside it when their process died before the rename, as the next save of
// that name does: for a writer's start, so that a killed write's leftover
// does not wait for a write of that name.
void RemoveStrayTemporaries(const CTQString& path);

// A file written in parts over time that replaces the file named only once
// it is finished (a recording that must survive a crash is written through
// RecordingFile, recording_file.h, instead): made beside the target as
// ReplaceFileThrough makes it (with `keepContent`, holding the target's bytes
// first, to be appended to), written through Stream(), and put in the
// target's place by Commit(). Abandon(), the destructor or a failed Commit()
// drop it, the target as it was. A target that is not a regular file is
// refused (ERROR_ACCESS_DENIED).
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Makes the file beside the target and opens it as a C stream for reading
    // and writing (binary mode), at its end. False on failure, with the last
    // error set.
    bool Open(const CTQString& path, bool keepContent);
    // Makes the file beside the target without opening it: a writer that
    // takes a file name writes TemporaryName().
    bool Prepare(const CTQString& path, bool keepContent);
    std::FILE* Stream() const { return m_stream; }
    const CTQString& TemporaryName() const { return m_temporary; }
    bool IsOpen() const { return !m_temporary.IsEmpty(); }
    // Flushes, closes and renames the file over the target.
    bool Commit();
    void Abandon() noexcept;

private:
    std::FILE* m_stream = nullptr;
    CTQString m_temporary;
    CTQString m_target;
};

// Scrambling: every byte is XOR-ed with the key byte at the same position modulo
// the key's length; scrambling twice gives the bytes back. It hides text from a
// casual look and protects nothing. There is no built-in key: an empty or null
// key is refused (false, nothing written).
bool ScrambleBytes(const void* source, void* destination, std::size_t length, const char* key) noexcept;
// The file unscrambled with the key; the text ends at its first NUL byte.
bool ReadScrambledFile(const CTQString& path, CTQString& text, const char* key);
// Writes the text scrambled with the key into a file readable by the user only
// (an existing file is made so too).
bool WriteScrambledFile(const CTQString& path, const CTQString& text, const char* key);

}  // namespace tqc
