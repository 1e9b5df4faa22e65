#pragma once
// File and folder names that a patch stores relative to its own folder.
#include <string>

namespace Qev::qevx {

// The value as written into a patch in the folder: a value without a root is
// kept; otherwise both are made absolute against the current folder and the
// value is written relative to the folder ("." when they are the same).
std::string MakeRelativeName(const std::string& value, const std::string& folder);

// The stored value made absolute against the folder and normalised ("." and
// "name/.." pairs removed); a value with a root keeps it.
std::string MakeAbsoluteName(const std::string& value, const std::string& folder);

// The folder of a path ("" for an empty path or a bare file name).
std::string ParentFolder(const std::string& path);

}  // namespace Qev::qevx
