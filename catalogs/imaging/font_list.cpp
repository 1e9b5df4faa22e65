#include "catalogs/imaging/font_list.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>

namespace Qev {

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

std::filesystem::path GetFontsFolder()
{
    if (const char* folder = std::getenv(kFontsFolderVariable); folder && *folder)
        return folder;
    std::filesystem::path matched = MatchedFontFolder();
    if (!matched.empty())
        return matched;
    return kDefaultFontsFolder;
}

std::vector<std::string> GetAvailableFonts()
{
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(GetFontsFolder()))
        if (entry.is_regular_file() && entry.path().extension() == ".ttf")
            names.push_back(entry.path().stem().string());
    return names;
}

std::int32_t GetAvailableFontCount() { return static_cast<std::int32_t>(GetAvailableFonts().size()); }

std::string GetAvailableFontName(std::int32_t index)
{
    const std::vector<std::string> names = GetAvailableFonts();
    if (index < 0 || static_cast<std::size_t>(index) >= names.size())
        return {};
    return names[static_cast<std::size_t>(index)];
}

pin_info MakeFontSelectorParameterInfo(const std::string& id)
{
    pin_info info(id);
    info.name("Font selctor").description("The list of available fonts");
    info.combo(GetAvailableFonts(), true, true);
    return info;
}

}  // namespace Qev
