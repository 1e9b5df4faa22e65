#include "common/files/module_resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "common/base/win32.h"
#include "common/files/files.h"
#include "common/files/test_folder.h"

namespace module_resources_test {

// A module of its own for the tests: any unique address serves as its handle.
const int kModuleToken = 0;
const tqc::ModuleHandle kModule = &kModuleToken;

const char kScrambled[] = {'h' ^ 'k', 'i' ^ 'k'};
const unsigned char kBlob[] = {1, 0, 2, 3};

const tqc::ResourceData kData[] = {
    {"#101", "BINARY", kBlob, sizeof kBlob},
    {"greeting", "TEXT", kScrambled, sizeof kScrambled},
    {"empty", "TEXT", kBlob, 0},
};
const tqc::VersionTranslation kTranslations[] = {
    {1040, 1252, nullptr},
    {1033, 1252, "5, 5, 0, 1"},
    {1040, 1200, "5,6,0"},
};
const tqc::ModuleResourceTable kTable{kData, std::size(kData), kTranslations, std::size(kTranslations)};

class ModuleResourcesTest : public ::testing::Test {
 protected:
    void SetUp() override { tqc::RegisterModuleResources(kModule, &kTable); }
    void TearDown() override { tqc::UnregisterModuleResources(kModule); }
};

TEST_F(ModuleResourcesTest, DataIsFoundByNameAndType)
{
    const void* data = nullptr;
    std::uint32_t size = 0;
    ASSERT_TRUE(tqc::LoadResourceData(kModule, "#101", "binary", data, &size));
    EXPECT_EQ(data, kBlob);
    EXPECT_EQ(size, sizeof kBlob);
    EXPECT_FALSE(tqc::LoadResourceData(kModule, "#102", "BINARY", data));
    EXPECT_FALSE(tqc::LoadResourceData(kModule, "empty", "TEXT", data));
    EXPECT_FALSE(tqc::LoadResourceData(nullptr, "#101", "BINARY", data));
}

TEST_F(ModuleResourcesTest, TextsAreUnscrambledWithTheGivenKey)
{
    CTQString text("old");
    ASSERT_TRUE(tqc::LoadResourceText(text, "greeting", "TEXT", kModule, "k"));
    EXPECT_EQ(text, "hi");
    text = "old";
    EXPECT_FALSE(tqc::LoadResourceText(text, "greeting", "TEXT", kModule, ""));  // no built-in key
    EXPECT_FALSE(tqc::LoadResourceText(text, "empty", "TEXT", kModule, "k"));
    EXPECT_EQ(text, "old");
}

TEST_F(ModuleResourcesTest, ResourcesAreExtractedToFiles)
{
    const tqc::testing::TestFolder folder;
    const std::string path = folder / "blob";
    ASSERT_TRUE(tqc::ExtractResourceToFile(kModule, "#101", "BINARY", path.c_str()));
    EXPECT_EQ(tqc::testing::ReadAll(path), std::string(reinterpret_cast<const char*>(kBlob), sizeof kBlob));
    EXPECT_FALSE(tqc::ExtractResourceToFile(kModule, "missing", "BINARY", (folder / "none").c_str()));
}

TEST_F(ModuleResourcesTest, ProductVersionComesFromTheMatchingTranslation)
{
    struct Case {
        std::uint16_t language;
        std::uint16_t codePage;
        const char* version;
    };
    const Case cases[] = {
        {0xFFFF, 0xFFFF, "5.5.0.1"},  // the first translation that has a product version
        {1033, 1252, "5.5.0.1"},
        {1040, 1200, "5.6.0"},
        {1040, 1252, ""},
        {1031, 1252, ""},
        {0xFFFF, 1252, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tqc::GetProductVersion(c.language, c.codePage, kModule), c.version) << c.language << "/" << c.codePage;
    EXPECT_EQ(tqc::GetProductVersion(0xFFFF, 0xFFFF, nullptr), "");
}

// A maker of the tables above that counts its calls.
int g_makes = 0;
const tqc::ModuleResourceTable* MakeTable()
{
    ++g_makes;
    return &kTable;
}
const tqc::ModuleResourceTable* MakeNothing()
{
    ++g_makes;
    return nullptr;
}

TEST(ModuleResourcesOnFirstUse, TablesAreMadeOnceAtTheFirstLookup)
{
    g_makes = 0;
    tqc::RegisterModuleResourcesOnFirstUse(kModule, &MakeTable);
    EXPECT_EQ(g_makes, 0);
    const void* data = nullptr;
    std::uint32_t size = 0;
    ASSERT_TRUE(tqc::LoadResourceData(kModule, "#101", "BINARY", data, &size));
    EXPECT_EQ(data, kBlob);
    EXPECT_EQ(size, sizeof kBlob);
    EXPECT_EQ(tqc::GetProductVersion(1040, 1200, kModule), "5.6.0");
    EXPECT_FALSE(tqc::LoadResourceData(kModule, "#102", "BINARY", data));
    EXPECT_EQ(g_makes, 1);
    tqc::UnregisterModuleResources(kModule);
    EXPECT_FALSE(tqc::LoadResourceData(kModule, "#101", "BINARY", data));
    EXPECT_EQ(g_makes, 1);

    // A module unregistered before anything is looked for never makes them;
    // a maker that gives none leaves the module without resources.
    tqc::RegisterModuleResourcesOnFirstUse(kModule, &MakeTable);
    tqc::UnregisterModuleResources(kModule);
    EXPECT_FALSE(tqc::LoadResourceData(kModule, "#101", "BINARY", data));
    EXPECT_EQ(g_makes, 1);
    tqc::RegisterModuleResourcesOnFirstUse(kModule, &MakeNothing);
    EXPECT_FALSE(tqc::LoadResourceData(kModule, "#101", "BINARY", data));
    EXPECT_EQ(tqc::GetProductVersion(0xFFFF, 0xFFFF, kModule), "");
    EXPECT_EQ(g_makes, 2);

    // Tables registered at once replace the maker, and the other way round.
    tqc::RegisterModuleResourcesOnFirstUse(kModule, &MakeTable);
    tqc::RegisterModuleResources(kModule, &kTable);
    EXPECT_TRUE(tqc::LoadResourceData(kModule, "#101", "BINARY", data));
    EXPECT_EQ(g_makes, 2);
    tqc::RegisterModuleResourcesOnFirstUse(kModule, &MakeNothing);
    EXPECT_FALSE(tqc::LoadResourceData(kModule, "#101", "BINARY", data));
    EXPECT_EQ(g_makes, 3);
    tqc::UnregisterModuleResources(kModule);
}

TEST(ModuleFiles, TheProgramsFileAndFolder)
{
    char self[PATH_MAX] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    EXPECT_EQ(tqc::GetModuleFilePath(nullptr), self);
    const std::string path(self);
    EXPECT_EQ(tqc::GetModuleFolder(nullptr), path.substr(0, path.rfind('/') + 1).c_str());
    EXPECT_EQ(tqc::GetModuleFilePath(kModule), "");
}

}  // namespace module_resources_test
