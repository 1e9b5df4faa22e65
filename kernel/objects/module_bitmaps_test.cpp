#include "kernel/objects/module_bitmaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/base/win32.h"
#include "common/files/module_resources.h"
#include "kernel/objects/module.h"

namespace module_bitmaps_test {

using tqc::draw::CTQBitmap;
using tqc::draw::Rgba8;

// A module handle of the test's own: any address that no loaded module uses.
const int kModuleAnchor = 0;
Qev::HINSTANCE TestModule() { return const_cast<int*>(&kModuleAnchor); }

CTQBitmap Picture(int width, int height, Rgba8 fill)
{
    CTQBitmap picture(width, height, fill);
    picture.setPixel(0, 0, {255, 255, 255, 255});
    return picture;
}

const Rgba8 kTeal{0, 128, 128, 255};
const std::vector<std::uint8_t> kIcon = Picture(4, 3, kTeal).toDib();
const std::uint8_t kGarbage[] = {1, 2, 3, 4, 5, 6, 7, 8};

const tqc::ResourceData kResources[] = {
    {"#101", "BITMAP", kIcon.data(), static_cast<std::uint32_t>(kIcon.size())},
    {"#102", "BITMAP", kGarbage, sizeof kGarbage},
    {"#103", "BINARY", kIcon.data(), static_cast<std::uint32_t>(kIcon.size())},
};
const tqc::ModuleResourceTable kTable{kResources, std::size(kResources), nullptr, 0};

class ModuleBitmapsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tqc::RegisterModuleResources(TestModule(), &kTable);
        tqc::RegisterModuleResources(Qev::GetModuleInstance(), &kTable);
    }
    void TearDown() override
    {
        tqc::UnregisterModuleResources(TestModule());
        tqc::UnregisterModuleResources(Qev::GetModuleInstance());
    }
};

TEST_F(ModuleBitmapsTest, LoadsAndDecodesABitmapOfAModule)
{
    const Qev::HBITMAP bitmap = Qev::LoadModuleBitmap(TestModule(), 101);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->picture, Picture(4, 3, kTeal));
    Qev::DeleteBitmap(bitmap);
}

TEST_F(ModuleBitmapsTest, NullModuleMeansThisModule)
{
    const Qev::HBITMAP bitmap = Qev::LoadModuleBitmap(nullptr, 101);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->picture.width(), 4);
    Qev::DeleteBitmap(bitmap);
}

TEST_F(ModuleBitmapsTest, IdIsA16BitResourceNumber)
{
    const Qev::HBITMAP bitmap = Qev::LoadModuleBitmap(TestModule(), 0x10000 + 101);
    ASSERT_NE(bitmap, nullptr);
    Qev::DeleteBitmap(bitmap);
}

TEST_F(ModuleBitmapsTest, MissingOrBrokenBitmapsGiveNull)
{
    SetLastError(0);
    EXPECT_EQ(Qev::LoadModuleBitmap(TestModule(), 104), nullptr);
    EXPECT_NE(GetLastError(), 0u);
    // Bytes of another resource type are not a bitmap of the module.
    EXPECT_EQ(Qev::LoadModuleBitmap(TestModule(), 103), nullptr);
    SetLastError(0);
    EXPECT_EQ(Qev::LoadModuleBitmap(TestModule(), 102), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    Qev::DeleteBitmap(nullptr);
}

// A bitmap is decoded once, and decoded again when other bytes stand under
// its number: a resource table replaced at the same address.
TEST_F(ModuleBitmapsTest, ABitmapWhoseBytesChangedIsDecodedAgain)
{
    std::vector<std::uint8_t> bytes = kIcon;
    const tqc::ResourceData resources[] = {{"#105", "BITMAP", bytes.data(), static_cast<std::uint32_t>(bytes.size())}};
    const tqc::ModuleResourceTable table{resources, std::size(resources), nullptr, 0};
    tqc::UnregisterModuleResources(TestModule());
    tqc::RegisterModuleResources(TestModule(), &table);
    for (int i = 0; i < 2; ++i) {
        const Qev::HBITMAP bitmap = Qev::LoadModuleBitmap(TestModule(), 105);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->picture, Picture(4, 3, kTeal));
        Qev::DeleteBitmap(bitmap);
    }
    const std::vector<std::uint8_t> red = Picture(4, 3, {200, 0, 0, 255}).toDib();
    ASSERT_EQ(red.size(), bytes.size());
    bytes = red;  // the same address, other bytes
    const Qev::HBITMAP bitmap = Qev::LoadModuleBitmap(TestModule(), 105);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->picture, Picture(4, 3, {200, 0, 0, 255}));
    Qev::DeleteBitmap(bitmap);
    tqc::UnregisterModuleResources(TestModule());
    tqc::RegisterModuleResources(TestModule(), &kTable);
}

}  // namespace module_bitmaps_test

namespace module_bitmaps_test {

// Every asker of the same bytes is handed the same decoded picture, which
// stays whole while the bytes under its number change: a later asker gets the
// new picture, an earlier holder still the old one.
TEST_F(ModuleBitmapsTest, TheSameBytesShareOnePicture)
{
    const auto first = Qev::ShareModuleBitmap(TestModule(), 101);
    const auto second = Qev::ShareModuleBitmap(TestModule(), 0x10000 + 101);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->picture, Picture(4, 3, kTeal));
    EXPECT_EQ(Qev::ShareModuleBitmap(TestModule(), 104), nullptr);
    SetLastError(0);
    EXPECT_EQ(Qev::ShareModuleBitmap(TestModule(), 102), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);

    std::vector<std::uint8_t> bytes = kIcon;
    const tqc::ResourceData resources[] = {{"#106", "BITMAP", bytes.data(), static_cast<std::uint32_t>(bytes.size())}};
    const tqc::ModuleResourceTable table{resources, std::size(resources), nullptr, 0};
    tqc::UnregisterModuleResources(TestModule());
    tqc::RegisterModuleResources(TestModule(), &table);
    const auto teal = Qev::ShareModuleBitmap(TestModule(), 106);
    ASSERT_NE(teal, nullptr);
    const std::vector<std::uint8_t> other = Picture(4, 3, {200, 0, 0, 255}).toDib();
    ASSERT_EQ(other.size(), bytes.size());
    bytes = other;  // the same address, other bytes
    const auto red = Qev::ShareModuleBitmap(TestModule(), 106);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->picture, Picture(4, 3, {200, 0, 0, 255}));
    EXPECT_EQ(teal->picture, Picture(4, 3, kTeal));
    tqc::UnregisterModuleResources(TestModule());
    tqc::RegisterModuleResources(TestModule(), &kTable);
}

}  // namespace module_bitmaps_test
