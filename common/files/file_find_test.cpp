#include "common/files/file_find.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/base/exceptions.h"
#include "common/files/test_folder.h"

namespace file_find_test {

namespace fs = std::filesystem;
using tqc::testing::TestFolder;

using Names = std::set<std::string>;

TEST(Wildcards, MatchLikeTheLibrarysFileNames)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"abc", "*.*", true},    {"a.b", "*.*", true},     {".bashrc", "*.*", true}, {"abc", "a*.*", true},
        {"abc", "*", true},      {"abc", "a?c", true},     {"abc", "a?", false},     {"x.txt", "*.txt", true},
        {"x.TXT", "*.txt", false}, {"a.b.c", "*.c", true}, {"ab", "*b*", true},      {"abc", "*.", false},
        {"abc", "abc", true},    {"abcd", "abc", false},   {"a.txt", "?.*", true},   {"ab", "?.*", false},
        {"aXbXc", "a*b*c", true}, {"abx", "a*b*c", false}, {"", "*", true},         {"x", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tqc::MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

// A folder with one entry of every kind the attribute mapping tells apart.
class FindFileTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        m_folder.Write("a.txt");
        m_folder.Write(".h");
        ::chmod(m_folder.Write("ro.txt").c_str(), 0444);
        m_folder.MakeFolder("sub");
        m_folder.MakeFolder(".hid");
        fs::create_symlink(m_folder / "a.txt", m_folder / "link");
        ASSERT_EQ(::mkfifo((m_folder / "fifo").c_str(), 0600), 0);
    }

    Names Find(DWORD flags, const char* pattern = "*.*")
    {
        Names names;
        CTQFileFind find;
        for (bool found = find.FindFile((m_folder / pattern).c_str(), flags); found; found = find.FindNextFile())
            names.insert(find.GetFileName().GetString());
        EXPECT_FALSE(find.FindNextFile());
        return names;
    }

    TestFolder m_folder;
};

