#include "common/files/recording_file.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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
        // The library wrote its record.
        file.MarkWhole();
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

// A refused write is told once, with the file and the system's reason; what
// reached the file is whole records (its sizes may still be put in, so that
// they match). A take of a new name keeps it; one beside an existing file is
// removed as the take ends, and that file is left as it was.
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
        // What fitted, checked before the take ends.
        const std::string written = Content(file.WrittenName());
        EXPECT_EQ(written.size(), file.WholeOnDisk());
        EXPECT_EQ(written.substr(0, 2), "Rr");
        EXPECT_FALSE(file.Finish());
        if (c.existing) {
            // Refused beside the file: what it left goes, the file stays.
            EXPECT_EQ(Content(path), "the earlier take");
            EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
            EXPECT_EQ(file.TakeNotice(), "The take was refused (File too large): \"" + path +
                                             ".partial\" is removed and \"" + path + "\" is kept as it was");
        } else {
            EXPECT_EQ(Content(path), written);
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

// A take replaces a file only when it holds a whole record and ended whole:
// one that holds none (none came, it failed before its first, or it holds a
// header alone) is removed and the file kept, and both are said, and so is
// one that was refused after its first records (a full disk); a failed
// take of a new name without a record leaves no file, a whole one (its
// header alone) stays.
TEST(RecordingFile, ATakeWithoutAWholeRecordReplacesNothing)
{
    struct Case {
        const char* name;
        bool existing;
        bool prepared;     // a library writes the file
        bool header;       // a header marked before the records
        int records;       // records that reach the file before the limit
        rlim_t limit;      // 0: none
        bool replaced;     // the take is in the file's place
        bool left;         // a file of the take stays (named or beside)
        const char* notice;
    };
    const Case cases[] = {
        {"existing, nothing came", true, false, false, 0, 0, false, false, "is kept as it was"},
        {"existing, its header alone", true, false, true, 0, 0, false, false, "is kept as it was"},
        {"existing, a full disk before the header", true, false, true, 0, 10, false, false, "is kept as it was"},
        {"existing, a full disk before the first record", true, false, true, 0, 300, false, false,
         "is kept as it was"},
        {"existing, a library that wrote nothing", true, true, false, 0, 0, false, false, "is kept as it was"},
        {"existing, a library that wrote a record", true, true, false, 1, 0, true, true, ""},
        {"existing, one record", true, false, true, 1, 0, true, true, ""},
        {"existing, a full disk after two records", true, false, true, 2, 1200, false, false,
         "is removed and"},
        {"new, a full disk before the first record", false, false, true, 0, 300, false, false, "is removed"},
        {"new, a whole take of its header alone", false, false, true, 0, 0, true, true, ""},
        {"new, a full disk after two records", false, false, true, 2, 1200, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        const std::string path = c.existing ? folder.Write("take.dat", "the earlier take") : folder / "take.dat";
        RecordingFile file;
        const std::string header(200, 'h');
        const std::string record(500, 'r');
        if (c.prepared) {
            ASSERT_TRUE(file.Prepare(path)) << file.Failure();
            for (int i = 0; i < c.records; ++i) {
                std::ofstream(file.WrittenName(), std::ios::binary | std::ios::app) << record;
                file.MarkWhole();
            }
            file.Finish();
        } else {
            ASSERT_TRUE(file.Open(path)) << file.Failure();
            {
                std::optional<FileSizeLimit> limit;
                if (c.limit)
                    limit.emplace(c.limit);
                if (c.header) {
                    file.Append(header);
                    file.MarkHeader();
                    file.Flush();
                }
                for (int i = 0; i < (c.limit ? 10 : c.records); ++i) {
                    file.Append(record);
                    file.MarkWhole();
                    file.Flush();
                }
            }
            EXPECT_EQ(file.RecordsOnDisk(), static_cast<std::uint64_t>(c.records));
            EXPECT_EQ(file.Finish(), c.limit == 0);
        }
        const std::string notice = file.TakeNotice();
        if (*c.notice) {
            EXPECT_NE(notice.find(c.notice), std::string::npos) << notice;
        } else {
            EXPECT_EQ(notice, "");
        }
        if (c.existing) {
            EXPECT_EQ(Content(path) == "the earlier take", !c.replaced);
            EXPECT_EQ(std::filesystem::exists(path + ".partial"), c.left && !c.replaced);
        } else {
            EXPECT_EQ(std::filesystem::exists(path), c.left);
        }
    }
}

// Appended to an existing file (or a new one): the file grows in place, a
// refused write cuts it back to its last whole record, never below what it
// held, and a discarded take leaves it as it was.
TEST(RecordingFile, AnAppendedTakeGrowsTheFileInPlaceAndIsCutBackToItsLastWholeRecord)
{
    TestFolder folder;
    const std::string path = folder.Write("rows.txt", "1 1:1 \n");
    RecordingFile file;
    ASSERT_TRUE(file.Open(path, RecordingFile::Target::RegularOnly, RecordingFile::Mode::Append));
    EXPECT_FALSE(file.IsPartial());
    EXPECT_EQ(file.WrittenName(), path);
    ASSERT_TRUE(file.Append("2 1:2 \n"));
    file.MarkWhole();
    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(Content(path), "1 1:1 \n2 1:2 \n");
    {
        const FileSizeLimit limit(20);
        for (int i = 0; i < 3; ++i) {
            file.Append("3 1:3");
            file.Append(" \n");
            file.MarkWhole();
        }
        EXPECT_FALSE(file.Flush());
    }
    EXPECT_EQ(file.TakeReport(), "Cannot write \"" + path + "\": File too large");
    EXPECT_EQ(Content(path), "1 1:1 \n2 1:2 \n");
    EXPECT_FALSE(file.Finish());
    EXPECT_EQ(Content(path), "1 1:1 \n2 1:2 \n");
    EXPECT_EQ(file.TakeNotice(), "");
    // Discarded: what it held before.
    ASSERT_TRUE(file.Open(path, RecordingFile::Target::RegularOnly, RecordingFile::Mode::Append));
    ASSERT_TRUE(file.Append("4 \n"));
    ASSERT_TRUE(file.Flush());
    file.Discard();
    EXPECT_EQ(Content(path), "1 1:1 \n2 1:2 \n");
    // A new name is made.
    ASSERT_TRUE(file.Open(folder / "new.txt", RecordingFile::Target::RegularOnly, RecordingFile::Mode::Append));
    ASSERT_TRUE(file.Append("5 \n"));
    ASSERT_TRUE(file.Finish());
    EXPECT_EQ(Content(folder / "new.txt"), "5 \n");
}

// Written over from the start, a take ends where its new content ends.
TEST(RecordingFile, EndHereCutsWhatALongerContentLeftPastIt)
{
    TestFolder folder;
    RecordingFile file;
    ASSERT_TRUE(file.Open(folder / "latest.txt"));
    ASSERT_TRUE(file.Append("a long first content\n"));
    ASSERT_TRUE(file.EndHere());
    ASSERT_TRUE(file.Rewind(0));
    ASSERT_TRUE(file.Append("short\n"));
    file.MarkWhole();
    ASSERT_TRUE(file.EndHere());
    EXPECT_EQ(Content(folder / "latest.txt"), "short\n");
    ASSERT_TRUE(file.Finish());
}

// One name, two recordings of the process: the second is refused with the
// first named, whether the first holds the name for a block (from its Init)
// or writes it now, and whichever name leads to the file; the name is free
// again once let go.
TEST(RecordingFile, TwoRecordingsOfOneNameAreRefusedTheSecondNamingTheFirst)
{
    TestFolder folder;
    const std::string path = folder / "take.wav";
    const std::string link = folder / "link.wav";
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    const std::string dotted = folder.Path() + "/./take.wav";
    int first = 0;
    int second = 0;
    tqc::RecordingName held;
    ASSERT_TRUE(held.Hold(path, &first, "recorder 1"));
    // The same owner's file writes it.
    RecordingFile mine;
    mine.SetOwner(&first, "recorder 1");
    ASSERT_TRUE(mine.Open(path)) << mine.Failure();
    for (const std::string& name : {path, link, dotted}) {
        SCOPED_TRACE(name);
        tqc::RecordingName other;
        EXPECT_FALSE(other.Hold(name, &second, "recorder 2"));
        EXPECT_NE(other.Refusal().find("is recorded by \"recorder 1\" already"), std::string::npos)
            << other.Refusal();
        RecordingFile theirs;
        theirs.SetOwner(&second, "recorder 2");
        EXPECT_FALSE(theirs.Open(name));
        EXPECT_NE(theirs.Failure().find("\"recorder 1\""), std::string::npos) << theirs.Failure();
    }
    ASSERT_TRUE(mine.Append("x"));
    ASSERT_TRUE(mine.Finish());
    held.Release();
    // Two files without an owner: the second refused while the first writes.
    RecordingFile a;
    RecordingFile b;
    ASSERT_TRUE(a.Open(path));
    EXPECT_FALSE(b.Open(path));
    EXPECT_NE(b.Failure().find("another recording"), std::string::npos) << b.Failure();
    ASSERT_TRUE(a.Finish());
    ASSERT_TRUE(b.Open(path)) << b.Failure();
    ASSERT_TRUE(b.Append("y"));
    ASSERT_TRUE(b.Finish());
    EXPECT_EQ(Content(path), "y");
    tqc::RecordingName later;
    EXPECT_TRUE(later.Hold(path, &second, "recorder 2")) << later.Refusal();
}

// A child process that holds a take of `path` open (over the file, or of a
// new name) until its pipe is closed: its pid, and the pipe's end to close.
struct TakeOfAnotherProcess {
    pid_t pid = -1;
    int hold = -1;
    std::string written;

    explicit TakeOfAnotherProcess(const std::string& path)
    {
        int ready[2];
        int wait[2];
        if (::pipe(ready) != 0 || ::pipe(wait) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(wait[1]);
            RecordingFile file;
            const bool opened = file.Open(path) && file.Append("live take\n") && file.Flush();
            file.MarkWhole();
            const std::string name = opened ? file.WrittenName() : "";
            if (::write(ready[1], name.c_str(), name.size() + 1) < 0)
                ::_exit(2);
            char byte = 0;
            while (::read(wait[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::_exit(file.Finish() ? 0 : 1);
        }
        ::close(ready[1]);
        ::close(wait[0]);
        hold = wait[1];
        char name[4096] = {};
        std::size_t got = 0;
        while (got < sizeof name - 1) {
            const ssize_t n = ::read(ready[0], name + got, 1);
            if (n <= 0 || name[got] == '\0')
                break;
            ++got;
        }
        ::close(ready[0]);
        written = name;
    }
    // Ends the take as its process finishes it (0), or kills the process (a crashed take).
    int End(bool kill)
    {
        if (kill)
            ::kill(pid, SIGKILL);
        ::close(hold);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

std::string ProgramOfThisProcess()
{
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// A take that another process writes (its live file locked) is refused
// with that process named, at the hold of a block's Init and at the take's
// opening, whether the name is new or a file was there; its live
// "<name>.partial" is never taken for a crashed take. Once that process has
// ended its take, the name is free; once it died in its take, the partial it
// left is moved aside as a crashed take.
TEST(RecordingFile, ATakeOfAnotherProcessIsRefusedNamingItAndItsLiveFileIsNotTaken)
{
    for (const bool existing : {false, true}) {
        for (const bool killed : {false, true}) {
            SCOPED_TRACE(std::string(existing ? "over a file" : "a new name") + (killed ? ", killed" : ", ended"));
            TestFolder folder;
            const std::string path = existing ? folder.Write("take.wav", "the earlier take") : folder / "take.wav";
            TakeOfAnotherProcess other(path);
            ASSERT_GT(other.pid, 0);
            ASSERT_EQ(other.written, existing ? path + ".partial" : path);
            const std::string named = "\"" + path + "\" is recorded by \"process " + std::to_string(other.pid) +
                                      " (" + ProgramOfThisProcess() + ")\" already";
            int owner = 0;
            tqc::RecordingName held;
            EXPECT_FALSE(held.Hold(path, &owner, "recorder"));
            EXPECT_EQ(held.Refusal(), named);
            RecordingFile mine;
            EXPECT_FALSE(mine.Open(path));
            EXPECT_EQ(mine.Failure(), named);
            EXPECT_EQ(mine.Reason(), "another recording writes it");
            RecordingFile prepared;
            EXPECT_FALSE(prepared.Prepare(path, true));
            EXPECT_EQ(prepared.Failure(), named);
            // The other's take is where it was, whole.
            EXPECT_EQ(Content(other.written), "live take\n");
            EXPECT_FALSE(std::filesystem::exists(path + ".partial.1"));
            EXPECT_EQ(other.End(killed), killed ? 128 + SIGKILL : 0);
            if (!killed || !existing) {
                EXPECT_EQ(Content(path), "live take\n");
                ASSERT_TRUE(held.Hold(path, &owner, "recorder")) << held.Refusal();
                continue;
            }
            EXPECT_EQ(Content(path), "the earlier take");
            ASSERT_TRUE(held.Hold(path, &owner, "recorder")) << held.Refusal();
            mine.SetOwner(&owner, "recorder");
            ASSERT_TRUE(mine.Open(path)) << mine.Failure();
            EXPECT_EQ(Content(path + ".partial.1"), "live take\n");
            EXPECT_NE(mine.TakeNotice().find("is kept as \"" + path + ".partial.1\""), std::string::npos);
            ASSERT_TRUE(mine.Append("mine\n"));
            ASSERT_TRUE(mine.Finish()) << mine.Failure();
            EXPECT_EQ(Content(path), "mine\n");
        }
    }
}

// A take over a file its user may not write is refused with the system's
// reason, as a plain write of the file is, and the file is kept; the
// process runs as another user than the owner where it can (root may write
// any file, a plain write too).
TEST(RecordingFile, ATakeOverAFileTheUserMayNotWriteIsRefusedAsAPlainWriteIs)
{
    TestFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
    const std::string path = folder.Write("take.wav", "kept");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 1: the user could write it after all; 2: the take differs from a plain write.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                                 ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(3);
        std::FILE* plain = std::fopen(path.c_str(), "w");
        const int plainError = errno;
        if (plain)
            ::_exit(1);
        for (const RecordingFile::Mode mode : {RecordingFile::Mode::Take, RecordingFile::Mode::Append}) {
            RecordingFile file;
            if (file.Open(path, RecordingFile::Target::RegularOnly, mode) ||
                file.Failure() != "Cannot open \"" + path + "\": " + std::strerror(plainError) ||
                file.Reason() != std::strerror(plainError))
                ::_exit(2);
        }
        RecordingFile prepared;
        ::_exit(prepared.Prepare(path, true) ? 2 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "no other user to run as";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Content(path), "kept");
    EXPECT_EQ(Entries(folder), 1u);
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
