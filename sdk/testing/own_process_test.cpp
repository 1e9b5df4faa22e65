// InOwnProcess: a test's checks run in a child process of their own each
// time the test runs, a repeated test's every run included.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "sdk/testing/catalog_kernel.h"

namespace own_process_test {

using namespace Qev::testing;

constexpr const char* kMarks = "QEV_OWN_PROCESS_TEST_MARKS";
constexpr const char* kEndAtOnce = "QEV_OWN_PROCESS_TEST_END_AT_ONCE";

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

// Run by the case below alone: a test folder of the test, one kept for the
// process's life, the test kernel's, and a child made by fork() that ends at
// once before them; then the program ends at once or exits as it does.
TEST(OwnProcess, ChecksThatEndAtOnce)
{
    const char* how = std::getenv(kEndAtOnce);
    if (!how)
        GTEST_SKIP() << "run by OwnProcess.AProgramRemovesTheFoldersItMadeAndNoneOfItsParentsAtItsEnd";
    const tqc::testing::TestFolder folder;
    folder.Write("kept");
    static const auto* const forLife = new tqc::testing::TestFolder;
    forLife->Write("kept");
    TestKernel();
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0)
        ExitWithVerdict();
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (const std::string& path : {folder.Path(), forLife->Path(), KernelFolder().Path()})
        EXPECT_TRUE(std::filesystem::exists(path)) << "the child removed its parent's folder " << path;
    if (std::string(how) == "at once")
        ExitWithVerdict();
}

TEST(OwnProcess, AProgramRemovesTheFoldersItMadeAndNoneOfItsParentsAtItsEnd)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    for (const char* how : {"at once", "at its exit"}) {
        const tqc::testing::TestFolder folder;
        const std::string temporary = folder.MakeFolder("tmp");
        tqc::testing::TestProcess run({self, "--gtest_filter=OwnProcess.ChecksThatEndAtOnce"}, folder / "run.out",
                                      folder / "run.err", {std::string(kEndAtOnce) + "=" + how, "TMPDIR=" + temporary});
        ASSERT_EQ(run.Wait(), 0) << how << "\n" << run.Out() << run.Err();
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(temporary))
            left.push_back(entry.path().filename().string());
        EXPECT_TRUE(left.empty()) << how << ": " << left.size() << " left, the first " << left.front();
    }
}

}  // namespace own_process_test
