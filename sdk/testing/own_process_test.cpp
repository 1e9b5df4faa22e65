// InOwnProcess: a test's checks run in a child process of their own each
// time the test runs, a repeated test's every run included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "sdk/testing/catalog_kernel.h"

namespace own_process_test {

using namespace Qev::testing;

constexpr const char* kMarks = "QEV_OWN_PROCESS_TEST_MARKS";

// Run by the case below alone: each run's checks add a line to the file.
TEST(OwnProcess, ChecksThatMarkTheirRun)
{
    const char* marks = std::getenv(kMarks);
    if (!marks)
        GTEST_SKIP() << "run by OwnProcess.ARepeatedTestRunsItsChecksEachTime";
    InOwnProcess([&] { std::ofstream(marks, std::ios::app) << "ran\n"; });
}

TEST(OwnProcess, ARepeatedTestRunsItsChecksEachTime)
{
    const tqc::testing::TestFolder folder;
    const std::string marks = folder / "marks.txt";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    tqc::testing::TestProcess run({self, "--gtest_filter=OwnProcess.ChecksThatMarkTheirRun", "--gtest_repeat=3"},
                                  folder / "run.out", folder / "run.err", {std::string(kMarks) + "=" + marks});
    ASSERT_EQ(run.Wait(), 0) << run.Out() << run.Err();
    std::istringstream lines(tqc::testing::ReadAll(marks));
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line == "ran" ? 1 : 0;
    EXPECT_EQ(count, 3) << run.Out();
}

}  // namespace own_process_test
