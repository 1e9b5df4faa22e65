// The README as a newcomer reads it: under 250 lines, the two commands that
// CI runs (the demo and the tests) on it as written, the worked patch copied
// from it into a folder and every command of its section run there as
// written (the relative server path among them; the test gives the server a
// port of its own), and each row of its table of stored value forms set by a
// hand-written patch through QevConsole and read back through the remote
// client as the table says.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "kernel/remote/wire/testing/free_port.h"

namespace readme_commands_test {

using ::testing::HasSubstr;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;
using tqc::testing::TestProcess;

std::string Readme() { return ReadAll(std::string(QEV_SOURCE_DIR) + "/README.md"); }

// The fenced blocks of a kind ("sh", "xml"), in order.
std::vector<std::string> FencedBlocks(const std::string& text, const std::string& kind)
{
    std::vector<std::string> blocks;
    const std::string fence = "```" + kind + "\n";
    for (std::size_t at = text.find(fence); at != std::string::npos; at = text.find(fence, at + 1)) {
        const std::size_t start = at + fence.size();
        const std::size_t end = text.find("\n```", start);
        if (end == std::string::npos)
            break;
        blocks.push_back(text.substr(start, end + 1 - start));
    }
    return blocks;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// A README command as the shell in `folder` runs it: "build/bin/" is this
// build's program folder; the server and the client get the test's port.
std::string InThisBuild(std::string command, const std::string& port)
{
    command = std::regex_replace(command, std::regex("build/bin/"), std::string(QEV_BIN_DIR) + "/");
    command = std::regex_replace(command, std::regex("--rcf-server"), "--rcf-server --server-port " + port);
    return std::regex_replace(command, std::regex("(qev_remote_client) "), "$1 --port " + port + " ");
}

struct ShellRun {
    int status;
    std::string out;
    std::string err;
};

ShellRun Shell(const std::string& command, const TestFolder& folder, const std::string& name)
{
    TestProcess process({"/bin/sh", "-c", "cd \"$1\" && " + command, "sh", folder.Path()}, folder / (name + ".out"),
                        folder / (name + ".err"));
    const int status = process.Wait();
    return {status, ReadAll(folder / (name + ".out")), ReadAll(folder / (name + ".err"))};
}

// The client's command, tried until the server listens (within a minute).
ShellRun ClientOnceListening(const std::string& command, const TestFolder& folder, const std::string& name)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        ShellRun run = Shell(command, folder, name);
        if (run.status == 0 || std::chrono::steady_clock::now() > limit ||
            run.err.find("the server answered") != std::string::npos)
            return run;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

TEST(Readme, IsUnder250LinesAndGivesTheTwoCommandsCiRunsOnAFreshMachine)
{
    const std::string readme = Readme();
    // As `wc -l README.md` counts.
    EXPECT_LT(std::count(readme.begin(), readme.end(), '\n'), 250);
    const std::vector<std::string> commands = FencedBlocks(readme, "sh");
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[0], "./scripts/demo.sh\n");
    EXPECT_EQ(commands[1], "./scripts/test.sh\n");
    EXPECT_THAT(ReadAll(std::string(QEV_SOURCE_DIR) + "/.ci/run"), HasSubstr("scripts/test.sh"));
    EXPECT_THAT(readme, HasSubstr("a fresh Debian 12 machine"));
    // Every page the README sends the reader to is there.
    const std::regex link(R"(\]\(((docs|examples)/[^)#]+)\))");
    int pages = 0;
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), link); it != std::sregex_iterator(); ++it, ++pages)
        EXPECT_TRUE(std::filesystem::exists(std::string(QEV_SOURCE_DIR) + "/" + (*it)[1].str())) << (*it)[1];
    EXPECT_GE(pages, 6);
}

