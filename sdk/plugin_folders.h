#pragma once
// What the catalogs that list plug-in libraries share: the folder texts of
// the machine-wide settings store, and the walk of a plug-in folder tree.
//
// The walk gives the libraries of a folder (the entries whose names end
// with the suffix, in the order the file system lists them), then enters
// its sub-folders, depth first, each with the library path of its folder,
// a "." and its own name ("." made "_"): a plug-in of
// <folder>/My.Plugins/Reverb.so is filed under <library>.My_Plugins. A
// folder already entered in one walk (a link back to an ancestor) is not
// entered again; two walks of one folder each give its libraries.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Qev {

// A settings text that fills this many bytes (no room for its end) counts as absent.
inline constexpr std::size_t kPluginFolderTextBuffer = 1024;

// The texts of the (key, value name) pairs of the machine-wide settings
// store, in their order, read in one load of the store (the empty name is a
// key's default value); a value that is missing, cannot be read, is not a
// text or fills the whole buffer is "".
std::vector<std::string> ReadMachineSettingsTexts(const std::vector<std::pair<std::string, std::string>>& values);

// One library found: its path, its file name and the library path it is filed under.
using PluginFileVisitor =
    std::function<void(const std::string& path, const std::string& fileName, const std::string& library)>;

void WalkPluginFolder(const std::string& folder, const std::string& library, const std::string& suffix,
                      const PluginFileVisitor& visit);

}  // namespace Qev
