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

// Whole-file writes: the file is created or truncated.
bool WriteFileFromMem(const void* buffer, std::size_t size, const CTQString& path);
bool WriteFileFromGlobalMem(HGLOBAL handle, std::size_t size, const CTQString& path);
bool WriteStringToFile(const CTQString& path, const CTQString& text);
// A whole-file write that never leaves a part written: the bytes go to a new
// file beside the target, which then replaces it at once (a link is kept and
// what it leads to replaced). The target keeps its permissions (and owner,
// where the process may give it); a new file is made as WriteFileFromMem makes
// it. On failure the target is as it was and nothing else stays behind.
bool ReplaceFileFromMem(const void* buffer, std::size_t size, const CTQString& path);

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