TEST_F(FindFileTest, FlagsSelectEntriesByAttribute)
{
    struct Case {
        DWORD flags;
        Names names;
    };
    const Names archived{"a.txt", ".h", "ro.txt", "link"};
    const Case cases[] = {
        {0, archived},
        {TQFF_FILES, archived},
        {TQFF_FOLDERS, {"sub", ".hid"}},
        {TQFF_FOLDERS | TQFF_DOTS, {"sub", ".hid", ".", ".."}},
        {TQFF_HIDDEN, {"a.txt", ".h", "ro.txt", "link", ".hid"}},  // a hidden folder passes without TQFF_FOLDERS
        {TQFF_SYSTEM, {"a.txt", ".h", "ro.txt", "link", "fifo"}},
        {TQFF_FILES | TQFF_FOLDERS | TQFF_SYSTEM, {"a.txt", ".h", "ro.txt", "link", "fifo", "sub", ".hid"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.flags), c.names) << std::hex << c.flags;
    EXPECT_EQ(Find(TQFF_FILES, "*.txt"), (Names{"a.txt", "ro.txt"}));
    EXPECT_EQ(Find(TQFF_FILES, "nothing*"), Names{});
}

TEST_F(FindFileTest, EntriesCarryTheMappedAttributesAndTimes)
{
    struct Case {
        const char* name;
        DWORD attributes;
    };
    const Case cases[] = {
        {"a.txt", FILE_ATTRIBUTE_ARCHIVE},
        {".h", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},
        {"ro.txt", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
        {"sub", FILE_ATTRIBUTE_DIRECTORY},
        {".hid", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
        {"link", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT},
        {"fifo", FILE_ATTRIBUTE_SYSTEM},
    };
    for (const Case& c : cases) {
        CTQFileFind find;
        ASSERT_TRUE(find.FindFile((m_folder / c.name).c_str(), TQFF_FILES | TQFF_FOLDERS | TQFF_SYSTEM)) << c.name;
        EXPECT_EQ(find.GetFindData().attributes, c.attributes) << c.name;
        EXPECT_TRUE(find.IsOpen());
        CTQDateTime written;
        ASSERT_TRUE(find.GetLastWriteTime(written)) << c.name;
        EXPECT_GE(written.GetYear(), 2020) << c.name;
        CTQDateTime created;
        EXPECT_TRUE(find.GetCreationTime(created)) << c.name;
        EXPECT_EQ(find.GetFilePath(), (m_folder / c.name).c_str());
    }
}

TEST_F(FindFileTest, NamesSplitIntoTitleAndExtension)
{
    m_folder.Write("archive.tar.gz", "12345");
    CTQFileFind find;
    ASSERT_TRUE(find.FindFile((m_folder / "archive*").c_str(), TQFF_FILES));
    EXPECT_EQ(find.GetFileTitle(), "archive.tar");
    EXPECT_EQ(find.GetFileExtension(), ".gz");
    EXPECT_EQ(find.GetFindData().size, 5u);
    EXPECT_EQ(find.GetRoot(), (m_folder.Path() + "/").c_str());
    find.Close();
    EXPECT_FALSE(find.IsOpen());
    EXPECT_EQ(find.GetRoot(), "");
}

TEST_F(FindFileTest, DotsAreFoldersOnlyWithTheirFlag)
{
    CTQFileFind find;
    int dots = 0;
    for (bool found = find.FindFile((m_folder / "*").c_str(), TQFF_FOLDERS | TQFF_DOTS); found;
         found = find.FindNextFile()) {
        EXPECT_EQ(find.IsDots(), find.IsDotsName()) << find.GetFileName().GetString();
        EXPECT_NE(find.IsDots(), find.IsSubFolder()) << find.GetFileName().GetString();
        dots += find.IsDots() ? 1 : 0;
    }
    EXPECT_EQ(dots, 2);
}

TEST_F(FindFileTest, NoPatternSearchesTheWorkingDirectory)
{
    char previous[PATH_MAX];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(m_folder.Path().c_str()), 0);
    Names names;
    CTQFileFind find;
    for (bool found = find.FindFile(nullptr, TQFF_FILES); found; found = find.FindNextFile())
        names.insert(find.GetFileName().GetString());
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_EQ(names, (Names{"a.txt", ".h", "ro.txt", "link"}));
}

// root/{f1.txt, s1/{f2.txt, s2/{f3.txt}}, s3/{f4.dat}}
class FindFileExTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        m_folder.MakeFolder("s1/s2");
        m_folder.MakeFolder("s3");
        m_folder.Write("f1.txt", "1");
        m_folder.Write("s1/f2.txt", "22");
        m_folder.Write("s1/s2/f3.txt", "333");
        m_folder.Write("s3/f4.dat", "4444");
    }

    std::vector<std::string> RelativePaths(const CTQFileFindEx& finder) const
    {
        std::vector<std::string> paths;
        for (const auto& entry : finder.GetEntries())
            paths.emplace_back(entry->relativePath.GetString());
        return paths;
    }

    std::string Pattern() const { return m_folder / "*.*"; }

    static constexpr DWORD kEverything = TQFF_FILES | TQFF_FOLDERS | TQFF_RELATIVE_PATH | TQFF_SIZE;
    TestFolder m_folder;
};

TEST_F(FindFileExTest, WalksTheTreeFolderBeforeSubfolders)
{
    CTQFileFindEx finder;
    finder.Search(Pattern().c_str(), kEverything | TQFF_NAME | TQFF_PATH | TQFF_TITLE | TQFF_EXTENSION);
    const std::vector<std::string> paths = RelativePaths(finder);
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()),
              (std::set<std::string>{"f1.txt", "s1", "s3", "s1/f2.txt", "s1/s2", "s1/s2/f3.txt", "s3/f4.dat"}));
    ASSERT_EQ(paths.size(), 7u);
    for (std::size_t i = 0; i < 3; ++i)  // the root's own entries come first
        EXPECT_EQ(paths[i].find('/'), std::string::npos) << paths[i];
    EXPECT_EQ(finder.GetWalkedFolderCount(), 3u);
    EXPECT_EQ(finder.GetFolderCount(), 3u);
    EXPECT_EQ(finder.GetFileCount(), 4u);
    EXPECT_EQ(finder.GetTotalSize(), 10u);
    EXPECT_EQ(finder.GetRoot(), (m_folder.Path() + "/").c_str());

    for (const auto& entry : finder.GetEntries()) {
        if (entry->name != "f3.txt")
            continue;
        EXPECT_EQ(entry->path, (m_folder / "s1/s2/f3.txt").c_str());
        EXPECT_EQ(entry->title, "f3");
        EXPECT_EQ(entry->extension, ".txt");
        EXPECT_EQ(entry->size, 3u);
        EXPECT_TRUE(entry->lastWriteTime.IsNull());  // not asked for
    }
}

