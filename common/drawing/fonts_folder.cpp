#include "common/drawing/fonts_folder.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>

namespace tqc::draw {

namespace {

// The folder of the file that the font configuration matches for "Arial", or
// an empty path when it matches no file. The configuration is loaded for the
// question and destroyed after it: the process's current one, once made,
// keeps allocations of its parsing that nothing frees or reaches.
std::filesystem::path MatchedFontFolder()
{
    const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(), &FcConfigDestroy);
    if (!config)
        return {};
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(
        FcNameParse(reinterpret_cast<const FcChar8*>("Arial")), &FcPatternDestroy);
    if (!pattern)
        return {};
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(
        FcFontMatch(config.get(), pattern.get(), &result), &FcPatternDestroy);
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file)
        return {};
    return std::filesystem::path(reinterpret_cast<const char*>(file)).parent_path();
}

}  // namespace

std::filesystem::path FontsFolder()
{
    if (const char* folder = std::getenv(kFontsFolderVariable); folder && *folder)
        return folder;
    std::filesystem::path matched = MatchedFontFolder();
    if (!matched.empty())
        return matched;
    return kDefaultFontsFolder;
}

}  // namespace tqc::draw
