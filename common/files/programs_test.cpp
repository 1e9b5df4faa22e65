#include "common/files/programs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/files/test_folder.h"

namespace programs_test {

using tqc::ProgramOptions;
using tqc::ProgramStream;
using tqc::RunProgram;
using tqc::RunProgramForOutput;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;

// Names that a command line would split, end, expand or run.
const char* const kAwkwardNames[] = {
    "My Projects", "it's", "a\"b", "out;touch marker", "$(touch marker)", "`touch marker`", "josé",
    "\xff\xfe", "a\\b", "*", "-n", "line\nbreak",
};

TEST(RunProgram, GivesEveryArgumentByteForByteAndRunsNothingInIt)
{
    const TestFolder folder;
    for (const char* name : kAwkwardNames) {
        const std::string path = folder / name;
        // printf prints its argument as it is; touch makes the file of that very name.
        const tqc::ProgramRun run = RunProgramForOutput({"printf", "%s", path});
        EXPECT_EQ(run.status, 0) << name;
        EXPECT_EQ(run.output, path) << name;
        EXPECT_EQ(RunProgram({"touch", "--", path}), 0) << name;
        EXPECT_TRUE(std::filesystem::exists(path)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists("marker"));
    EXPECT_FALSE(std::filesystem::exists(folder / "marker"));
}

TEST(RunProgram, GivesTheStatusAsAShellDoes)
{
    EXPECT_EQ(RunProgram({"sh", "-c", "exit 3"}), 3);
    EXPECT_EQ(RunProgram({"sh", "-c", "kill -9 $$"}), 128 + 9);
    EXPECT_EQ(RunProgram({"/nonexistent/program"}), -1);
    EXPECT_EQ(RunProgram({}), -1);
    tqc::ChildProgram missing({"/nonexistent/program"});
    EXPECT_FALSE(missing.Started());
    EXPECT_EQ(missing.StartError(), ENOENT);
}

TEST(RunProgram, SendsEachStreamWhereItIsAsked)
{
    const TestFolder folder;
    const std::string out = folder / "out file", err = folder / "err file", in = folder.Write("in", "typed\n");
    const char* const script = "cat; echo to-out; echo to-err >&2";
    ProgramOptions files;
    files.out = ProgramStream::kFile;
    files.outFile = out;
    files.err = ProgramStream::kFile;
    files.errFile = err;
    files.inputFile = in;
    ASSERT_EQ(RunProgram({"sh", "-c", script}, files), 0);
    EXPECT_EQ(ReadAll(out), "typed\nto-out\n");
    EXPECT_EQ(ReadAll(err), "to-err\n");
    files.err = ProgramStream::kAppend;
    ASSERT_EQ(RunProgram({"sh", "-c", script}, files), 0);
    EXPECT_EQ(ReadAll(err), "to-err\nto-err\n");

    ProgramOptions inFolder;
    inFolder.folder = folder / "";
    inFolder.out = ProgramStream::kFile;
    inFolder.outFile = "relative out";
    ASSERT_EQ(RunProgram({"pwd"}, inFolder), 0);
    EXPECT_EQ(ReadAll(folder / "relative out"), std::filesystem::canonical(folder.Path()).string() + "\n");
    inFolder.folder = folder / "missing";
    EXPECT_EQ(RunProgram({"pwd"}, inFolder), -1);

    ProgramOptions together;
    together.err = ProgramStream::kOut;
    const tqc::ProgramRun both = RunProgramForOutput({"sh", "-c", script}, together);
    EXPECT_EQ(both.output, "to-out\nto-err\n");  // standard input is /dev/null

    ProgramOptions quiet;
    quiet.err = ProgramStream::kDiscard;
    EXPECT_EQ(RunProgramForOutput({"sh", "-c", script}, quiet).output, "to-out\n");
}

TEST(RunProgram, SetsAndUnsetsTheChildsVariablesOnly)
{
    ::setenv("QEV_PROGRAMS_TEST_KEPT", "kept", 1);
    ::setenv("QEV_PROGRAMS_TEST_GONE", "gone", 1);
    ProgramOptions options;
    options.environment = {"QEV_PROGRAMS_TEST_KEPT=given", "QEV_PROGRAMS_TEST_NEW=new one"};
    options.unset = {"QEV_PROGRAMS_TEST_GONE"};
    const tqc::ProgramRun run = RunProgramForOutput(
        {"sh", "-c", "printf '%s|%s|%s' \"$QEV_PROGRAMS_TEST_KEPT\" \"$QEV_PROGRAMS_TEST_NEW\" "
                     "\"${QEV_PROGRAMS_TEST_GONE-unset}\""},
        options);
    EXPECT_EQ(run.output, "given|new one|unset");
    EXPECT_STREQ(std::getenv("QEV_PROGRAMS_TEST_KEPT"), "kept");
    ::unsetenv("QEV_PROGRAMS_TEST_KEPT");
    ::unsetenv("QEV_PROGRAMS_TEST_GONE");
}

TEST(RunProgram, TheChildInheritsNoDescriptorBeyondTheStandardOnesUnlessAsked)
{
    const TestFolder folder;
    const int fd = ::open(folder.Write("open").c_str(), O_RDONLY);  // inheritable
    ASSERT_GE(fd, 3);
    EXPECT_EQ(RunProgram({"test", "-e", "/proc/self/fd/" + std::to_string(fd)}), 1);
    ProgramOptions kept;
    kept.keepDescriptors = true;
    EXPECT_EQ(RunProgram({"test", "-e", "/proc/self/fd/" + std::to_string(fd)}, kept), 0);
    ::close(fd);
}

TEST(ChildProgram, ReadsTheOutputAsItComesAndEndsItsOwnGroupWhenLeft)
{
    ProgramOptions options;
    options.out = ProgramStream::kPipe;
    options.ownProcessGroup = true;
    pid_t pid = -1;
    {
        tqc::ChildProgram child({"sh", "-c", "echo ready; exec sleep 60"}, options);
        ASSERT_TRUE(child.Started());
        pid = child.Pid();
        char line[16] = {};
        ASSERT_NE(std::fgets(line, sizeof line, child.Output()), nullptr);
        EXPECT_STREQ(line, "ready\n");
    }
    EXPECT_NE(::kill(pid, 0), 0);  // ended and waited for
}

}  // namespace programs_test