TEST_F(FindFileExTest, FieldsAndTimesAreFilledWhenAskedFor)
{
    CTQFileFindEx finder;
    finder.Search((m_folder / "f1.txt").c_str(), TQFF_FILES | TQFF_WRITE_TIME | TQFF_ACCESS_TIME | TQFF_CREATION_TIME);
    ASSERT_EQ(finder.GetCount(), 1u);
    const CTQFileEntry& entry = *finder.GetEntries().front();
    EXPECT_EQ(entry.name, "");
    EXPECT_EQ(entry.size, 0u);
    EXPECT_GE(entry.lastWriteTime.GetYear(), 2020);
    EXPECT_GE(entry.lastAccessTime.GetYear(), 2020);
    EXPECT_GE(entry.creationTime.GetYear(), 2020);
}

TEST_F(FindFileExTest, DepthLimitKeepsTheRootAndItsDirectSubfolders)
{
    CTQFileFindEx finder(m_folder.Path().c_str(), 1);
    finder.Search(Pattern().c_str(), kEverything | TQFF_LIMIT_DEPTH);
    const std::vector<std::string> paths = RelativePaths(finder);
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()),
              (std::set<std::string>{"f1.txt", "s1", "s3", "s1/f2.txt", "s1/s2", "s3/f4.dat"}));
    EXPECT_FALSE(finder.IsDepthAllowed(2));
}

TEST_F(FindFileExTest, CountOnlyKeepsNoRecords)
{
    CTQFileFindEx finder;
    finder.Search(Pattern().c_str(), kEverything | TQFF_COUNT_ONLY);
    EXPECT_EQ(finder.GetCount(), 0u);
    EXPECT_EQ(finder.GetFolderCount(), 3u);
    EXPECT_EQ(finder.GetFileCount(), 4u);
}

TEST_F(FindFileExTest, CallbacksVetoFoldersAndEntries)
{
    std::string refused = m_folder / "s1";
    CTQFileFindEx finder;
    finder.SetFolderCallback(
        [](CTQFileFindEx&, const CTQString& folder, void* user) {
            return folder != static_cast<const std::string*>(user)->c_str();
        },
        &refused);
    finder.SetEntryCallback([](CTQFileEntry& entry, void*) { return entry.relativePath != "s3/f4.dat"; }, nullptr);
    finder.Search(Pattern().c_str(), kEverything);
    const std::vector<std::string> paths = RelativePaths(finder);
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()), (std::set<std::string>{"f1.txt", "s1", "s3"}));
    EXPECT_EQ(finder.GetWalkedFolderCount(), 1u);  // s3 only
    EXPECT_EQ(finder.GetFileCount(), 1u);
    EXPECT_EQ(finder.GetTotalSize(), 1u + 4u);  // the dropped f4.dat still counts
}

TEST_F(FindFileExTest, LinksToFoldersAreReportedButNotWalked)
{
    fs::create_directory_symlink(m_folder.Path(), m_folder / "s3/loop");
    CTQFileFindEx finder;
    finder.Search(Pattern().c_str(), kEverything);
    const std::vector<std::string> paths = RelativePaths(finder);
    EXPECT_EQ(paths.size(), 8u);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "s3/loop"), 1);
    EXPECT_EQ(finder.GetWalkedFolderCount(), 3u);
}

TEST_F(FindFileExTest, AnUnresolvablePatternThrows)
{
    CTQFileFindEx finder;
    try {
        finder.Search("/../*.*", kEverything);
        FAIL() << "no exception";
    } catch (const CTQWin32Exception& e) {
        EXPECT_EQ(e.GetErrorCode(), ERROR_INVALID_NAME);
    }
}

