#pragma once
// Paths stored in the panel's files so that a project folder can be moved.
//
// A stored path is either relative to the project file's folder ("logs/x.txt",
// "../data/log.txt"), "relative:" and a path relative to the working directory
// (kept as the user gave it), or absolute. Stored paths written elsewhere with
// '\' separators are read with '/' ("logs\x.txt" names "logs/x.txt").
#include <juce_core/juce_core.h>

namespace Qev::mobile {

// The prefix of a stored path that stays relative to the working directory.
inline constexpr const char* kWorkingDirectoryPrefix = "relative:";

// An absolute path becomes relative to the project file's folder; a relative one
// gets the "relative:" prefix; an empty path or project file leaves it unchanged.
juce::String makeProjectRelativePath(const juce::String& path, const juce::String& projectFile);

// The path a stored form names: the rest after "relative:" as it stands; an
// empty or absolute path (or any path when there is no project file) unchanged; otherwise
// the project file's folder joined with it, made absolute with "." and ".."
// collapsed (whether the file exists is not asked).
juce::String resolveProjectRelativePath(const juce::String& storedPath, const juce::String& projectFile);

// The rule of picture paths: a stored path relative to the project file's
// folder. Resolving joins it to that folder as above, without the "relative:"
// form; making it relative gives relativePath against the folder. An empty
// path, or any path when there is no project file, stays as it is.
juce::String resolveFolderRelativePath(const juce::String& storedPath, const juce::String& projectFile);
juce::String makeFolderRelativePath(const juce::String& path, const juce::String& projectFile);

// The way from `baseFolder` to `target`, both made absolute against the working
// directory first. Their leading folders count as shared only while they name
// the same existing directory (a link and its target are one folder; a folder
// that does not exist ends the shared part); each remaining element of the base
// is a "..", followed by the target's remaining elements.
juce::String relativePath(const juce::String& target, const juce::String& baseFolder);

}  // namespace Qev::mobile