// The worked example's commands, as written, in the folder of its patch.
TEST(Readme, EveryCommandOfTheWorkedPatchRunsAsWritten)
{
    const std::string readme = Readme();
    const std::vector<std::string> patches = FencedBlocks(readme, "xml");
    ASSERT_EQ(patches.size(), 1u);
    const TestFolder folder;
    std::ofstream(folder / "times_four.qevx", std::ios::binary) << patches[0];
    const std::vector<std::string> commands = Lines(FencedBlocks(readme, "sh").at(2));
    ASSERT_EQ(commands.size(), 5u);
    const std::string port = std::to_string(Qev::remote::testing::FreeTcpPort());

    const ShellRun query = Shell(InThisBuild(commands[0], port), folder, "query");
    EXPECT_EQ(query.status, 0) << query.err;
    EXPECT_THAT(query.out, HasSubstr("id=\"scalar_value\", name=\"Scalar value\""));
    EXPECT_THAT(query.out, ::testing::Not(HasSubstr("Processing block")));

    const ShellRun console = Shell(InThisBuild(commands[1], port), folder, "console");
    EXPECT_EQ(console.status, 0) << console.err;
    EXPECT_THAT(console.out, HasSubstr("times_four.qevx"));

    ASSERT_TRUE(commands[2].ends_with(" &")) << commands[2];
    EXPECT_THAT(commands[2], HasSubstr("--server-path . "));
    const std::string server = InThisBuild(commands[2].substr(0, commands[2].size() - 2), port);
    TestProcess served({"/bin/sh", "-c", "cd \"$1\" && exec " + server, "sh", folder.Path()}, folder / "server.out",
                       folder / "server.err");
    ASSERT_TRUE(served.Started());
    const ShellRun output = ClientOnceListening(InThisBuild(commands[3], port), folder, "output");
    EXPECT_EQ(output.status, 0) << output.err;
    EXPECT_THAT(output.out, HasSubstr("times_four.output = 10\n"));
    const ShellRun set = ClientOnceListening(InThisBuild(commands[4], port), folder, "set");
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_THAT(set.out, HasSubstr("set times_four.scalar_value\ntimes_four.scalar_value = 5\n"));
    served.Signal(SIGTERM);
    EXPECT_EQ(served.Wait(), 0) << ReadAll(folder / "server.err");
}

// Each row of the table: the block and parameter the hand-written patch sets,
// the value as the table's example gives it, and the text `get` prints.
struct ValueForm {
    const char* row;  // the table row's first cell
    const char* label;
    const char* parameter;
    const char* printed;
};

constexpr const char* kValueFormsPatch = R"(<?xml version="1.0" encoding="UTF-8"?>
<MainPatch version="6">
  <Patch>
    <Blocks>
      <Block id="1" catalog="kernel" class-id="int_generator" label="count">
        <Parameters><Parameter catalog="kernel" class-id="int" id="value"><Value>-7</Value></Parameter></Parameters>
      </Block>
      <Block id="2" catalog="kernel" class-id="double_generator" label="gain">
        <Parameters><Parameter catalog="kernel" class-id="double" id="value"><Value>2.5e-3</Value></Parameter></Parameters>
      </Block>
      <Block id="3" catalog="kernel" class-id="bool_generator" label="flag">
        <Parameters><Parameter catalog="kernel" class-id="bool" id="value"><Value>1</Value></Parameter></Parameters>
      </Block>
      <Block id="4" catalog="kernel" class-id="string_generator" label="text">
        <Parameters><Parameter catalog="kernel" class-id="string" id="value"><Value>alpha; beta</Value></Parameter></Parameters>
      </Block>
      <Block id="5" catalog="kernel" class-id="time_generator" label="period">
        <Parameters><Parameter catalog="kernel" class-id="time" id="value"><Value>2500000</Value></Parameter></Parameters>
      </Block>
      <Block id="6" catalog="base" class-id="opencv_image_blur" label="blur">
        <Parameters><Parameter catalog="base" class-id="size2d_int" id="Neightborhood"><Value>0x0500000007000000</Value></Parameter></Parameters>
      </Block>
      <Block id="7" catalog="base" class-id="keystone" label="keystone">
        <Parameters><Parameter catalog="base" class-id="point_2d_int" id="param_point1"><Value>Geometric Point 2D