TEST(FolderDeletion, EmptyFolderKeepsReadOnlyFilesAndReportsThem)
{
    const TestFolder folder;
    folder.MakeFolder("tree/sub");
    folder.Write("tree/a");
    folder.Write("tree/sub/b");
    const std::string readOnly = folder.Write("tree/sub/ro");
    ::chmod(readOnly.c_str(), 0444);
    EXPECT_FALSE(tqc::EmptyFolder((folder / "tree").c_str()));
    EXPECT_TRUE(fs::exists(readOnly));
    EXPECT_FALSE(fs::exists(folder / "tree/a"));
    EXPECT_FALSE(fs::exists(folder / "tree/sub/b"));

    ::chmod(readOnly.c_str(), 0644);
    EXPECT_TRUE(tqc::EmptyFolder((folder / "tree").c_str()));
    EXPECT_TRUE(fs::is_empty(folder / "tree"));
}

TEST(FolderDeletion, LinksOutOfTheTreeAreRemovedNotFollowed)
{
    const TestFolder folder;
    const std::string outside = folder.MakeFolder("outside");
    const std::string kept = folder.Write("outside/keep.txt", "precious");
    folder.MakeFolder("tree/sub");
    folder.Write("tree/sub/file");
    fs::create_directory_symlink(outside, folder / "tree/folder-link");
    fs::create_directory_symlink(outside, folder / "tree/sub/nested-link");
    fs::create_symlink(kept, folder / "tree/file-link");
    fs::create_symlink(folder / "nowhere", folder / "tree/dangling");

    EXPECT_TRUE(tqc::DeleteFolder((folder / "tree").c_str()));
    EXPECT_FALSE(fs::exists(folder / "tree"));
    EXPECT_TRUE(fs::is_directory(outside));
    EXPECT_EQ(tqc::testing::ReadAll(kept), "precious");
}

// Every path that names the root is refused. The calls run in a child process
// whose root is a test folder (chroot), so a regression empties that folder and
// never the machine's root.
TEST(FolderDeletion, TheRootIsRefusedWhateverPathNamesIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "chroot needs root";
    const TestFolder folder;
    folder.MakeFolder("sub/deeper");
    const std::string kept = folder.Write("sub/deeper/keep.txt", "precious");
    folder.Write("top.txt", "precious");
    fs::create_directory_symlink("/", folder / "to-root");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::chroot(folder.Path().c_str()) != 0 || ::chdir("/sub") != 0)
            ::_exit(100);
        struct Call {
            const char* path;
            DWORD error;
        };
        const Call calls[] = {
            {"", ERROR_INVALID_NAME},       {"/", ERROR_ACCESS_DENIED},      {"//", ERROR_ACCESS_DENIED},
            {"/.", ERROR_ACCESS_DENIED},    {"/..", ERROR_ACCESS_DENIED},    {"/./", ERROR_ACCESS_DENIED},
            {"/sub/..", ERROR_ACCESS_DENIED}, {"..", ERROR_ACCESS_DENIED},   {"deeper/../..", ERROR_ACCESS_DENIED},
            {"/to-root/.", ERROR_ACCESS_DENIED},
        };
        int failures = 0;
        for (const Call& call : calls) {
            SetLastError(0);
            if (tqc::EmptyFolder(call.path) || GetLastError() != call.error)
                ++failures;
            SetLastError(0);
            if (tqc::DeleteFolder(call.path) || GetLastError() != call.error)
                ++failures;
        }
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "calls that were not refused as they should be";
    EXPECT_EQ(tqc::testing::ReadAll(kept), "precious");
    EXPECT_EQ(tqc::testing::ReadAll(folder / "top.txt"), "precious");
}

TEST(FolderDeletion, AFolderThatIsALinkIsNotEntered)
{
    const TestFolder folder;
    const std::string target = folder.MakeFolder("target");
    folder.Write("target/keep");
    fs::create_directory_symlink(target, folder / "link");
    EXPECT_FALSE(tqc::DeleteFolder((folder / "link").c_str()));
    EXPECT_FALSE(tqc::EmptyFolder((folder / "link/").c_str()));
    EXPECT_TRUE(fs::exists(folder / "target/keep"));
}

}  // namespace file_find_test
