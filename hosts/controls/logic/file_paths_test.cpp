#include "hosts/controls/logic/file_paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tqc {
namespace file_paths_test {

using ::testing::ElementsAre;

struct ParseCase {
    const char* name;
    const char* text;
    unsigned flags;
    const char* base;
    std::vector<std::string> entries;
};

class FileEditParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FileEditParsing, GivesTheBaseFolderAndTheEntries)
{
    FileEditPaths paths;
    paths.Parse(GetParam().text, GetParam().flags, "/work");
    EXPECT_EQ(paths.GetBaseFolder(), GetParam().base);
    EXPECT_EQ(paths.GetEntries(), GetParam().entries);
}

// The POSIX forms of the file edit's examples.
INSTANTIATE_TEST_SUITE_P(
    Table, FileEditParsing,
    ::testing::Values(
        ParseCase{"SeveralFiles", "/data/a.txt; b.txt ;c.txt", kFileEditOpen | kFileEditMultiple, "/data/",
                  {"a.txt", "b.txt", "c.txt"}},
        ParseCase{"OneFile", "/data/a.txt; b.txt ;c.txt", kFileEditOpen, "/data/", {"a.txt"}},
        ParseCase{"LeadingSeparators", " ;; /data/a.txt", kFileEditSave, "/data/", {"a.txt"}},
        ParseCase{"FolderLosesItsSlash", "/tmp/", kFileEditFolder, "", {"/tmp"}},
        ParseCase{"TheRootKeepsIt", "/", kFileEditFolder, "", {"/"}},
        ParseCase{"FolderGetsASlash", "/tmp", kFileEditFolder | kFileEditTrailingSlash, "", {"/tmp/"}},
        ParseCase{"RelativeFolderIsMadeFull", "sub/../x", kFileEditFolder, "", {"/work/x"}},
        ParseCase{"OnlyTheFirstFolder", "/a; /b", kFileEditFolder, "", {"/a"}},
        ParseCase{"OneCharacterIsRelative", "x", kFileEditOpen, "", {"x"}},
        ParseCase{"AbsoluteSecondEntry", "/a/x.txt; /b/y.txt", kFileEditOpen | kFileEditMultiple, "/a/",
                  {"x.txt", "/b/y.txt"}},
        ParseCase{"Empty", "  ; ", kFileEditOpen, "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileEditPaths, EntriesAreTakenInTheBaseFolder)
{
    FileEditPaths paths;
    paths.Parse("/data/a.txt; sub/b.txt; /other/c.txt", kFileEditOpen | kFileEditMultiple, "/work");
    std::vector<std::string> full;
    for (const std::string& entry : paths.GetEntries())
        full.push_back(paths.FullPath(entry, "/work"));
    EXPECT_THAT(full, ElementsAre("/data/a.txt", "/data/sub/b.txt", "/other/c.txt"));
    EXPECT_EQ(paths.FullPath("", "/work"), "/data/");
}

class WildcardFolder : public ::testing::Test {
 protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("qev_file_paths_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(folder / "dir.txt");
        for (const char* name : {"a.txt", "b.txt", "c.log"})
            std::ofstream(folder / name) << "x";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_F(WildcardFolder, WildcardsExpandToTheMatchingFilesButNotFolders)
{
    FileEditPaths paths;
    const std::string base = folder.string() + "/";
    paths.Parse(base + "*.txt", kFileEditOpen | kFileEditMultiple | kFileEditWildcards);
    EXPECT_THAT(paths.GetEntries(), ElementsAre("a.txt", "b.txt"));
    paths.Parse(base + "*.txt", kFileEditOpen | kFileEditWildcards);
    EXPECT_THAT(paths.GetEntries(), ElementsAre("a.txt"));
    paths.Parse(base + "*.txt", kFileEditOpen | kFileEditMultiple);
    EXPECT_THAT(paths.GetEntries(), ElementsAre("*.txt"));
}

TEST_F(WildcardFolder, TheNearestExistingFolderIsFound)
{
    EXPECT_EQ(FindExistingFolder(folder.string() + "/missing/deeper/x.txt"), folder.string() + "/");
    EXPECT_EQ(FindExistingFolder(folder.string() + "/a.txt"), folder.string() + "/");
    EXPECT_EQ(FindExistingFolder("relative-missing"), "");
}

struct DropCase {
    const char* name;
    std::vector<std::string> files;
    unsigned flags;
    const char* text;
};

class DroppedFiles : public ::testing::TestWithParam<DropCase> {};

TEST_P(DroppedFiles, MakeTheEditsText)
{
    EXPECT_EQ(DroppedFilesText(GetParam().files, GetParam().flags), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DroppedFiles,
    ::testing::Values(DropCase{"OpenKeepsTheFirst", {"/a/x", "/a/y", "/a/z"}, kFileEditOpen, "/a/x"},
                      DropCase{"SaveJoinsAll", {"/a/x", "/a/y", "/a/z"}, kFileEditSave, "/a/x; y; z"},
                      DropCase{"SameFolder", {"/a/x.txt", "/a/y.txt"}, kFileEditSave, "/a/x.txt; y.txt"},
                      DropCase{"OtherFolder", {"/a/x.txt", "/d/y.txt"}, kFileEditSave, "/a/x.txt; /d/y.txt"},
                      DropCase{"FolderKeepsTheFirst", {"/a", "/b"}, kFileEditFolder, "/a"},
                      DropCase{"OpenSeveral", {"/a/x", "/a/y"}, kFileEditOpen | kFileEditMultiple, "/a/x; y"},
                      DropCase{"Nothing", {}, kFileEditSave, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileDialogChoices, ProposeTheFirstInFullAndTheOthersByName)
{
    EXPECT_EQ(ChosenFilesText({"/a/x.txt", "/a/y.txt", "/a/z.txt"}), "/a/x.txt; y.txt; z.txt");
    EXPECT_EQ(ChosenFilesText({}), "");
}

TEST(FileDialogFilters, BecomeTheToolkitsNameFilters)
{
    EXPECT_THAT(FileDialogNameFilters("All Files (*.*)|*.*||"), ElementsAre("All Files (*.*) (*)"));
    EXPECT_THAT(FileDialogNameFilters("Patches|*.qevx; *.xml|Text|*.txt||"),
                ElementsAre("Patches (*.qevx *.xml)", "Text (*.txt)"));
    EXPECT_THAT(FileDialogNameFilters(""), ElementsAre());
    EXPECT_THAT(FileDialogNameFilters("Broken|"), ElementsAre());  // no pattern
    // The extension a name typed without one takes under each filter.
    EXPECT_THAT(FileDialogSuffixes("Wave files (*wav)|*.wav|All files (*.*)|*.*||"), ElementsAre("wav", ""));
    EXPECT_THAT(FileDialogSuffixes("Patches|*.qevx; *.xml|Any|*|Parts|*.p?|Tar|*.tar.gz||"),
                ElementsAre("qevx", "", "", "tar.gz"));
    EXPECT_THAT(FileDialogSuffixes(""), ElementsAre());
}

TEST(FileEditModes, ExactlyOneOfOpenSaveAndFolder)
{
    EXPECT_TRUE(IsValidFileEditMode(kFileEditOpen | kFileEditMultiple));
    EXPECT_TRUE(IsValidFileEditMode(kFileEditSave));
    EXPECT_TRUE(IsValidFileEditMode(kFileEditFolder | kFileEditTrailingSlash));
    EXPECT_FALSE(IsValidFileEditMode(0));
    EXPECT_FALSE(IsValidFileEditMode(kFileEditOpen | kFileEditSave));
    EXPECT_FALSE(IsValidFileEditMode(kFileEditFolder | kFileEditOpen));
}

TEST(FullPaths, AreFoldedLexically)
{
    EXPECT_EQ(MakeFullPath("/a//b/./c/../d", "/w"), "/a/b/d");
    EXPECT_EQ(MakeFullPath("../..", "/w"), "/");
    EXPECT_EQ(MakeFullPath("x/", "/w"), "/w/x/");
}

}  // namespace file_paths_test
}  // namespace tqc
