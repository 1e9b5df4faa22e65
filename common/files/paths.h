#pragma once
// Joining, splitting and resolving paths held in CTQString texts.
//
// Both '/' and '\\' are read as separators (a stored "a\\b" names "a/b"); the
// functions that add a separator add '/'. A path is absolute when, after
// trimming white space, it starts with '/'. File names are case-sensitive.
// Resolving never changes the process's working directory, and never asks the
// file system about links: "." and ".." are removed from the text.
#include "common/text/tq_string.h"

namespace tqc {

inline constexpr char kPathSeparator = '/';
inline constexpr const char* kPathSeparators = "\\/";

constexpr bool IsPathSeparator(char c) noexcept
{
    return c == '/' || c == '\\';
}

// folder + '/' + relative, with no separator added when either side already has
// one at the join (nothing is removed: two separators stay two).
CTQString CombinePath(const CTQString& folder, const CTQString& relative);
// At the last separator: the folder part with that separator, and the name.
void SplitPath(const CTQString& path, CTQString& folder, CTQString& name);
// Drive (always empty here), folder (with its final separator), name and
// extension (from the name's last '.', dot included); returns the extension's length.
int SplitPathParts(const CTQString& path, CTQString& drive, CTQString& folder, CTQString& name,
                   CTQString& extension);
CTQString RemoveTrailingSeparator(const CTQString& path);
bool IsAbsolutePath(const CTQString& path);

// The path made absolute against the working directory, with its separators
// written as '/' and its "." and ".." elements resolved; false when the working
// directory cannot be read or ".." climbs above the root.
bool GetFullPath(const CTQString& relative, CTQString& full);
// The same against `folder`, which must be an existing directory (false otherwise).
bool GetFullPathRelativeTo(const CTQString& folder, const CTQString& relative, CTQString& full);
// Paths have one form here: the path itself, true when it exists.
bool GetLongPath(const CTQString& path, CTQString& longPath);
bool GetShortPath(const CTQString& path, CTQString& shortPath);

// A path that leads from the absolute folder `base` to `target` ("../c/d",
// "./x", "."); false, with `relative` holding the trimmed target, when the base
// is not absolute, the target is empty or cannot be made absolute.
bool GetRelativePath(const CTQString& base, const CTQString& target, CTQString& relative);
// The path without as many leading characters as the folder has (not checked).
CTQString StripFolderPrefix(const CTQString& path, const CTQString& folder);
// Same length; control bytes and  " # * / : < > ? \ |  become '_'.
CTQString MakeValidFileName(const CTQString& text);

}  // namespace tqc
