// The patch written by hand in examples/README.md ("Writing a patch by hand"),
// taken from the README as a reader copies it: QevQuery prints the pins and
// parameters the README quotes, and the patch, served by QevConsole, computes
// what the README says through the remote test client, its log without an
// error, and without a word of the blocks declaring their own pins.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "kernel/remote/wire/testing/free_port.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;
using tqc::testing::TestProcess;

const char* const kSection = "## Writing a patch by hand";

// The first fenced block of the kind after the README's section heading.
std::string FencedBlock(const std::string& readme, const std::string& kind)
{
    const std::size_t section = readme.find(kSection);
    if (section == std::string::npos)
        return {};
    const std::string fence = "```" + kind + "\n";
    const std::size_t start = readme.find(fence, section);
    const std::size_t end = start == std::string::npos ? start : readme.find("\n```", start + fence.size());
    return end == std::string::npos ? std::string() : readme.substr(start + fence.size(), end + 1 - start - fence.size());
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(ReadmePatch, QevQueryListsWhatTheReadmeQuotesOfTheTwoBlocks)
{
    const TestFolder folder;
    TestProcess query({QEV_QUERY, "--text_out", "--block_instantiate", "--class", "double_generator|scalar_arith_op_double",
                       "-q"},
                      folder / "query.out", folder / "query.err");
    ASSERT_TRUE(query.Started());
    ASSERT_EQ(query.Wait(), 0) << ReadAll(folder / "query.err");
    const std::string listed = ReadAll(folder / "query.out");
    for (const char* line : {"id=\"value\", name=\"Value\"", "id=\"input\", name=\"Input\"", "id=\"output\", name=\"Output\"",
                             "id=\"op_type\", name=\"Operation type\"", "type: class_id=\"int\"", "\tMultiply\n",
                             "domain=[ 0, 8 ]", "id=\"scalar_value\", name=\"Scalar value\"", "type: class_id=\"double\""})
        EXPECT_THAT(listed, HasSubstr(line));
    // Multiply is the fourth item of the combo: index 3, as the patch sets it.
    EXPECT_THAT(listed, HasSubstr("\tSum\n\tSubtract\n\tSubtract inverse\n\tMultiply\n"));
}

TEST(ReadmePatch, TheHandWrittenPatchComputesTenAndEachBlockDeclaresItsOwnPinsWithoutAWord)
{
    const std::string patch = FencedBlock(ReadAll(std::string(QEV_EXAMPLES) + "/README.md"), "xml");
    ASSERT_THAT(patch, HasSubstr("<MainPatch version=\"6\">"));
    const TestFolder folder;
    std::ofstream(folder / "times_four.qevx", std::ios::binary) << patch;

    const std::string port = std::to_string(Qev::remote::testing::FreeTcpPort());
    TestProcess server({QEV_CONSOLE, "--rcf-server", "--nowindow", "--console-log", "--server-port", port, "--server-path",
                        folder.Path()},
                       folder / "server.out", folder / "server.err");
    ASSERT_TRUE(server.Started());
    const std::vector<std::string> command = {QEV_REMOTE_CLIENT, "--port", port, "connect", "times_four.qevx",
                                              "start", "output", "times_four", "output", "stop"};
    // The console listens once it has started: until then the client cannot connect.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        TestProcess client(command, folder / "client.out", folder / "client.err");
        if (client.Wait() == 0 || std::chrono::steady_clock::now() > limit)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0) << ReadAll(folder / "server.err");
    EXPECT_THAT(ReadAll(folder / "client.out"), HasSubstr("times_four.output = 10\n"))
        << ReadAll(folder / "client.err");
    const std::string log = ReadAll(folder / "server.out");
    // Written by hand, each block stores its values alone, all of them its own.
    EXPECT_EQ(Occurrences(log, "the stored signature, refused in method InitInstance, is declared afresh"), 0u) << log;
    EXPECT_THAT(ReadAll(std::string(QEV_EXAMPLES) + "/README.md"), HasSubstr("without a word in the kernel log"));
    EXPECT_THAT(log, Not(HasSubstr("unhandled exception")));
}

}  // namespace
