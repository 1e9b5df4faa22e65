#include "sdk/bitmap_resources.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "common/drawing/bitmap.h"

namespace Qev {
namespace bitmap_resources_test {

namespace fs = std::filesystem;
using tqc::draw::CTQBitmap;

class BitmapResourcesTest : public ::testing::Test {
protected:
    BitmapResourcesTest() : folder(fs::temp_directory_path() / ("qev_bitmap_resources_" + std::to_string(::getpid())))
    {
        fs::create_directories(folder);
    }
    ~BitmapResourcesTest() override { fs::remove_all(folder); }

    std::string Png(const char* name, const CTQBitmap& picture)
    {
        const std::string path = (folder / name).string();
        EXPECT_TRUE(picture.savePng(path));
        return path;
    }
    static std::string Failure(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }

    fs::path folder;
};

TEST_F(BitmapResourcesTest, PngFilesBecomeTheDibsOfTheTable)
{
    CTQBitmap opaque(3, 2, {10, 20, 30, 255});
    CTQBitmap translucent(2, 2, {200, 100, 50, 128});
    const ModuleBitmap first = ReadModuleBitmap(101, Png("first.png", opaque));
    const ModuleBitmap second = ReadModuleBitmap(7, Png("second.png", translucent));
    EXPECT_EQ(first.dib, opaque.toDib());
    EXPECT_EQ(first.dib[14], 24);   // bits per pixel of an opaque picture
    EXPECT_EQ(second.dib[14], 32);  // and of one with alpha
    const std::string source = BitmapResourceSource({first, second});
    EXPECT_NE(source.find("{\"#101\", Qev::kBitmapResourceType, kBitmap101, sizeof kBitmap101}"), std::string::npos);
    EXPECT_NE(source.find("{\"#7\", Qev::kBitmapResourceType, kBitmap7, sizeof kBitmap7}"), std::string::npos);
    EXPECT_NE(source.find("const std::uint8_t kBitmap101[] = {\n    40, 0, 0, 0, 3, 0, 0, 0, 2,"), std::string::npos)
        << source;
    EXPECT_NE(source.find("kResources, 2, nullptr, 0"), std::string::npos);
}

TEST_F(BitmapResourcesTest, FailuresNameTheFile)
{
    const std::string missing = (folder / "missing.png").string();
    EXPECT_EQ(Failure([&] { ReadModuleBitmap(1, missing); }), "Cannot open the bitmap file \"" + missing + "\"");
    const std::string text = (folder / "text.png").string();
    { std::ofstream(text) << "not a picture"; }
    EXPECT_EQ(Failure([&] { ReadModuleBitmap(1, text); }).rfind("The bitmap file \"" + text + "\" is not a PNG", 0),
              0u);
    const ModuleBitmap one = ReadModuleBitmap(5, Png("one.png", CTQBitmap(1, 1)));
    EXPECT_EQ(Failure([&] { BitmapResourceSource({one, one}); }), "Two bitmaps have the number 5");
}

// A class picture in place of a file: drawn as the modules draw their
// classes', the short names of one table kept apart.
TEST_F(BitmapResourcesTest, DrawnEntriesAreTheClassesOwnPictures)
{
    ClassShortNames shortNames;
    const ModuleBitmap first = DrawModuleClassBitmap(1800, "class:70B0E0:bang_generator:BangGenerator", shortNames);
    const ModuleBitmap second = DrawModuleClassBitmap(1801, "class:70B0E0:bool_generator:BoolGenerator", shortNames);
    const ModuleIcon blue{0, kClassBitmapSize, kClassBitmapSize, 24, {0xE0, 0xB0, 0x70}};
    EXPECT_EQ(first.number, 1800);
    EXPECT_EQ(first.dib, DrawClassBitmap(blue, "BG", "bang_generator"));
    // The second "BG" of the table reads otherwise.
    EXPECT_EQ(second.dib, DrawClassBitmap(blue, ClassShortNameCandidates("BoolGenerator")[1], "bool_generator"));
    EXPECT_NE(first.dib, second.dib);
    // A name with a colon keeps it.
    EXPECT_EQ(DrawModuleClassBitmap(7, "class:C080C0:a:B:C", shortNames).dib,
              DrawClassBitmap({0, kClassBitmapSize, kClassBitmapSize, 24, {0xC0, 0x80, 0xC0}}, "BC", "a"));
    for (const char* bad : {"class:", "class:70B0E0", "class:70B0E0:id", "class:70B0E0:id:", "class:70B0E:id:Name",
                            "class:70B0EG:id:Name", "class:70B0E0::Name", "clas:70B0E0:id:Name"})
        EXPECT_EQ(Failure([&] { DrawModuleClassBitmap(1, bad, shortNames); }),
                  "\"" + std::string(bad) + "\" is no class picture (class:RRGGBB:<id>:<name>)")
            << bad;
}

}  // namespace bitmap_resources_test
}  // namespace Qev
