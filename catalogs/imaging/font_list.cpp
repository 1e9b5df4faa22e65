#include "catalogs/imaging/font_list.h"

#include "common/drawing/fonts_folder.h"

namespace Qev {

std::filesystem::path GetFontsFolder() { return tqc::draw::FontsFolder(); }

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
