#include "common/files/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/files/memory_blocks.h"
#include "common/files/registry_paths.h"
#include "common/files/test_folder.h"

namespace files_test {

using tqc::testing::ReadAll;
using tqc::testing::TestFolder;

mode_t PermissionsOf(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// Sets an environment variable for the scope's lifetime.
class ScopedEnvironment {
 public:
    ScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnvironment() { m_had ? ::setenv(m_name, m_old.c_str(), 1) : ::unsetenv(m_name); }

 private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

// folder/prefix + four upper-case hexadecimal digits + extension.
bool IsTempName(const std::string& path, const std::string& stem, const std::string& extension)
{
    if (path.size() != stem.size() + 4 + extension.size() || path.compare(0, stem.size(), stem) != 0 ||
        path.compare(stem.size() + 4, std::string::npos, extension) != 0)
        return false;
    for (std::size_t i = stem.size(); i < stem.size() + 4; ++i)
        if (!std::isdigit(static_cast<unsigned char>(path[i])) && (path[i] < 'A' || path[i] > 'F'))
            return false;
    return true;
}

TEST(FileExistsAndSize, ReportFilesFoldersAndMissingEntries)
{
    const TestFolder folder;
    const std::string file = folder.Write("f.bin", std::string(1234, 'x'));
    EXPECT_TRUE(tqc::FileExists(file.c_str()));
    EXPECT_TRUE(tqc::FileExists(folder.Path().c_str()));
    EXPECT_EQ(tqc::GetFileSize(file.c_str()), 1234);

    EXPECT_FALSE(tqc::FileExists((folder / "missing").c_str()));
    EXPECT_EQ(tqc::GetFileSize((folder / "missing").c_str()), -1);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(tqc::GetFileSize(folder.Path().c_str()), -1);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(CreateDirectoryTree, CreatesEveryMissingFolder)
{
    const TestFolder folder;
    const std::string tree = folder / "a/b/c";
    EXPECT_TRUE(tqc::CreateDirectoryTree(tree.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(tree));
    EXPECT_FALSE(tqc::CreateDirectoryTree(tree.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
}

TEST(TempFolder, ComesFromTmpdirOrIsTmp)
{
    {
        const ScopedEnvironment tmpdir("TMPDIR", "/var/tmp/x");
        EXPECT_EQ(tqc::GetTempFolder(), "/var/tmp/x");
    }
    const ScopedEnvironment tmpdir("TMPDIR", nullptr);
    EXPECT_EQ(tqc::GetTempFolder(), "/tmp");
}

TEST(CreateTempFileName, CreatesANewPrivateFileInTheTempFolder)
{
    const TestFolder folder;
    const ScopedEnvironment tmpdir("TMPDIR", folder.Path().c_str());
    CTQString first;
    CTQString second;
    ASSERT_TRUE(tqc::CreateTempFileName(first));
    ASSERT_TRUE(tqc::CreateTempFileName(second));
    EXPECT_TRUE(IsTempName(first.GetString(), folder / "~TQ", ".TMP")) << first.GetString();
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::filesystem::is_regular_file(first.GetString()));
    EXPECT_EQ(PermissionsOf(first.GetString()), 0600u);

    CTQString named;
    ASSERT_TRUE(tqc::CreateTempFileName(named, folder.Path().c_str(), "pre", ".dat"));
    EXPECT_TRUE(IsTempName(named.GetString(), folder / "pre", ".dat")) << named.GetString();

    EXPECT_FALSE(tqc::CreateTempFileName(named, (folder / "missing").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(MakeUniqueFileName, CountsUpPastTakenNames)
{
    const TestFolder folder;
    folder.Write("x.txt");
    folder.Write("x001.txt");
    CTQString path;
    ASSERT_TRUE(tqc::MakeUniqueFileName(folder.Path().c_str(), "x.txt", 3, path));
    EXPECT_EQ(path, (folder / "x002.txt").c_str());
    EXPECT_TRUE(std::filesystem::exists(path.GetString()));  // reserved by creating it

    ASSERT_TRUE(tqc::MakeUniqueFileName(folder.Path().c_str(), "a:b", 2, path));
    EXPECT_EQ(path, (folder / "a_b").c_str());

    folder.Write("z");
    ASSERT_TRUE(tqc::MakeUniqueFileName(folder.Path().c_str(), "z", 0, path));
    EXPECT_EQ(path, (folder / "z1").c_str());

    EXPECT_FALSE(tqc::MakeUniqueFileName((folder / "missing").c_str(), "x.txt", 3, path));
}

TEST(MakeUniqueFileName, StopsWhenEveryCounterIsTaken)
{
    const TestFolder folder;
    folder.Write("y");
    for (int i = 1; i <= 9; ++i)
        folder.Write("y" + std::to_string(i));
    CTQString path("kept");
    EXPECT_FALSE(tqc::MakeUniqueFileName(folder.Path().c_str(), "y", 1, path));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(path, "kept");
}

TEST(WholeFiles, RoundTripThroughMemoryGlobalMemoryAndStrings)
{
    const TestFolder folder;
    const std::string bytes("a\0b\xff", 4);
    const std::string path = folder / "data";
    ASSERT_TRUE(tqc::WriteFileFromMem(bytes.data(), bytes.size(), path.c_str()));
    EXPECT_EQ(ReadAll(path), bytes);

    CTQDynamicMem block;  // sized through its own Allocate
    ASSERT_TRUE(tqc::ReadFileToMem(path.c_str(), block));
    EXPECT_EQ(std::string(static_cast<const char*>(block.GetData()), 4), bytes);
    EXPECT_EQ(block.GetCapacity(), 4u);

    HGLOBAL handle = nullptr;
    std::uint64_t size = 0;
    ASSERT_TRUE(tqc::ReadFileToGlobalMem(path.c_str(), handle, &size));
    EXPECT_EQ(size, 4u);
    CTQGlobalMem global;
    global.Attach(handle);
    EXPECT_EQ(std::string(static_cast<const char*>(global.Lock()), 4), bytes);
    global.Unlock();
    const std::string copy = folder / "copy";
    ASSERT_TRUE(tqc::WriteFileFromGlobalMem(global.GetHandle(), 4, copy.c_str()));
    EXPECT_EQ(ReadAll(copy), bytes);

    CTQString text;
    ASSERT_TRUE(tqc::ReadFileToString(path.c_str(), text));
    EXPECT_EQ(text, "a");  // ends at the NUL byte

    ASSERT_TRUE(tqc::WriteStringToFile(path.c_str(), ""));
    EXPECT_EQ(ReadAll(path), "");
    ASSERT_TRUE(tqc::ReadFileToString(path.c_str(), text));
    EXPECT_EQ(text, "");

    EXPECT_FALSE(tqc::WriteFileFromMem(nullptr, 1, path.c_str()));
}

TEST(WholeFiles, RefuseWhatCannotBeReadWhole)
{
    const TestFolder folder;
    CTQString text("kept");
    CTQLocalMem block;
    EXPECT_FALSE(tqc::ReadFileToString((folder / "missing").c_str(), text));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(tqc::ReadFileToString(folder.Path().c_str(), text));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    // A sparse file of 3 GiB fits no string or memory block.
    const std::string big = folder / "big";
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 3LL << 30), 0);
    ::close(fd);
    EXPECT_FALSE(tqc::ReadFileToString(big.c_str(), text));
    EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);
    EXPECT_FALSE(tqc::ReadFileToMem(big.c_str(), block));
    EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);
    EXPECT_EQ(block.GetData(), nullptr);
    EXPECT_EQ(tqc::GetFileSize(big.c_str()), 3LL << 30);
}

TEST(WholeFiles, ARegularFileIsReadWholeAndAnythingElseIsRefusedWithoutWaiting)
{
    const TestFolder folder;
    const std::string path = folder / "data";
    const std::string bytes("a\0b\r\n\xff", 6);
    ASSERT_TRUE(tqc::WriteFileFromMem(bytes.data(), bytes.size(), path.c_str()));
    std::string read("old");
    ASSERT_TRUE(tqc::ReadRegularFile(path.c_str(), read));
    EXPECT_EQ(read, bytes);  // NUL and CR LF kept
    ASSERT_TRUE(tqc::ReadRegularFile(path.c_str(), read, 6));
    EXPECT_FALSE(tqc::ReadRegularFile(path.c_str(), read, 5));
    EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);

    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        DWORD error;
    } refused[] = {{folder / "missing", ERROR_FILE_NOT_FOUND}, {folder.Path(), ERROR_ACCESS_DENIED},
                   {fifo, ERROR_ACCESS_DENIED}, {"/dev/zero", ERROR_ACCESS_DENIED}};
    for (const auto& c : refused) {
        read = "old";
        EXPECT_FALSE(tqc::ReadRegularFile(c.path.c_str(), read)) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
        EXPECT_TRUE(read.empty()) << c.path;
    }
}

TEST(WholeFiles, ARegularFileOpensAsABlockingStreamAndAnythingElseIsRefusedWithoutWaiting)
{
    const TestFolder folder;
    const std::string path = folder.Write("rows", "1 2\n3 4\n");
    std::FILE* stream = tqc::OpenRegularFileStream(path.c_str());
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(::fseeko(stream, 4, SEEK_SET), 0);
    char line[16] = {};
    ASSERT_NE(std::fgets(line, sizeof line, stream), nullptr);
    EXPECT_STREQ(line, "3 4\n");
    EXPECT_EQ(::fcntl(::fileno(stream), F_GETFL) & O_NONBLOCK, 0);
    std::fclose(stream);

    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        DWORD error;
        int reason;  // errno
    } refused[] = {{folder / "missing", ERROR_FILE_NOT_FOUND, ENOENT},
                   {folder.Path(), ERROR_ACCESS_DENIED, EISDIR},
                   {fifo, ERROR_ACCESS_DENIED, 0},
                   {"/dev/zero", ERROR_ACCESS_DENIED, 0}};
    for (const auto& c : refused) {
        errno = EINTR;
        EXPECT_EQ(tqc::OpenRegularFileStream(c.path.c_str()), nullptr) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
        EXPECT_EQ(errno, c.reason) << c.path;
    }
}

TEST(Scrambling, NeedsAKeyAndGivesTheBytesBack)
{
    const char text[] = "secret text";
    char scrambled[sizeof text];
    char back[sizeof text];
    EXPECT_FALSE(tqc::ScrambleBytes(text, scrambled, sizeof text, ""));
    EXPECT_FALSE(tqc::ScrambleBytes(text, scrambled, sizeof text, nullptr));
    ASSERT_TRUE(tqc::ScrambleBytes(text, scrambled, sizeof text, "key"));
    EXPECT_EQ(scrambled[0], static_cast<char>('s' ^ 'k'));
    EXPECT_EQ(scrambled[3], static_cast<char>('r' ^ 'k'));
    ASSERT_TRUE(tqc::ScrambleBytes(scrambled, back, sizeof text, "key"));
    EXPECT_STREQ(back, text);
}

TEST(Scrambling, FilesAreWrittenForTheUserOnly)
{
    const TestFolder folder;
    const std::string path = folder / "scrambled";
    EXPECT_FALSE(tqc::WriteScrambledFile(path.c_str(), "abc", ""));
    EXPECT_FALSE(std::filesystem::exists(path));

    ASSERT_TRUE(tqc::WriteScrambledFile(path.c_str(), "password", "k3y"));
    EXPECT_EQ(PermissionsOf(path), 0600u);
    EXPECT_EQ(ReadAll(path).size(), 8u);
    EXPECT_NE(ReadAll(path), "password");
    CTQString text;
    ASSERT_TRUE(tqc::ReadScrambledFile(path.c_str(), text, "k3y"));
    EXPECT_EQ(text, "password");
    EXPECT_FALSE(tqc::ReadScrambledFile(path.c_str(), text, nullptr));

    // A file that others could read becomes the user's alone.
    const std::string shared = folder.Write("shared", "old");
    ::chmod(shared.c_str(), 0644);
    ASSERT_TRUE(tqc::WriteScrambledFile(shared.c_str(), "password", "k3y"));
    EXPECT_EQ(PermissionsOf(shared), 0600u);
}

TEST(ReplaceFileFromMem, ReplacesTheWholeFileKeepingItsPermissionsAndLinks)
{
    const TestFolder folder;
    const std::string path = folder.Write("target", "old content");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(tqc::ReplaceFileFromMem("new", 3, path.c_str()));
    EXPECT_EQ(ReadAll(path), "new");
    EXPECT_EQ(PermissionsOf(path), 0640u);

    // Through a link: the link stays, the file it leads to is replaced.
    const std::string link = folder / "link";
    std::filesystem::create_symlink(path, link);
    ASSERT_TRUE(tqc::ReplaceFileFromMem("linked", 6, link.c_str()));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadAll(path), "linked");

    // A new file.
    const std::string fresh = folder / "fresh";
    ASSERT_TRUE(tqc::ReplaceFileFromMem("abc", 3, fresh.c_str()));
    EXPECT_EQ(ReadAll(fresh), "abc");

    // What cannot be replaced is left as it is, with nothing beside it.
    const std::string sub = folder.MakeFolder("sub");
    EXPECT_FALSE(tqc::ReplaceFileFromMem("x", 1, sub.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(sub));
    EXPECT_FALSE(tqc::ReplaceFileFromMem("x", 1, (folder / "missing/file").c_str()));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++entries;
    EXPECT_EQ(entries, 4u);
}

std::size_t EntriesIn(const std::string& folder)
{
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    return entries;
}

// Each refused path with the sentence a block adds for it (empty for a
// missing file: the block's own "cannot open" says it all), and a regular
// file checked.
TEST(FileNamedForUser, TheNameAsGivenAndWhereItResolves)
{
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(tqc::FileNamedForUser("/tmp/m.txt"), "\"/tmp/m.txt\"");
    EXPECT_EQ(tqc::FileNamedForUser("m.txt"), "\"m.txt\" (resolved: \"" + here + "/m.txt\")");
    EXPECT_EQ(tqc::FileNamedForUser("/tmp/a/../m.txt"), "\"/tmp/a/../m.txt\" (resolved: \"/tmp/m.txt\")");
    EXPECT_EQ(tqc::FileNamedForUser("/tmp/\xFF.txt"), "\"/tmp/\\xFF.txt\"");
    EXPECT_EQ(tqc::FileNamedForUser(""), "\"\"");
    EXPECT_EQ(tqc::FileFailureText("Failed to open file", "/no/such/m.txt", ENOENT),
              "Failed to open file \"/no/such/m.txt\": No such file or directory");
    // A very long name is cut, with its length.
    const std::string longName = "/" + std::string(5000, 'n');
    EXPECT_LT(tqc::FileNamedForUser(longName).size(), 700u);
}

TEST(RegularFileFailureText, SaysWhyAPathIsRefusedWithoutWaiting)
{
    const TestFolder folder;
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(tqc::CheckRegularFile(folder.Write("file", "x").c_str()));
    const struct {
        std::string path;
        std::string text;
        std::string refusal;
    } cases[] = {
        {folder.Path(), "\"" + folder.Path() + "\" is a folder, not a file", ""},
        {fifo, "\"" + fifo + "\" is not a regular file (a FIFO, a device or a socket)", ""},
        {"/dev/zero", "\"/dev/zero\" is not a regular file (a FIFO, a device or a socket)", ""},
        {folder / "missing", "Cannot open \"" + folder / "missing" + "\": ", "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(tqc::CheckRegularFile(c.path.c_str()));
        const std::string text = tqc::RegularFileFailureText(c.path);
        EXPECT_EQ(text.substr(0, c.text.size()), c.text);
        EXPECT_EQ(tqc::RegularFileRefusal(c.path), c.refusal == "(none)" ? "" : text);
        std::string bytes;
        EXPECT_FALSE(tqc::ReadRegularFile(c.path.c_str(), bytes));
        EXPECT_EQ(tqc::RegularFileFailureText(c.path).substr(0, c.text.size()), c.text);
    }
}

// Why a path cannot serve, found on the path itself: for reading, what the
// path is; for writing, what it is or what stands in the way of making it.
// Empty where nothing on the path says why (the writer's own error then
// does).
TEST(FileRefusals, SayWhyAPathCannotBeReadOrWrittenFromThePathItself)
{
    const TestFolder folder;
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string file = folder.Write("file", "x");
    const std::string missing = folder / "gone";
    const struct {
        std::string path;
        std::string read;
        std::string write;
    } cases[] = {
        {file, "", ""},
        {missing + "/m.txt", "No such file or directory", "the folder \"" + missing + "\" does not exist"},
        {folder / "new.txt", "No such file or directory", ""},
        {folder.Path(), "it is a folder, not a file", "it is a folder, not a file"},
        {fifo, "it is not a regular file (a FIFO, a device or a socket)",
         "it is not a regular file (a FIFO, a device or a socket)"},
        {file + "/m.txt", "Not a directory", "the folder \"" + file + "\" is not a folder"},
        // A file system of no blocks is not said to be full.
        {"/proc/qev_new.txt", "No such file or directory", ""},
        {"", "no file is named", "no file is named"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(tqc::FileReadRefusal(c.path), c.read);
        EXPECT_EQ(tqc::FileWriteRefusal(c.path), c.write);
    }
}

TEST(ReplaceFileThrough, TheTargetIsReplacedOnlyByAWriterThatSucceeded)
{
    const TestFolder folder;
    const std::string path = folder.Write("keep.jpg", "old bytes");
    ::chmod(path.c_str(), 0640);
    // A writer that leaves a part written and fails: the target as it was.
    EXPECT_FALSE(tqc::ReplaceFileThrough(path.c_str(), [](const CTQString& temporary) {
        std::FILE* file = std::fopen(temporary.GetString(), "wb");
        std::fputs("GIF89a", file);
        std::fclose(file);
        return false;
    }));
    EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
    EXPECT_EQ(ReadAll(path), "old bytes");
    EXPECT_EQ(EntriesIn(folder.Path()), 1u);
    // One that succeeds: the new bytes, the old permissions.
    ASSERT_TRUE(tqc::ReplaceFileThrough(path.c_str(), [](const CTQString& temporary) {
        EXPECT_EQ(PermissionsOf(temporary.GetString()), 0640u);
        std::FILE* file = std::fopen(temporary.GetString(), "wb");
        std::fputs("new bytes", file);
        return std::fclose(file) == 0;
    }));
    EXPECT_EQ(ReadAll(path), "new bytes");
    EXPECT_EQ(PermissionsOf(path), 0640u);
    // A FIFO, a folder or a device is refused at once, the writer not called.
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& refused : {fifo, folder.MakeFolder("sub"), std::string("/dev/null")}) {
        SCOPED_TRACE(refused);
        bool called = false;
        EXPECT_FALSE(tqc::ReplaceFileThrough(refused.c_str(), [&](const CTQString&) { return called = true; }));
        EXPECT_FALSE(called);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(EntriesIn(folder.Path()), 3u);
}

TEST(ReplacingFile, AStreamReplacesItsTargetWhenCommittedAndNeverWhenAbandoned)
{
    const TestFolder folder;
    const std::string path = folder.Write("rows.txt", "1\n");
    {
        tqc::ReplacingFile appended;
        ASSERT_TRUE(appended.Open(path.c_str(), true));
        std::fputs("2\n", appended.Stream());
        // Until the commit the file is as it was.
        EXPECT_EQ(ReadAll(path), "1\n");
        ASSERT_TRUE(appended.Commit());
    }
    EXPECT_EQ(ReadAll(path), "1\n2\n");
    {
        tqc::ReplacingFile abandoned;
        ASSERT_TRUE(abandoned.Open(path.c_str(), false));
        std::fputs("lost", abandoned.Stream());
    }
    EXPECT_EQ(ReadAll(path), "1\n2\n");
    EXPECT_EQ(EntriesIn(folder.Path()), 1u);
    tqc::ReplacingFile fresh;
    ASSERT_TRUE(fresh.Open((folder / "fresh.txt").c_str(), true));
    std::fputs("x", fresh.Stream());
    ASSERT_TRUE(fresh.Commit());
    EXPECT_EQ(ReadAll(folder / "fresh.txt"), "x");
    EXPECT_FALSE(fresh.Open(folder.Path().c_str(), false));
}

TEST(OpenRegularFileForWriting, WritesARegularFileAndRefusesAnythingElseWithoutWaiting)
{
    const TestFolder folder;
    const std::string path = folder.Write("rows.txt", "old\n");
    std::FILE* appended = tqc::OpenRegularFileForWriting(path.c_str(), true);
    ASSERT_NE(appended, nullptr);
    std::fputs("more\n", appended);
    std::fclose(appended);
    EXPECT_EQ(ReadAll(path), "old\nmore\n");
    std::FILE* truncated = tqc::OpenRegularFileForWriting(path.c_str(), false);
    ASSERT_NE(truncated, nullptr);
    EXPECT_EQ(::fcntl(::fileno(truncated), F_GETFL) & O_NONBLOCK, 0);
    std::fputs("new\n", truncated);
    std::fclose(truncated);
    EXPECT_EQ(ReadAll(path), "new\n");

    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& refused : {fifo, folder.Path(), std::string("/dev/null")}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(tqc::OpenRegularFileForWriting(refused.c_str(), false), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(tqc::RegularFileFailureText(fifo), "\"" + fifo + "\" is not a regular file (a FIFO, a device or a socket)");
}

TEST(RegistryKeyPaths, AreBuiltUnderTheRoot)
{
    EXPECT_EQ(tqc::GetRegistryRoot(), "Software\\Tenquil\\");
    EXPECT_EQ(tqc::GetRegistryRoot("Qevra"), "Software\\Tenquil\\Qevra");
    EXPECT_EQ(tqc::GetRegistryKeyPath("Qevra", "Editor"), "Software\\Tenquil\\Qevra\\Editor");
    EXPECT_EQ(tqc::GetRegistryKeyPath(nullptr, "Editor"), "Software\\Tenquil\\\\Editor");
    EXPECT_EQ(tqc::GetRegistryKeyPath("Qevra", nullptr), "Software\\Tenquil\\Qevra\\");
    EXPECT_EQ(tqc::GetInstallInfoKeyPath("Qevra"), "Software\\Tenquil\\Qevra\\InstallInfo");
}

}  // namespace files_test
