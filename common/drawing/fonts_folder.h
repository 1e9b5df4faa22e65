#pragma once
// The folder of the system's TrueType fonts, as the font users of every
// catalog find it.
#include <filesystem>

namespace tqc::draw {

// The environment variable that names the fonts folder in place of the
// system's.
inline constexpr const char* kFontsFolderVariable = "QEV_FONTS_FOLDER";
// The folder when the system names none.
inline constexpr const char* kDefaultFontsFolder = "/usr/share/fonts/truetype";

// The folder that QEV_FONTS_FOLDER names when it is set and not empty; else
// the folder of the file that the font configuration picks for "Arial"; else
// /usr/share/fonts/truetype. No failure.
std::filesystem::path FontsFolder();

}  // namespace tqc::draw
