#pragma once
// Opening the files that the file blocks read. Only regular files are opened:
// a folder, a FIFO or a device is taken as a file that cannot be opened (a
// FIFO with nobody writing to it would hold the engine's thread for good).
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ios>
#include <string>

namespace Qev::base_audio {

inline bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The file as a binary stream that skips no white space; a stream that reads
// nothing when the path names no regular file or the file cannot be opened.
inline std::ifstream OpenBinaryStream(const std::string& path)
{
    std::ifstream in;
    if (IsRegularFile(path))
        in.open(path, std::ios::in | std::ios::binary);
    in.unsetf(std::ios::skipws);
    return in;
}

}  // namespace Qev::base_audio
