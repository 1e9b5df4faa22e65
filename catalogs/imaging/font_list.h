#pragma once
// The TrueType fonts that the drawing blocks offer: the files of the system's
// fonts folder, listed again at every call, and the parameter that selects one
// of them by its index in that list.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/drawing/fonts_folder.h"
#include "kernel/objects/pin_info.h"

namespace Qev {

// The environment variable that names the fonts folder in place of the
// system's, and the folder when the system names none.
inline constexpr const char* kFontsFolderVariable = tqc::draw::kFontsFolderVariable;
inline constexpr const char* kDefaultFontsFolder = tqc::draw::kDefaultFontsFolder;

// The fonts folder (common/drawing/fonts_folder.h): the folder that
// QEV_FONTS_FOLDER names when it is set and not empty; else the folder of the
// file that the font configuration picks for "Arial"; else
// /usr/share/fonts/truetype.
std::filesystem::path GetFontsFolder();

// The names (file names without the extension) of the regular files of the
// fonts folder whose extension is ".ttf" exactly (letter case included), in
// the order in which the folder lists them; sub-folders are not entered. A
// missing or unreadable folder throws std::filesystem::filesystem_error.
std::vector<std::string> GetAvailableFonts();
// The number of names GetAvailableFonts gives now.
std::int32_t GetAvailableFontCount();
// The name at that index of a list made now; empty when the index is outside
// it (the folder may have changed since the caller counted).
std::string GetAvailableFontName(std::int32_t index);

// A parameter "Font selctor" of kernel int, shown as a combo of the available
// font names in their order, from 0 inclusive to their number exclusive.
pin_info MakeFontSelectorParameterInfo(const std::string& id);

// The same routines under the names that the drawing blocks use.
inline std::vector<std::string> ListFontNames() { return GetAvailableFonts(); }
inline std::int32_t GetFontCount() { return GetAvailableFontCount(); }
inline std::string GetFontName(std::int32_t index) { return GetAvailableFontName(index); }
// Makes `info` the font selector of that id.
inline void MakeFontSelectorPinInfo(pin_info& info, const std::string& id) { info = MakeFontSelectorParameterInfo(id); }

}  // namespace Qev
