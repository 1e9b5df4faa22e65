// The names of the CUDA datatypes' text forms: pixel models (the CUDA forms,
// not the base image's "Float"), colour models, four-channel models without
// their alpha, and the TrueType file of a face in a fonts folder the test
// makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "catalogs/cuda/format_names.h"
#include "common/files/test_folder.h"

namespace format_names_test {

using namespace Qev;

struct NameCase {
    const char* name;
    std::int32_t model;
};

TEST(CudaFormatNames, PixelModelsReadInAnyCaseAndNothingElse)
{
    const NameCase cases[] = {
        {"8_unsigned", 0},   {"8_UNSIGNED", 0}, {"8_Unsigned", 0},  {"16_unsigned", 1}, {"16_UnSiGnEd", 1},
        {"16_signed", 2},    {"16_SIGNED", 2},  {"32_Float", 3},    {"32_float", 3},    {"32_FLOAT", 3},
        {"FLOAT", 4},        {"Float", 4},      {"", 4},            {"8_UNSIGNED ", 4}, {" 8_unsigned", 4},
        {"8_UNS", 4},        {"32_", 4},        {"8", 4},           {"\xff\xfe", 4},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(PixelModelFromName(c.name), c.model) << '"' << c.name << '"';
    // What the init infos write reads back.
    for (std::int32_t model = 0; model < 4; ++model)
        EXPECT_EQ(PixelModelFromName(PixelModelName(model)), model) << model;
}

TEST(CudaFormatNames, ColorModelsReadInAnyCaseUnknownAs17)
{
    const NameCase cases[] = {
        {"BW", 0}, {"bgr", 2}, {"Rgb", 1}, {"bgra", 9}, {"AHSV", 16}, {"yv12", 7},
        {"", 17},  {"BGR ", 17}, {"none", 17}, {"BG", 17},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(ColorModelFromName(c.name), c.model) << '"' << c.name << '"';
}

TEST(CudaFormatNames, OnlyTheAlphaLastModelsLoseTheirAlpha)
{
    const struct {
        std::uint32_t model;
        std::uint32_t withoutAlpha;
    } cases[] = {
        {9, 2},   {10, 1},  {11, 3},  {12, 8},                      // BGRA, RGBA, YUVA, HSVA
        {13, 13}, {14, 14}, {15, 15}, {16, 16},                     // alpha first: unchanged
        {0, 0},   {1, 1},   {2, 2},   {8, 8},   {17, 17}, {0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetColorModelWithoutAlpha(c.model), c.withoutAlpha) << c.model;
}

// Sets QEV_FONTS_FOLDER for a test, and restores it.
class FontsFolderSetting {
public:
    explicit FontsFolderSetting(const std::string& folder)
    {
        if (const char* old = std::getenv("QEV_FONTS_FOLDER"))
            m_old = old;
        ::setenv("QEV_FONTS_FOLDER", folder.c_str(), 1);
    }
    ~FontsFolderSetting()
    {
        if (m_old)
            ::setenv("QEV_FONTS_FOLDER", m_old->c_str(), 1);
        else
            ::unsetenv("QEV_FONTS_FOLDER");
    }

private:
    std::optional<std::string> m_old;
};

TEST(CudaFontFilePath, IsTheFaceInTheFontsFolderWithTtfAdded)
{
    const tqc::testing::TestFolder folder;
    std::ofstream(folder.Path() + "/arial.ttf") << "not really a font";
    for (const std::string& setting : {folder.Path(), folder.Path() + "/"}) {
        const FontsFolderSetting fonts(setting);
        const std::string path = FontFilePath("arial");
        EXPECT_EQ(path, folder.Path() + "/arial.ttf") << setting;
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
        // A face that is no file there is a path all the same, without an error.
        EXPECT_EQ(FontFilePath("Missing Face"), folder.Path() + "/Missing Face.ttf");
        EXPECT_FALSE(std::filesystem::exists(FontFilePath("Missing Face")));
    }
}

TEST(CudaFontFilePath, WithoutASettingIsInTheSystemsFolder)
{
    const FontsFolderSetting fonts("");
    const std::string path = FontFilePath("DejaVuSans");
    EXPECT_EQ(std::filesystem::path(path).filename(), "DejaVuSans.ttf");
    EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << path;
}

}  // namespace format_names_test
