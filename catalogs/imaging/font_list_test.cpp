// The fonts the drawing blocks offer, from folders the tests make (named by
// QEV_FONTS_FOLDER) and from the system's font configuration.
#include "catalogs/imaging/font_list.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "common/files/test_folder.h"

namespace font_list_test {

using namespace Qev;
using tqc::testing::TestFolder;

// Names the folder as the fonts folder while it lives; the earlier value
// comes back at the end.
class FontsFolder {
public:
    explicit FontsFolder(const std::string& folder)
    {
        if (const char* earlier = std::getenv(kFontsFolderVariable))
            m_earlier = earlier;
        ::setenv(kFontsFolderVariable, folder.c_str(), 1);
    }
    ~FontsFolder()
    {
        if (m_earlier)
            ::setenv(kFontsFolderVariable, m_earlier->c_str(), 1);
        else
            ::unsetenv(kFontsFolderVariable);
    }
    FontsFolder(const FontsFolder&) = delete;
    FontsFolder& operator=(const FontsFolder&) = delete;

private:
    std::optional<std::string> m_earlier;
};

// An int domain from 0 inclusive to `count` exclusive.
void ExpectIndexDomain(const pin_info& info, int count)
{
    const int_domain* domain = info.get_int_domain();
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(domain->get_lower_bound(), 0);
    EXPECT_TRUE(domain->is_lower_bound_inclusive());
    EXPECT_EQ(domain->get_upper_bound(), count);
    EXPECT_FALSE(domain->is_upper_bound_inclusive());
}

TEST(FontList, OnlyRegularFilesOfTheFolderWithTheLowerCaseTrueTypeExtension)
{
    const TestFolder folder;
    folder.Write("arial.ttf");
    folder.Write("ARIAL.TTF");
    folder.Write("a.ttc");
    folder.Write("notes.txt");
    folder.MakeFolder("sub");
    folder.Write("sub/b.ttf");
    folder.MakeFolder("d.ttf");
    const FontsFolder fonts(folder.Path());
    EXPECT_EQ(GetFontsFolder(), std::filesystem::path(folder.Path()));
    EXPECT_EQ(GetAvailableFonts(), std::vector<std::string>{"arial"});
    EXPECT_EQ(ListFontNames(), std::vector<std::string>{"arial"});
    EXPECT_EQ(GetAvailableFontCount(), 1);
    EXPECT_EQ(GetFontCount(), 1);
    EXPECT_EQ(GetAvailableFontName(0), "arial");
    EXPECT_EQ(GetFontName(0), "arial");
    // Past either end of the list: no name.
    EXPECT_EQ(GetAvailableFontName(1), "");
    EXPECT_EQ(GetAvailableFontName(-1), "");
    // A link to a TrueType file is listed by its own name.
    std::filesystem::create_symlink(folder / "arial.ttf", folder / "linked.ttf");
    std::vector<std::string> names = GetAvailableFonts();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"arial", "linked"}));
}

TEST(FontList, EveryCallListsTheFolderAgainWithoutSortingOrDroppingDuplicates)
{
    const TestFolder folder;
    const FontsFolder fonts(folder.Path());
    EXPECT_EQ(GetAvailableFontCount(), 0);
    folder.Write("b.ttf");
    folder.Write("a.ttf");
    folder.Write("a.b.ttf");
    EXPECT_EQ(GetAvailableFontCount(), 3);
    // The names in the order the folder lists its entries.
    std::vector<std::string> listed;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        listed.push_back(entry.path().stem().string());
    EXPECT_EQ(GetAvailableFonts(), listed);
    std::filesystem::remove(folder / "b.ttf");
    EXPECT_EQ(GetAvailableFontCount(), 2);
    for (std::int32_t i = 0; i < 2; ++i)
        EXPECT_NE(GetAvailableFontName(i), "b");
}

TEST(FontList, TheSelectorOffersTheFontsInListOrder)
{
    const TestFolder folder;
    const FontsFolder fonts(folder.Path());
    folder.Write("serif.ttf");
    folder.Write("mono.ttf");
    const pin_info info = MakeFontSelectorParameterInfo("font_selector");
    EXPECT_STREQ(info.get_id(), "font_selector");
    EXPECT_STREQ(info.get_name(), "Font selctor");
    EXPECT_STREQ(info.get_description(), "The list of available fonts");
    EXPECT_STREQ(info.get_type_catalog_id(), "kernel");
    EXPECT_STREQ(info.get_type_class_id(), "int");
    const combo_layout* combo = info.get_combo_layout();
    ASSERT_NE(combo, nullptr);
    const std::vector<std::string> names = GetAvailableFonts();
    ASSERT_EQ(combo->get_item_count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(combo->get_item(i), names[static_cast<std::size_t>(i)]);
    ExpectIndexDomain(info, 2);
    // The form that fills a description.
    pin_info filled("other");
    MakeFontSelectorPinInfo(filled, "font");
    EXPECT_STREQ(filled.get_id(), "font");
    ASSERT_NE(filled.get_combo_layout(), nullptr);
    EXPECT_EQ(filled.get_combo_layout()->get_item_count(), 2);
}

TEST(FontList, WithoutTrueTypeFilesTheSelectorIsEmpty)
{
    const TestFolder folder;
    folder.Write("only.otf");
    const FontsFolder fonts(folder.Path());
    const pin_info info = MakeFontSelectorParameterInfo("font_selector");
    ASSERT_NE(info.get_combo_layout(), nullptr);
    EXPECT_EQ(info.get_combo_layout()->get_item_count(), 0);
    ExpectIndexDomain(info, 0);
    EXPECT_EQ(GetAvailableFontName(0), "");
}

TEST(FontList, AMissingFolderFailsTheListing)
{
    const TestFolder folder;
    const FontsFolder fonts(folder / "missing");
    EXPECT_THROW(GetAvailableFonts(), std::filesystem::filesystem_error);
    EXPECT_THROW(GetAvailableFontCount(), std::filesystem::filesystem_error);
    EXPECT_THROW(MakeFontSelectorParameterInfo("font_selector"), std::filesystem::filesystem_error);
}

TEST(FontList, WithoutTheVariableTheFolderOfTheFontTheSystemPicksForArial)
{
    const FontsFolder fonts("");
    ::unsetenv(kFontsFolderVariable);
    const std::filesystem::path folder = GetFontsFolder();
    // Debian's metric-compatible face (fonts-liberation2).
    EXPECT_TRUE(std::filesystem::exists(folder / "LiberationSans-Regular.ttf")) << folder;
    const std::vector<std::string> names = GetAvailableFonts();
    EXPECT_NE(std::find(names.begin(), names.end(), "LiberationSans-Regular"), names.end());
    // An empty variable counts as unset.
    ::setenv(kFontsFolderVariable, "", 1);
    EXPECT_EQ(GetFontsFolder(), folder);
}

}  // namespace font_list_test
