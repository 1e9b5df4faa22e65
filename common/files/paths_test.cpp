#include "common/files/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "common/base/win32.h"
#include "common/files/test_folder.h"

namespace paths_test {

std::string WorkingDirectory()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? buffer : "";
}

TEST(CombinePath, AddsOneSeparatorAndRemovesNone)
{
    struct Case {
        const char* folder;
        const char* relative;
        const char* path;
    };
    const Case cases[] = {
        {"/a", "b", "/a/b"},   {"/a/", "b", "/a/b"}, {"/a", "/b", "/a/b"}, {"/a/", "/b", "/a//b"},
        {"", "b", "b"},        {"a", "", "a"},       {"a\\", "b", "a\\b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tqc::CombinePath(c.folder, c.relative), c.path) << c.folder << " + " << c.relative;
}

TEST(SplitPath, SplitsAtTheLastSeparator)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"/a/b.txt", "/a/", "b.txt"}, {"/a/", "/a/", ""}, {"b.txt", "", "b.txt"}, {"a/b", "a/", "b"},
        {"a\\b", "a\\", "b"},
    };
    for (const Case& c : cases) {
        CTQString folder("old");
        CTQString name("old");
        tqc::SplitPath(c.path, folder, name);
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
}

TEST(SplitPathParts, GivesFolderNameAndExtension)
{
    CTQString drive("x"), folder, name, extension;
    EXPECT_EQ(tqc::SplitPathParts("/a/b.tar.gz", drive, folder, name, extension), 3);
    EXPECT_EQ(drive, "");
    EXPECT_EQ(folder, "/a/");
    EXPECT_EQ(name, "b.tar");
    EXPECT_EQ(extension, ".gz");
    EXPECT_EQ(tqc::SplitPathParts("README", drive, folder, name, extension), 0);
    EXPECT_EQ(name, "README");
}

TEST(IsAbsolutePath, MeansALeadingSlashAfterTrimming)
{
    struct Case {
        const char* path;
        bool absolute;
    };
    const Case cases[] = {{"/x", true}, {" /x ", true}, {"x", false}, {"x/y", false},
                          {"", false},  {"C:\\x", false}, {"\\x", false}};
    for (const Case& c : cases)
        EXPECT_EQ(tqc::IsAbsolutePath(c.path), c.absolute) << "'" << c.path << "'";
}

TEST(RemoveTrailingSeparator, RemovesOneFinalSeparator)
{
    EXPECT_EQ(tqc::RemoveTrailingSeparator("/a/"), "/a");
    EXPECT_EQ(tqc::RemoveTrailingSeparator("/a\\"), "/a");
    EXPECT_EQ(tqc::RemoveTrailingSeparator("/a"), "/a");
    EXPECT_EQ(tqc::RemoveTrailingSeparator("/a//"), "/a/");
}

TEST(GetRelativePath, LeadsFromTheBaseToTheTarget)
{
    struct Case {
        const char* base;
        const char* target;
        bool result;
        const char* relative;
    };
    const Case cases[] = {
        {"/a/b", "/a/c/d", true, "../c/d"},
        {"/a", "/a/b", true, "../a/b"},
        {"/", "/x/y", true, "./x/y"},
        {"/", "/", true, "."},
        {"/a", "/x", true, "../x"},
        {" /a/b/ ", " /a/c/d/ ", true, "../c/d"},
        {"/a/B", "/a/b/c", true, "../b/c"},  // names are case-sensitive
        {"a/b", "/x", false, "/x"},          // the base is not absolute
        {"/a", "  ", false, ""},             // no target
    };
    for (const Case& c : cases) {
        CTQString relative;
        EXPECT_EQ(tqc::GetRelativePath(c.base, c.target, relative), c.result) << c.base << " -> " << c.target;
        EXPECT_EQ(relative, c.relative) << c.base << " -> " << c.target;
    }
}

TEST(GetRelativePath, RelativeTargetsStartAtTheWorkingDirectory)
{
    const std::string cwd = WorkingDirectory();
    CTQString relative;
    ASSERT_TRUE(tqc::GetRelativePath(cwd.c_str(), "x/y", relative));
    CTQString full;
    ASSERT_TRUE(tqc::GetFullPath(tqc::CombinePath(cwd.c_str(), relative), full));
    EXPECT_EQ(full, (cwd + "/x/y").c_str());
}

TEST(GetFullPath, ResolvesDotsAgainstTheWorkingDirectory)
{
    const std::string cwd = WorkingDirectory();
    struct Case {
        const char* path;
        std::string full;
    };
    const Case cases[] = {
        {"x/./y/../z", cwd + "/x/z"},
        {"/a\\b/", "/a/b"},
        {"/a//b/.", "/a/b"},
        {"", cwd},
    };
    for (const Case& c : cases) {
        CTQString full;
        EXPECT_TRUE(tqc::GetFullPath(c.path, full)) << c.path;
        EXPECT_EQ(full, c.full.c_str()) << c.path;
    }
    CTQString full;
    EXPECT_FALSE(tqc::GetFullPath("/../x", full));
}

TEST(GetFullPathRelativeTo, KeepsTheWorkingDirectory)
{
    const tqc::testing::TestFolder folder;
    const std::string cwd = WorkingDirectory();
    CTQString full;
    ASSERT_TRUE(tqc::GetFullPathRelativeTo(folder.Path().c_str(), "a/../b", full));
    EXPECT_EQ(full, (folder / "b").c_str());
    EXPECT_EQ(WorkingDirectory(), cwd);
    EXPECT_TRUE(tqc::GetFullPathRelativeTo(folder.Path().c_str(), "/abs", full));
    EXPECT_EQ(full, "/abs");
    EXPECT_FALSE(tqc::GetFullPathRelativeTo((folder / "missing").c_str(), "b", full));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(tqc::GetFullPathRelativeTo(folder.Write("file").c_str(), "b", full));
}

TEST(GetLongPath, IsThePathItselfWhenItExists)
{
    const tqc::testing::TestFolder folder;
    const std::string file = folder.Write("f");
    CTQString out;
    EXPECT_TRUE(tqc::GetLongPath(file.c_str(), out));
    EXPECT_EQ(out, file.c_str());
    EXPECT_TRUE(tqc::GetShortPath(file.c_str(), out));
    EXPECT_FALSE(tqc::GetLongPath((folder / "missing").c_str(), out));
}

TEST(StripFolderPrefix, DropsAsManyCharactersAsTheFolderHas)
{
    EXPECT_EQ(tqc::StripFolderPrefix("/root/sub/x", "/root/"), "sub/x");
    EXPECT_EQ(tqc::StripFolderPrefix("/r", "/root/"), "");
}

TEST(MakeValidFileName, ReplacesReservedCharacters)
{
    EXPECT_EQ(tqc::MakeValidFileName("a:b*c#d.txt"), "a_b_c_d.txt");
    EXPECT_EQ(tqc::MakeValidFileName("a/b\\c|d<e>f?g\"h\x01i"), "a_b_c_d_e_f_g_h_i");
    EXPECT_EQ(tqc::MakeValidFileName("Grüße.txt"), "Grüße.txt");
}

}  // namespace paths_test
