#include "common/files/recording_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "common/base/win32.h"
#include "common/files/files.h"
#include "common/files/test_folder.h"
#include "common/files/testing/file_size_limit.h"

namespace {

using tqc::RecordingFile;
using tqc::testing::FileSizeLimit;
using tqc::testing::TestFolder;

std::string Content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::size_t Entries(const TestFolder& folder)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder.Path()), {}));
}

// A name that names no file is written under that name from the start, and
// what was flushed is there before the take ends.
TEST(RecordingFile, ANewNameIsWrittenUnderItsOwnNameAsItComes)
{
    TestFolder folder;
    const std::string path = folder / "take.txt";
    RecordingFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_FALSE(file.IsPartial());
    EXPECT_EQ(file.WrittenName(), path);
    ASSERT_TRUE(file.Append("line 1\n"));
    file.MarkWhole();
    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(Content(path), "line 1\n");
    ASSERT_TRUE(file.Append("line 2\n"));
    ASSERT_TRUE(file.Finish());
    EXPECT_EQ(Content(path), "line 1\nline 2\n");
    EXPECT_EQ(Entries(folder), 1u);
    EXPECT_TRUE(file.TakeReport().empty());
}

// Over an existing file the take goes to "<name>.partial", readable as it
// stands, and replaces the file only when it ends whole, keeping its mode.
TEST(RecordingFile, AnExistingFileIsReplacedOnlyWhenTheTakeEnds)
{
    TestFolder folder;
    const std::string path = folder.Write("take.txt", "the earlier take");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    RecordingFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_TRUE(file.IsPartial());
    EXPECT_EQ(file.WrittenName(), path + ".partial");
    ASSERT_TRUE(file.Append("new take\n"));
    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(Content(path), "the earlier take");
    EXPECT_EQ(Content(path + ".partial"), "new take\n");
    ASSERT_TRUE(file.Finish());
    EXPECT_EQ(Content(path), "new take\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// A write the system refuses stops the take: the failure names the file and
// the system's reason, once; the file is cut back to its last whole record
// A take an earlier recording left beside the file (it crashed, or its disk
// filled) is moved aside to the first free number, and the move is told
// once; the new take is written beside the file as ever. A library that
// keeps the extension gets the number before it.
TEST(RecordingFile, ATakeLeftByAnEarlierRecordingIsKeptAside)
{
    const struct {
        bool keepExtension;
        const char* partial;
        const char* first;
        const char* second;
    } cases[] = {
        {false, "take.avi.partial", "take.avi.partial.1", "take.avi.partial.2"},
        {true, "take.partial.avi", "take.partial.1.avi", "take.partial.2.avi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.partial);
        TestFolder folder;
        const std::string path = folder.Write("take.avi", "the earlier take");
        folder.Write(c.partial, "a crashed take");
        RecordingFile file;
        ASSERT_TRUE(file.Prepare(path, c.keepExtension)) << file.Failure();
        EXPECT_EQ(file.WrittenName(), folder / c.partial);
        EXPECT_EQ(Content(folder / c.first), "a crashed take");
        EXPECT_EQ(file.TakeNotice(), "The take an earlier recording left in \"" + (folder / c.partial) +
                                         "\" is kept as \"" + (folder / c.first) + "\"");
        EXPECT_EQ(file.TakeNotice(), "");
        // The second crash: its take kept beside the first.
        file.Discard();
        folder.Write(c.partial, "another crashed take");
        ASSERT_TRUE(file.Prepare(path, c.keepExtension)) << file.Failure();
        EXPECT_EQ(Content(folder / c.first), "a crashed take");
        EXPECT_EQ(Content(folder / c.second), "another crashed take");
        EXPECT_NE(file.TakeNotice().find(c.second), std::string::npos);
        ASSERT_TRUE(file.Finish());
        EXPECT_EQ(Content(path), "");
        EXPECT_EQ(Entries(folder), 3u);
    }
    // Appended to: the take kept as it was, the new one written anew.
    TestFolder folder;
    const std::string path = folder.Write("take.txt", "the earlier take");
    folder.Write("take.txt.partial", "line 1\n");
    RecordingFile file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Append("new take\n"));
    ASSERT_TRUE(file.Finish());
    EXPECT_EQ(Content(path), "new take\n");
    EXPECT_EQ(Content(path + ".partial.1"), "line 1\n");
    EXPECT_FALSE(file.TakeNotice().empty());
}

// (so its sizes can be made to match), and an existing file is left as it was.
TEST(RecordingFile, ARefusedWriteIsToldOnceAndWhatFittedStaysWhole)
{
    struct Case {
        const char* name;
        bool existing;
    };
    for (const Case& c : {Case{"new", false}, Case{"existing", true}}) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        const std::string path = c.existing ? folder.Write("take.txt", "the earlier take") : folder / "take.txt";
        RecordingFile file;
        ASSERT_TRUE(file.Open(path));
        const std::string record(1000, 'r');
        bool refused = false;
        {
            const FileSizeLimit limit(64 * 1024 + 500);
            for (int i = 0; i < 200 && !refused; ++i) {
                refused = !file.Append(record);
                file.MarkWhole();
            }
            refused = refused || !file.Flush();
        }
        ASSERT_TRUE(refused);
        EXPECT_TRUE(file.Failed());
        const std::string report = file.TakeReport();
        EXPECT_EQ(report, "Cannot write \"" + file.WrittenName() + "\": File too large");
        EXPECT_TRUE(file.TakeReport().empty());
        EXPECT_FALSE(file.Append(record));
        EXPECT_EQ(file.WholeOnDisk() % record.size(), 0u);
        EXPECT_EQ(file.WholesOnDisk() * record.size(), file.WholeOnDisk());
        EXPECT_GE(file.WholeOnDisk(), 64u * 1000u);
        // Sizes may still be put in after the failure.
        EXPECT_TRUE(file.WriteAt(0, "R", 1));
        EXPECT_FALSE(file.Finish());
        const std::string written = Content(file.WrittenName());
        EXPECT_EQ(written.size(), file.WholeOnDisk());
        EXPECT_EQ(written.substr(0, 2), "Rr");
        if (c.existing) {
            EXPECT_EQ(Content(path), "the earlier take");
        }
    }
}

// What goes to the file when the buffer fills ends with a whole record: the
// file never ends in a line cut short.
TEST(RecordingFile, AFullBufferGoesToTheFileUpToItsLastWholeRecord)
{
    TestFolder folder;
    RecordingFile file;
    ASSERT_TRUE(file.Open(folder / "take.txt"));
    for (int i = 0; i < 60000; ++i) {
        // Each line in two parts, marked whole at its end.
        ASSERT_TRUE(file.Append("line " + std::to_string(i)));
        ASSERT_TRUE(file.Append("\n"));
        file.MarkWhole();
    }
    const std::string written = Content(folder / "take.txt");
    ASSERT_GT(written.size(), 256u * 1024u);
    EXPECT_EQ(written.back(), '\n');
    EXPECT_EQ(written.size(), file.WholeOnDisk());
    ASSERT_TRUE(file.Finish());
}

// A folder or a FIFO is refused without waiting; a FIFO is written as it is
// when the writer accepts devices.
TEST(RecordingFile, AFolderOrAFifoIsRefusedUnlessDevicesAreAccepted)
{
    TestFolder folder;
    const std::string directory = folder.MakeFolder("folder.txt");
    const std::string fifo = folder / "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    RecordingFile file;
    EXPECT_FALSE(file.Open(directory));
    EXPECT_EQ(file.TakeReport(), "\"" + directory + "\" is a folder, not a file");
    EXPECT_FALSE(file.Open(fifo));
    EXPECT_EQ(file.TakeReport(), "\"" + fifo + "\" is not a regular file (a FIFO, a device or a socket)");
    EXPECT_FALSE(file.Open(""));
    ASSERT_TRUE(file.Open(fifo, RecordingFile::Target::AcceptDevices));
    EXPECT_FALSE(file.IsPartial());
    EXPECT_TRUE(file.Finish());
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(Entries(folder), 2u);
}

TEST(RecordingFile, ACheckpointIsDueAtMostOnceAPeriod)
{
    TestFolder folder;
    RecordingFile file;
    ASSERT_TRUE(file.Open(folder / "take.txt"));
    EXPECT_FALSE(file.CheckpointDue());
    std::this_thread::sleep_for(RecordingFile::kCheckpointPeriod + std::chrono::milliseconds(20));
    EXPECT_TRUE(file.CheckpointDue());
    EXPECT_FALSE(file.CheckpointDue());
}

// A discarded take leaves nothing, and an existing file as it was.
TEST(RecordingFile, ADiscardedTakeLeavesNothing)
{
    TestFolder folder;
    const std::string existing = folder.Write("old.txt", "old");
    RecordingFile file;
    ASSERT_TRUE(file.Open(existing));
    file.Discard();
    ASSERT_TRUE(file.Open(folder / "new.txt"));
    ASSERT_TRUE(file.Append("x"));
    file.Discard();
    EXPECT_EQ(Entries(folder), 1u);
    EXPECT_EQ(Content(existing), "old");
}

// A process killed in the middle of a take leaves the records it flushed
// at its checkpoints, whole, under the name being written.
TEST(RecordingFile, AKilledProcessLeavesTheRecordsOfItsLastCheckpoint)
{
    TestFolder folder;
    const std::string path = folder.Write("take.txt", "the earlier take");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RecordingFile file;
        if (!file.Open(path))
            ::_exit(1);
        for (int i = 0;; ++i) {
            const std::string line = "line " + std::to_string(i) + "\n";
            file.Append(line);
            file.MarkWhole();
            if (file.CheckpointDue())
                file.Flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Content(path), "the earlier take");
    const std::string taken = Content(path + ".partial");
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back(), '\n');
    std::istringstream lines(taken);
    std::string line;
    int expected = 0;
    while (std::getline(lines, line))
        EXPECT_EQ(line, "line " + std::to_string(expected++));
    EXPECT_GT(expected, 100);
}

// The files a whole-file save left beside its target when its process died
// before the rename go at the next save of that name; others stay.
TEST(RecordingFile, StrayTemporariesOfAWholeFileSaveGoAtTheNextSave)
{
    TestFolder folder;
    const std::string path = folder.Write("model.txt", "old");
    folder.Write("model.txt.0badf00d.tmp", "stray");
    folder.Write("model.txt.1234ABCD.tmp", "stray");
    folder.Write("model.txt.notmine.tmp", "kept");
    folder.Write("other.txt.0badf00d.tmp", "kept");
    ASSERT_TRUE(tqc::ReplaceFileFromMem("new", 3, path.c_str()));
    EXPECT_EQ(Content(path), "new");
    EXPECT_FALSE(std::filesystem::exists(path + ".0badf00d.tmp"));
    EXPECT_FALSE(std::filesystem::exists(path + ".1234ABCD.tmp"));
    EXPECT_TRUE(std::filesystem::exists(path + ".notmine.tmp"));
    EXPECT_TRUE(std::filesystem::exists(folder / "other.txt.0badf00d.tmp"));
    EXPECT_EQ(Entries(folder), 3u);
}

}  // namespace