(8; 40)
1, 0
0, 1
0, 0
</Value></Parameter></Parameters>
      </Block>
      <Block id="8" catalog="base" class-id="double_matrix_to_image" label="picture">
        <Parameters><Parameter catalog="base" class-id="roi2d_int" id="roi"><Value>0;16;0;16;32</Value></Parameter></Parameters>
      </Block>
      <Block id="9" catalog="kernel" class-id="doublematrix_generator" label="grid">
        <Parameters><Parameter catalog="kernel" class-id="double-matrix" id="value"><Value>1 0 0 1</Value><InitInfo>2x2</InitInfo></Parameter></Parameters>
      </Block>
      <Block id="10" catalog="base" class-id="bg_brightness_cromaticity_distortion" label="background">
        <Parameters><Parameter catalog="kernel" class-id="rgbcolor" id="dark_color"><Value>rgb: 0.25;0.5;1</Value></Parameter></Parameters>
      </Block>
      <Block id="11" catalog="base" class-id="draw_text" label="caption">
        <Parameters><Parameter catalog="base" class-id="size2d_double" id="font_size"><Value>0x000000000000284000000000000020c0</Value></Parameter></Parameters>
      </Block>
      <Block id="12" catalog="base" class-id="audiosave" label="recorder">
        <Parameters><Parameter catalog="kernel" class-id="string" id="file"><Value>takes/first take.wav</Value></Parameter></Parameters>
      </Block>
    </Blocks>
  </Patch>
</MainPatch>
)";

TEST(Readme, EveryStoredValueFormOfTheTableIsReadFromAHandWrittenPatch)
{
    const ValueForm forms[] = {
        {"kernel int", "count", "value", "-7"},
        {"kernel double", "gain", "value", "0.0025000000000000001"},
        {"kernel bool", "flag", "value", "true"},
        {"kernel string, file names", "text", "value", "\"alpha; beta\""},
        {"kernel time", "period", "value", "250000 us"},
        {"kernel rgbcolor (colour)", "background", "dark_color", "trigger"},
        {"base size2d_int", "blur", "Neightborhood", "5; 7"},
        {"base size2d_double", "caption", "font_size", "12; -8"},
        {"base point_2d_int, point_2d_double", "keystone", "param_point1", "(8; 40)"},
        {"base roi2d_int", "picture", "roi", "(16; 0) 16; 32"},
    };
    const std::string readme = Readme();
    const TestFolder folder;
    std::ofstream(folder / "value_forms.qevx", std::ios::binary) << kValueFormsPatch;
    const std::string port = std::to_string(Qev::remote::testing::FreeTcpPort());
    // Served from the folder it starts in, as the README runs it.
    TestProcess inFolder({"/bin/sh", "-c",
                          "cd \"$1\" && exec \"$2\" --rcf-server --nowindow --console-log --server-port \"$3\" "
                          "--server-path .",
                          "sh", folder.Path(), QEV_CONSOLE, port},
                         folder / "server.out", folder / "server.err");
    ASSERT_TRUE(inFolder.Started());
    std::string command = std::string("\"") + QEV_REMOTE_CLIENT + "\" --port " + port + " connect value_forms.qevx";
    for (const ValueForm& form : forms)
        command += std::string(" get ") + form.label + " " + form.parameter;
    command += " get grid value get recorder file";
    const ShellRun read = ClientOnceListening(command, folder, "client");
    inFolder.Signal(SIGTERM);
    EXPECT_EQ(inFolder.Wait(), 0) << ReadAll(folder / "server.err");
    ASSERT_EQ(read.status, 0) << read.err;
    const std::string log = ReadAll(folder / "server.out");
    for (const ValueForm& form : forms) {
        SCOPED_TRACE(form.row);
        const std::string row = "| " + std::string(form.row) + " |";
        const std::size_t at = readme.find(row);
        ASSERT_NE(at, std::string::npos) << "no table row " << row;
        const std::string line = readme.substr(at, readme.find('\n', at) - at);
        EXPECT_THAT(line, HasSubstr("| `" + std::string(form.printed) + "`"));
        EXPECT_THAT(read.out, HasSubstr(std::string(form.label) + "." + form.parameter + " = " + form.printed + "\n"));
        EXPECT_THAT(log, ::testing::Not(HasSubstr("parameter \"" + std::string(form.parameter) + "\" of block \"" +
                                                  form.label + "\" was refused")));
    }
    // A file name is a text as it is.
    EXPECT_THAT(read.out, HasSubstr("recorder.file = \"takes/first take.wav\"\n"));
    // A matrix set alone in a hand-written patch is refused today, as the
    // README says; the table's form is the one a saved patch holds.
    EXPECT_THAT(log, HasSubstr("The stored value of parameter \"value\" of block \"grid\" was refused"));
    EXPECT_THAT(readme, HasSubstr("has its matrix refused"));
    EXPECT_THAT(read.out, HasSubstr("grid.value = 2x2: 0 0; 0 0\n"));
}

}  // namespace readme_commands_test
