#pragma once
// Absolute paths, element-by-element path comparison and relative paths.
//
// These functions work on the text of paths only: they never ask the file
// system whether a path exists or is a link ("a/b/.." is "a", whatever b is).
// File names are case-sensitive here, so the relative-path computation
// compares elements exactly; the lower-case option of the splitting and
// comparing functions is for callers that want a case-blind comparison.

#include <list>
#include <string>

#include <boost/filesystem/path.hpp>

namespace tqc {

// An absolute path comes back unchanged; any other path is appended to the
// current directory. std::runtime_error "Cannot retrieve current directory"
// when the current directory cannot be read.
boost::filesystem::path MakeAbsolutePath(const boost::filesystem::path& path);

// The elements of a path (root name and root directory first, then the names)
// with "." dropped and each ".." removing the name before it, lower-cased with
// the global locale when asked. A ".." with no name before it (above the start
// of a relative path, or above the root) throws std::runtime_error
// "undefined path, too many \"..\" (references to parent folder)".
std::list<std::string> SplitNormalisedPath(const boost::filesystem::path& path, bool lower_case);

// Whether both paths split into the same elements.
bool SameNormalisedPath(const boost::filesystem::path& a, const boost::filesystem::path& b, bool lower_case);

// The path expressed relative to the folder base. A relative path comes back
// unchanged; otherwise both are made absolute against the current directory
// and normalised, a path under another root (such as "//server/x" against
// "/a") comes back absolute, and the result climbs with ".." out of what
// remains of the base after the elements both share. Equal paths give ".".
boost::filesystem::path MakeRelativePath(const boost::filesystem::path& path, const boost::filesystem::path& base);

} // namespace tqc
