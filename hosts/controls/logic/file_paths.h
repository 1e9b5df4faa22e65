#pragma once
// The file edit's path rules without the toolkit, in their POSIX form: "/" is
// the only separator, there are no drive letters, network names or shortcut
// files, the root "/" stands where a drive root stood, and ";" still separates
// the entries of a text. The first entry of a text is a full path; the others
// are names relative to its folder (the base folder).
#include <string>
#include <vector>

#include "common/base/export.h"

namespace tqc {

// Mode bits of the file edit (the low byte of its flag word).
inline constexpr unsigned kFileEditOpen = 0x01;
inline constexpr unsigned kFileEditSave = 0x02;
inline constexpr unsigned kFileEditFolder = 0x04;
inline constexpr unsigned kFileEditMultiple = 0x08;
inline constexpr unsigned kFileEditTrailingSlash = 0x10;
inline constexpr unsigned kFileEditWildcards = 0x20;
inline constexpr unsigned kFileEditNoLinks = 0x40;
inline constexpr unsigned kFileEditModeMask = 0x7F;

// Exactly one of open, save and folder.
QEV_EXPORT bool IsValidFileEditMode(unsigned flags) noexcept;

// A path made absolute against `cwd` (the working folder when empty) with ".",
// ".." and repeated slashes folded, lexically; a trailing slash is kept.
QEV_EXPORT std::string MakeFullPath(const std::string& path, const std::string& cwd = {});
// The folder part with its trailing slash ("" for a bare name) and the name.
QEV_EXPORT std::string FolderOf(const std::string& path);
QEV_EXPORT std::string NameOf(const std::string& path);

// The entries of a file edit's text and their base folder.
class QEV_EXPORT FileEditPaths {
 public:
    // Parses the text for the mode bits; `cwd` makes relative folders absolute.
    void Parse(const std::string& text, unsigned flags, const std::string& cwd = {});
    const std::string& GetBaseFolder() const noexcept { return m_base; }
    const std::vector<std::string>& GetEntries() const noexcept { return m_entries; }
    // The full path of an entry: an empty entry is the base folder, a relative
    // one is taken in the base folder.
    std::string FullPath(const std::string& entry, const std::string& cwd = {}) const;

 private:
    void AddPathPattern(const std::string& entry, unsigned flags, const std::string& cwd);
    void AddPath(const std::string& path);

    std::string m_base;
    std::vector<std::string> m_entries;
};

// The text for dropped files: in folder mode, and in open mode without several
// files, only the first; a later file in the first one's folder loses that folder.
QEV_EXPORT std::string DroppedFilesText(const std::vector<std::string>& files, unsigned flags);
// What a file dialog's choice proposes: the first file in full, then "; " and
// the name of each further file.
QEV_EXPORT std::string ChosenFilesText(const std::vector<std::string>& files);
// The nearest existing folder of a path, with a trailing slash; "" when none.
QEV_EXPORT std::string FindExistingFolder(const std::string& path);

// A filter "desc|pattern|desc|pattern||" ("*.txt;*.log" patterns) as the name
// filters of the toolkit's file dialog ("desc (*.txt *.log)"); "*.*" is every
// file ("*") as on the system the filters were written for.
QEV_EXPORT std::vector<std::string> FileDialogNameFilters(const std::string& filter);
// The extension a saved name without one takes under each of those filters:
// that of its first pattern ("*.wav" gives "wav"), none for "*", "*.*" or a
// pattern with further wildcards.
QEV_EXPORT std::vector<std::string> FileDialogSuffixes(const std::string& filter);

}  // namespace tqc
