#pragma once
// The file selector a plug-in opens with audioMasterOpenFileSelector: the
// filter list made from the plug-in's file types, the dialog of the window
// layer, and the paths the host allocates for the answer and frees at
// audioMasterCloseFileSelector. Every text of the plug-in's records is read
// within its field, whether the plug-in terminated it or not.
//
// The dialogs are the window layer's (SetVstFileDialogs), over the editor
// window while one is open (vst_editor.h); without them, as in a console
// run, every command answers 1 with the record untouched, which is what a
// cancelled dialog gives.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/steinberg/vst/vst_abi.h"

namespace Qev::steinberg::vst {

inline constexpr const char* kAllFilesName = "All Files";
inline constexpr const char* kAllFilesPattern = "*.*";
// The size of a path the host allocates when it is shorter.
inline constexpr std::size_t kHostPathSize = 260;

struct FileFilter {
    std::string name;
    std::string pattern;
    bool operator==(const FileFilter&) const = default;
};

// The "|"-separated filter text for the single-file commands: each type's
// "name|*.ext|", then "All Files|*.*|" unless some type already gave
// "|*.*|", then a closing "|".
std::string FileSelectorFilterText(const VstFileSelect& select);
// The same text as (name, pattern) pairs, in order.
std::vector<FileFilter> FileSelectorFilters(const VstFileSelect& select);

class VstFileDialogs {
public:
    // kVstFileLoad / kVstFileSave: one path, or none when cancelled.
    virtual std::optional<std::string> ChooseFile(bool save, const std::string& title,
                                                  const std::vector<FileFilter>& filters,
                                                  const std::string& initialPath) = 0;
    // kVstMultipleFilesLoad: full paths, none when cancelled.
    virtual std::vector<std::string> ChooseFiles(const std::string& title) = 0;
    // kVstDirectorySelect.
    virtual std::optional<std::string> ChooseFolder(const std::string& title) = 0;

protected:
    ~VstFileDialogs() = default;
};

// The window layer's dialogs, or null (headless).
void SetVstFileDialogs(VstFileDialogs* dialogs);
// Back to headless, when these are the dialogs set.
void ClearVstFileDialogs(VstFileDialogs* dialogs);

std::intptr_t OpenFileSelector(VstFileSelect* select);
std::intptr_t CloseFileSelector(VstFileSelect* select);

}  // namespace Qev::steinberg::vst
