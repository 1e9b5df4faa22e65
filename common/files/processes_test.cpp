#include "common/files/processes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/files/test_folder.h"
#include "common/threads/platform/win32_api.h"

namespace processes_test {

using tqc::testing::ReadAll;
using tqc::testing::TestFolder;

TEST(RunProcess, StartsTheProgramAndGivesItsExitCode)
{
    DWORD code = 0;
    ASSERT_TRUE(tqc::RunProcess("sh -c \"exit 3\"", &code, true));
    EXPECT_EQ(code, 3u);
    EXPECT_EQ(GetLastError(), NO_ERROR);
    ASSERT_TRUE(tqc::RunProcess("sh -c \"kill -9 $$\"", &code, true));
    EXPECT_EQ(code, 128u + 9u);
}

TEST(RunProcess, RunsNoShell)
{
    const TestFolder folder;
    const std::string marker = folder / "marker";
    DWORD code = 1;
    ASSERT_TRUE(tqc::RunProcess(("echo a;touch " + marker + " $(touch " + marker + ")").c_str(), &code, true));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(RunProcess, ReportsWhatCannotBeStarted)
{
    struct Case {
        std::string line;
        DWORD error;
    };
    const Case cases[] = {
        {"", ERROR_BAD_ARGUMENTS},
        {"   ", ERROR_BAD_ARGUMENTS},
        {"/nonexistent/program", ERROR_FILE_NOT_FOUND},
        {"true " + std::string(40000, 'x'), ERROR_FILENAME_EXCED_RANGE},
    };
    for (const Case& c : cases) {
        DWORD code = 77;
        EXPECT_FALSE(tqc::RunProcess(c.line.c_str(), &code, true)) << c.line.substr(0, 30);
        EXPECT_EQ(GetLastError(), c.error) << c.line.substr(0, 30);
        EXPECT_EQ(code, 77u);
    }
}

TEST(RunProcess, WithoutWaitingGivesStillActive)
{
    DWORD code = 0;
    ASSERT_TRUE(tqc::RunProcess("true", &code, false));
    EXPECT_EQ(code, STILL_ACTIVE);
}

TEST(RunProcess, TheChildInheritsNoDescriptorBeyondTheStandardOnes)
{
    const TestFolder folder;
    const int fd = ::open(folder.Write("open").c_str(), O_RDONLY);  // inheritable
    ASSERT_GE(fd, 3);
    DWORD code = 0;
    ASSERT_TRUE(tqc::RunProcess(("sh -c \"test -e /proc/self/fd/" + std::to_string(fd) + "\"").c_str(), &code, true));
    EXPECT_EQ(code, 1u);
    ::close(fd);
}

TEST(RunShellCommand, PassesTheCommandToTheShellAsOneArgument)
{
    const TestFolder folder;
    const std::string out = folder / "out";
    ASSERT_TRUE(tqc::RunShellCommand(("printf '%s|%s' \"a b\" c > " + out).c_str(), true, true));
    EXPECT_EQ(ReadAll(out), "a b|c");
    EXPECT_TRUE(tqc::RunShellCommand(nullptr, true, false));
}

TEST(RunShellCommand, RefusesAnOverLongCommandInsteadOfCuttingIt)
{
    const TestFolder folder;
    const std::string marker = folder / "marker";
    const std::string command = "touch " + marker + " #" + std::string(40000, 'x');
    EXPECT_FALSE(tqc::RunShellCommand(command.c_str(), true, true));
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace processes_test
