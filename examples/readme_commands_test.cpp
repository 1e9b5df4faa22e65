// The README as a newcomer reads it: under 250 lines, the two commands that
// CI runs (the demo and the tests) on it as written, the worked patch copied
// from it into a folder and every command of its section run there as
// written (the relative server path among them; the test gives the server a
// port of its own), each row of its table of stored value forms set by a
// hand-written patch through QevConsole and read back through the remote
// client as the table says, and every line of what Qevra does not do tried.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <regex>
#include <set>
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

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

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

// The catalogs' Speed column: each figure is that of the benchmarks' last
// recorded run (docs/benchmarks.md), with the peer it was measured beside.
TEST(Readme, EachSpeedOfTheCatalogsIsTheLastRecordedRunsFigureBesideItsPeer)
{
    const std::string readme = Readme();
    const std::string recorded = ReadAll(std::string(QEV_SOURCE_DIR) + "/docs/benchmarks.md");
    EXPECT_THAT(recorded, HasSubstr("bench/catalog_speed.sh"));
    // A table row's cells, "| a | b |" giving a and b.
    const auto cells = [](const std::string& line) {
        std::vector<std::string> out;
        if (line.size() < 4)
            return out;
        const std::string inner = line.substr(2, line.size() - 4);
        for (std::size_t at = 0;;) {
            const std::size_t next = inner.find(" | ", at);
            out.push_back(inner.substr(at, next == std::string::npos ? std::string::npos : next - at));
            if (next == std::string::npos)
                return out;
            at = next + 3;
        }
    };
    // Module, case, figure, peer's figure, ratio, peer.
    std::vector<std::vector<std::string>> runs;
    std::istringstream recordedLines(recorded);
    for (std::string line; std::getline(recordedLines, line);)
        if (line.starts_with("| Qev"))
            runs.push_back(cells(line));
    ASSERT_GE(runs.size(), 20u);
    // The catalog table's rows: the modules of each ("QevKernel4 (kernel)"
    // is QevKernel4), and its Speed cell's figures, "; " apart.
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> rows;
    std::istringstream lines(readme.substr(readme.find("| Module | Catalog id |")));
    for (std::string line; std::getline(lines, line) && line.starts_with("|");) {
        const std::vector<std::string> row = cells(line);
        if (row.size() != 6 || !row[0].starts_with("Qev"))
            continue;
        std::vector<std::string> modules, figures;
        std::istringstream names(row[0].substr(0, row[0].find(" (")));
        for (std::string name; std::getline(names >> std::ws, name, ',');)
            modules.push_back(name);
        for (std::size_t at = 0; row[5] != "-";) {
            const std::size_t next = row[5].find("; ", at);
            figures.push_back(row[5].substr(at, next == std::string::npos ? next : next - at));
            if (next == std::string::npos)
                break;
            at = next + 2;
        }
        rows.emplace_back(modules, figures);
    }
    ASSERT_GE(rows.size(), 30u);
    // Every recorded figure is in its module's row, and every figure of the
    // column is a recorded one.
    std::size_t figures = 0;
    for (const auto& [modules, quoted] : rows)
        figures += quoted.size();
    EXPECT_EQ(figures, runs.size());
    for (const std::vector<std::string>& run : runs) {
        ASSERT_EQ(run.size(), 6u);
        SCOPED_TRACE(run[0]);
        const std::string figure = run[4] + " beside " + run[5] + " (" + run[1] + ")";
        bool found = false;
        for (const auto& [modules, quoted] : rows)
            if (std::find(modules.begin(), modules.end(), run[0]) != modules.end())
                found = std::find(quoted.begin(), quoted.end(), figure) != quoted.end();
        EXPECT_TRUE(found) << figure;
    }
}

// The catalog table's ids, each that of the catalog its module registers in
// the build's kernel folder: as the kernel's description caches there give
// it (a cache file's "<Catalog ID=...>" beside the "<Module FileName=...>"
// of each module that makes it), once a start of QevQuery has kept the
// caches of the modules of the older kind too; the kernel's own catalog is
// "kernel". A patch written from the table names each block's catalog so.
TEST(Readme, EachCatalogIdOfTheTableIsTheOneItsModuleRegisters)
{
    const TestFolder folder;
    const ShellRun listed =
        Shell(Quoted(std::string(QEV_BIN_DIR) + "/QevQuery") + " --text_out -q blocks --catalog kernel", folder, "query");
    ASSERT_EQ(listed.status, 0) << listed.err;
    ASSERT_THAT(listed.out, HasSubstr("catalog_id=\"kernel\"\n"));
    std::map<std::string, std::set<std::string>> registered{{"QevKernel4", {"kernel"}}};
    static const std::regex catalog("<Catalog [^>]*\\bID=\"([^\"]*)\""), module("<Module [^>]*\\bFileName=\"([^\"/]*)\\.so\"");
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QEV_BIN_DIR) + "/Catalogs")) {
        if (entry.path().extension() != ".qevc")
            continue;
        const std::string text = ReadAll(entry.path().string());
        std::smatch id;
        if (!std::regex_search(text, id, catalog))
            continue;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), module); it != std::sregex_iterator(); ++it)
            registered[(*it)[1]].insert(id[1]);
    }
    const std::string readme = Readme();
    std::istringstream lines(readme.substr(readme.find("| Module | Catalog id |")));
    int rows = 0;
    for (std::string line; std::getline(lines, line) && line.starts_with("|");) {
        if (!line.starts_with("| Qev"))
            continue;
        ++rows;
        SCOPED_TRACE(line.substr(0, line.find(" | ", line.find(" | ") + 3)));
        // "| modules | ids | ...": the modules ("QevKernel4 (kernel)" is
        // QevKernel4) and their ids, one for all or one each.
        const std::size_t second = line.find(" | ", 2);
        const std::size_t third = line.find(" | ", second + 3);
        const auto split = [](const std::string& cell) {
            std::vector<std::string> items;
            std::istringstream in(cell);
            for (std::string item; std::getline(in >> std::ws, item, ',');)
                items.push_back(item.substr(0, item.find(" (")));
            return items;
        };
        const std::vector<std::string> modules = split(line.substr(2, second - 2));
        const std::vector<std::string> ids = split(line.substr(second + 3, third - second - 3));
        ASSERT_TRUE(ids.size() == 1 || ids.size() == modules.size()) << line;
        for (std::size_t k = 0; k < modules.size(); ++k) {
            const auto found = registered.find(modules[k]);
            ASSERT_NE(found, registered.end()) << "no catalog registers the module " << modules[k];
            EXPECT_EQ(found->second, std::set<std::string>{ids[ids.size() == 1 ? 0 : k]}) << modules[k];
        }
    }
    EXPECT_GE(rows, 38);
}

// The pages of docs/ in short sections with headings: no paragraph of text
// runs over 16 lines (lists, tables and code apart) and no section over 60
// lines, and the CI timings are a table.
TEST(Docs, EveryPageIsShortSectionsWithHeadingsAndTheCiTimingsATable)
{
    int pages = 0;
    for (const char* folder : {"/docs", "/docs/catalogs"})
        for (const auto& entry : std::filesystem::directory_iterator(std::string(QEV_SOURCE_DIR) + folder)) {
            if (entry.path().extension() != ".md")
                continue;
            ++pages;
            SCOPED_TRACE(entry.path().string());
            std::istringstream lines(ReadAll(entry.path().string()));
            int paragraph = 0, section = 0, longestParagraph = 0, longestSection = 0;
            bool code = false;
            for (std::string line; std::getline(lines, line);) {
                if (line.starts_with("```"))
                    code = !code;
                if (!code && line.starts_with("#")) {
                    section = paragraph = 0;
                    continue;
                }
                longestSection = std::max(longestSection, ++section);
                const bool text = !code && !line.empty() && !line.starts_with("|") && !line.starts_with("  ") &&
                                  !line.starts_with("- ");
                paragraph = text ? paragraph + 1 : 0;
                longestParagraph = std::max(longestParagraph, paragraph);
            }
            EXPECT_LE(longestParagraph, 16);
            EXPECT_LE(longestSection, 60);
        }
    EXPECT_GE(pages, 30);
    const std::string building = ReadAll(std::string(QEV_SOURCE_DIR) + "/docs/building-and-contributing.md");
    const std::size_t ci = building.find("\n## How long CI takes\n");
    ASSERT_NE(ci, std::string::npos);
    EXPECT_NE(building.find("\n| Run | Whole run |", ci), std::string::npos);
    EXPECT_LT(building.find("\n| Run | Whole run |", ci), building.find("\n## ", ci + 1));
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
    ASSERT_EQ(commands.size(), 6u);
    const std::string port = std::to_string(Qev::remote::testing::FreeTcpPort());

    const ShellRun query = Shell(InThisBuild(commands[0], port), folder, "query");
    EXPECT_EQ(query.status, 0) << query.err;
    EXPECT_THAT(query.out, HasSubstr("id=\"scalar_value\", name=\"Scalar value\""));
    EXPECT_THAT(query.out, ::testing::Not(HasSubstr("Processing block")));

    const ShellRun console = Shell(InThisBuild(commands[1], port), folder, "console");
    EXPECT_EQ(console.status, 0) << console.err;
    EXPECT_THAT(console.out, HasSubstr("times_four.qevx"));
    // Its blocks, written by hand, take their classes' signatures without a word.
    EXPECT_THAT(console.out + console.err, ::testing::Not(HasSubstr("declared afresh")));

    // The server and its stop in one shell, as a user types them there: the
    // clients run while the shell waits (on a FIFO) between the two lines.
    ASSERT_TRUE(commands[2].ends_with(" &")) << commands[2];
    EXPECT_THAT(commands[2], HasSubstr("--server-path . "));
    EXPECT_EQ(commands[5], "kill $!");
    const std::string fifo = folder / "go";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string server = InThisBuild(commands[2].substr(0, commands[2].size() - 2), port);
    const std::string session = "cd \"$1\" || exit 1\n" + server + " >server.out 2>server.err &\nread go <\"$2\"\n" +
                                commands[5] + "\nwait $!\necho \"the server ended with $?\"\n";
    TestProcess served({"/bin/sh", "-c", session, "sh", folder.Path(), fifo}, folder / "session.out",
                       folder / "session.err");
    ASSERT_TRUE(served.Started());
    const ShellRun output = ClientOnceListening(InThisBuild(commands[3], port), folder, "output");
    EXPECT_EQ(output.status, 0) << output.err;
    EXPECT_THAT(output.out, HasSubstr("times_four.output = 10\n"));
    const ShellRun set = ClientOnceListening(InThisBuild(commands[4], port), folder, "set");
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_THAT(set.out, HasSubstr("set times_four.scalar_value\ntimes_four.scalar_value = 5\n"));
    std::ofstream(fifo) << "go\n";
    EXPECT_EQ(served.Wait(), 0) << ReadAll(folder / "session.err");
    EXPECT_EQ(ReadAll(folder / "session.out"), "the server ended with 0\n") << ReadAll(folder / "server.err");
    EXPECT_THAT(ReadAll(folder / "server.out"), ::testing::Not(HasSubstr("declared afresh")));
}

// Each row of the table: the block and parameter the hand-written patch sets,
// the value as the table's example gives it, and the text `get` prints.
struct ValueForm {
    const char* row;  // the table row's first cell
    const char* label;
    const char* parameter;
    const char* printed;
};

// A version 6 patch of the blocks (their elements) and the links, each
// link a source block and pin and a target block and pin.
struct LinkEnds {
    const char* sourceBlock;
    const char* sourcePin;
    const char* targetBlock;
    const char* targetPin;
};

std::string PatchText(const std::string& blocks, std::initializer_list<LinkEnds> links = {})
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MainPatch version=\"6\">\n  <Patch>\n    <Blocks>\n" +
                       blocks + "    </Blocks>\n    <Links>\n";
    for (const LinkEnds& link : links)
        text += std::string("      <Link>\n        <Pin type=\"source\" block=\"") + link.sourceBlock + "\" id=\"" +
                link.sourcePin + "\"/>\n        <Pin type=\"target\" block=\"" + link.targetBlock + "\" id=\"" +
                link.targetPin + "\" target_type=\"input\"/>\n      </Link>\n";
    return text + "    </Links>\n  </Patch>\n</MainPatch>\n";
}

// The table's forms, each set by a block written by hand (its parameters
// alone), and beside them the forms that the lines of what Qevra does not do
// name as refused.
const std::string kValueFormsPatch = PatchText(R"(      <Block id="1" catalog="kernel" class-id="int_generator" label="count">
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
      <Block id="8" catalog="base" class-id="GetPixel" label="probe">
        <Parameters><Parameter catalog="base" class-id="point_2d_double" id="paramPosition"><Value>Geometric Point 2D
(0.1; 0.5)
1, 0
0, 1
0, 0
</Value></Parameter></Parameters>
      </Block>
      <Block id="9" catalog="base" class-id="double_matrix_to_image" label="picture">
        <Parameters><Parameter catalog="base" class-id="roi2d_int" id="roi"><Value>0;16;0;16;32</Value></Parameter></Parameters>
      </Block>
      <Block id="10" catalog="kernel" class-id="doublematrix_generator" label="grid">
        <Parameters><Parameter catalog="kernel" class-id="double-matrix" id="value"><Value>1 0; 0 1</Value><InitInfo>2x2</InitInfo></Parameter></Parameters>
      </Block>
      <Block id="11" catalog="kernel" class-id="intmatrix_generator" label="rows">
        <Parameters><Parameter catalog="kernel" class-id="int-matrix" id="value"><Value>1 2
3 4</Value><InitInfo>2x2</InitInfo></Parameter></Parameters>
      </Block>
      <Block id="12" catalog="base" class-id="draw_text" label="caption">
        <Parameters>
          <Parameter catalog="base" class-id="size2d_double" id="font_size"><Value>0x000000000000284000000000000020c0</Value></Parameter>
          <Parameter catalog="base" class-id="roi2d_double" id="rect"><Value>0;16;0;16;32</Value></Parameter>
        </Parameters>
      </Block>
      <Block id="13" catalog="3D" class-id="Obj3DGenerator" label="ball">
        <Parameters><Parameter catalog="base" class-id="point_3d_double" id="ObjPos"><Value>Geometric Point 3D
(1.5; -2; 0.25)
1, 0, 0, 0
0, 1, 0, 0
0, 0, 1, 0
0, 0, 0, 1
</Value></Parameter></Parameters>
      </Block>
      <Block id="14" catalog="base" class-id="audiosave" label="recorder">
        <Parameters><Parameter catalog="kernel" class-id="string" id="file"><Value>takes/first take.wav</Value></Parameter></Parameters>
      </Block>
      <Block id="15" catalog="kernel" class-id="doublematrix_generator" label="flat">
        <Parameters><Parameter catalog="kernel" class-id="double-matrix" id="value"><Value>1 0 0 1</Value><InitInfo>2x2</InitInfo></Parameter></Parameters>
      </Block>
      <Block id="16" catalog="base" class-id="opencv_image_blur" label="spelled">
        <Parameters><Parameter catalog="base" class-id="size2d_int" id="Neightborhood"><Value>5;7</Value></Parameter></Parameters>
      </Block>
      <Block id="17" catalog="kernel" class-id="bool_generator" label="word">
        <Parameters><Parameter catalog="kernel" class-id="bool" id="value"><Value>yes</Value></Parameter></Parameters>
      </Block>
      <Block id="18" catalog="kernel" class-id="bool_generator" label="two">
        <Parameters><Parameter catalog="kernel" class-id="bool" id="value"><Value>2</Value></Parameter></Parameters>
      </Block>
)");

// A colour, which the wire does not carry, read back through a picture of it:
// a 1 x 1 image of the colour (8-bit, blue first) as a matrix.
const std::string kColourPatch = PatchText(R"(      <Block id="1" catalog="base" class-id="image_generator" label="paint">
        <Parameters>
          <Parameter catalog="base" class-id="size2d_int" id="size"><Value>0x0100000001000000</Value></Parameter>
          <Parameter catalog="kernel" class-id="rgbcolor" id="constant_color"><Value>rgb: 0.25;0.5;1</Value></Parameter>
        </Parameters>
      </Block>
      <Block id="2" catalog="base" class-id="image_to_matrix" label="pixels"/>
)",
                                           {{"1", "output_video_stream", "2", "input_image"}});

// The text with its lines joined as a reader reads them: a line end and the
// blanks after it are one blank.
std::string Unwrapped(const std::string& text) { return std::regex_replace(text, std::regex("\n *"), " "); }

// The README's line (from its start to its end) that begins with the text.
std::string ReadmeLine(const std::string& readme, const std::string& start)
{
    const std::size_t at = readme.find("\n" + start);
    if (at == std::string::npos)
        return {};
    return readme.substr(at + 1, readme.find('\n', at + 1) - at - 1);
}

// The patches served from the folder the server starts in, as the README
// runs it, each read by one client command.
class ServedPatches {
public:
    ServedPatches() : m_port(std::to_string(Qev::remote::testing::FreeTcpPort()))
    {
        std::ofstream(m_folder / "value_forms.qevx", std::ios::binary) << kValueFormsPatch;
        std::ofstream(m_folder / "colour.qevx", std::ios::binary) << kColourPatch;
        m_server = std::make_unique<TestProcess>(
            std::vector<std::string>{"/bin/sh", "-c",
                                     "cd \"$1\" && exec \"$2\" --rcf-server --nowindow --console-log --server-port "
                                     "\"$3\" --server-path .",
                                     "sh", m_folder.Path(), QEV_CONSOLE, m_port},
            m_folder / "server.out", m_folder / "server.err");
    }
    bool Started() const { return m_server->Started(); }
    ShellRun Client(const std::string& commands, const std::string& name)
    {
        return ClientOnceListening(std::string("\"") + QEV_REMOTE_CLIENT + "\" --port " + m_port + " " + commands,
                                   m_folder, name);
    }
    // Stops the server; its log.
    std::string Stop()
    {
        m_server->Signal(SIGTERM);
        EXPECT_EQ(m_server->Wait(), 0) << ReadAll(m_folder / "server.err");
        return ReadAll(m_folder / "server.out");
    }

private:
    TestFolder m_folder;
    std::string m_port;
    std::unique_ptr<TestProcess> m_server;
};

TEST(Readme, EveryStoredValueFormOfTheTableIsReadFromAHandWrittenPatchAndReadBack)
{
    const ValueForm forms[] = {
        {"kernel int", "count", "value", "-7"},
        {"kernel double", "gain", "value", "0.0025000000000000001"},
        {"kernel bool", "flag", "value", "true"},
        {"kernel string, file names", "text", "value", "\"alpha; beta\""},
        {"kernel time", "period", "value", "250000 us"},
        {"base size2d_int", "blur", "Neightborhood", "5; 7"},
        {"base size2d_double", "caption", "font_size", "12; -8"},
        {"base point_2d_int, point_2d_double", "keystone", "param_point1", "(8; 40)"},
        // In double precision: the single precision of the text forms read
        // 0.10000000149011612.
        {"base point_2d_int, point_2d_double", "probe", "paramPosition", "(0.10000000000000001; 0.5)"},
        {"base point_3d_double", "ball", "ObjPos", "(1.5; -2; 0.25)"},
        {"base roi2d_int, roi2d_double", "picture", "roi", "(16; 0) 16; 32"},
        {"base roi2d_int, roi2d_double", "caption", "rect", "(16; 0) 16; 32"},
        {"kernel int-matrix, double-matrix", "grid", "value", "2x2: 1 0; 0 1"},
    };
    const std::string readme = Readme();
    ServedPatches served;
    ASSERT_TRUE(served.Started());
    std::string commands = "connect value_forms.qevx";
    for (const ValueForm& form : forms)
        commands += std::string(" get ") + form.label + " " + form.parameter;
    commands += " get rows value get recorder file";
    const ShellRun read = served.Client(commands, "forms");
    // The colour: get says trigger, the picture of it gives it.
    const ShellRun colour = served.Client("connect colour.qevx get paint constant_color start watch pixels "
                                          "output_matrix 1 output pixels output_matrix output paint "
                                          "output_video_stream stop",
                                          "colour");
    const std::string log = served.Stop();
    ASSERT_EQ(read.status, 0) << read.err;
    for (const ValueForm& form : forms) {
        SCOPED_TRACE(std::string(form.row) + ": " + form.label);
        const std::string line = ReadmeLine(readme, "| " + std::string(form.row) + " |");
        ASSERT_FALSE(line.empty()) << "no table row " << form.row;
        EXPECT_THAT(line, HasSubstr("`" + std::string(form.printed) + "`"));
        EXPECT_THAT(read.out, HasSubstr(std::string(form.label) + "." + form.parameter + " = " + form.printed + "\n"));
        EXPECT_THAT(log, ::testing::Not(HasSubstr("parameter \"" + std::string(form.parameter) + "\" of block \"" +
                                                  form.label + "\" was refused")));
    }
    // A matrix a row a line, and a file name as a text as it is.
    EXPECT_THAT(ReadmeLine(readme, "| kernel int-matrix, double-matrix |"), HasSubstr("a line end"));
    EXPECT_THAT(read.out, HasSubstr("rows.value = 2x2: 1 2; 3 4\n"));
    EXPECT_THAT(read.out, HasSubstr("recorder.file = \"takes/first take.wav\"\n"));

    ASSERT_EQ(colour.status, 0) << colour.err;
    const std::string colourRow = ReadmeLine(readme, "| kernel rgbcolor (colour) |");
    EXPECT_THAT(colourRow, HasSubstr("`trigger`"));
    EXPECT_THAT(colourRow, HasSubstr("`1x3: 255 127 63`"));
    EXPECT_THAT(colour.out, HasSubstr("paint.constant_color = trigger\n"));
    EXPECT_THAT(colour.out, HasSubstr("pixels.output_matrix = 1x3: 255 127 63\n"));
    // What Qevra does not do: an image is printed as its byte count.
    EXPECT_TRUE(std::regex_search(colour.out, std::regex("\npaint\\.output_video_stream = [0-9]+ bytes\n"))) << colour.out;

    // Blocks written by hand store their values alone: none is declared afresh.
    EXPECT_THAT(log, ::testing::Not(HasSubstr("declared afresh"))) << log;

    // What Qevra does not do: the forms the reader refuses.
    for (const auto& [label, refused] : {std::pair{"flat", "1 0 0 1"}, {"spelled", "5;7"}, {"word", "yes"}})
        EXPECT_THAT(log, HasSubstr("The stored value of parameter \"" + std::string(label == std::string("spelled")
                                                                                          ? "Neightborhood"
                                                                                          : "value") +
                                   "\" of block \"" + label + "\" was refused and is not kept: \"" + refused + "\""))
            << label;
    EXPECT_THAT(ReadmeLine(readme, "- A matrix of several rows written on one line"), HasSubstr("`1 0 0 1`"));
}

// What Qevra does not do: each line of the section is tried by a test, here
// or where the line's subject is tested.
struct TriedBy {
    const char* line;  // the start of the line
    const char* file;  // the test's source, from the tree's root
    const char* test;  // its declaration, as the file has it
};

constexpr TriedBy kTried[] = {
    {"Vendor devices", "examples/readme_commands_test.cpp",
     "TEST(ReadmeDoesNotDo, AVendorDeviceWithoutItsSwitchSaysItsLibraryIsMissing)"},
    {"The ASIO device runs on JACK", "catalogs/steinberg/device/asio_jack_test.cpp",
     "TEST_F(JackDevice, ARateTheServerDoesNotRunAtIsRefused)"},
    {"The ASIO device runs on JACK", "catalogs/steinberg/device/asio_startup_test.cpp",
     "TEST_F(SimulatedDeviceTest, ARateTheDriverDoesNotOfferFails)"},
    {"`qev_remote_client set` takes a size, point or region only as the numbers", "examples/readme_commands_test.cpp",
     "TEST(ReadmeDoesNotDo, TheRemoteClientsSetTakesASizePointOrRegionOnlyAsGetPrintsIt)"},
    {"A matrix of several rows written on one line", "examples/readme_commands_test.cpp",
     "TEST(Readme, EveryStoredValueFormOfTheTableIsReadFromAHandWrittenPatchAndReadBack)"},
    {"The reader takes a size only in its hex form", "examples/readme_commands_test.cpp",
     "TEST(Readme, EveryStoredValueFormOfTheTableIsReadFromAHandWrittenPatchAndReadBack)"},
    {"`QevQuery --class` matches class ids", "examples/readme_commands_test.cpp",
     "TEST(ReadmeDoesNotDo, QevQueryMatchesClassIdsAndTheReadmesGrepPrintsTheId)"},
    {"`qev_remote_client` prints a colour parameter", "examples/readme_commands_test.cpp",
     "TEST(Readme, EveryStoredValueFormOfTheTableIsReadFromAHandWrittenPatchAndReadBack)"},
    {"With `--nowindow` a patch that reads keys", "examples/readme_commands_test.cpp",
     "TEST(ReadmeDoesNotDo, WithoutWindowsAPatchThatReadsKeysFailsToInitialise)"},
    {"OniPlayer2 plays no frame", "catalogs/rgbd_openni2/oni_player2_test.cpp",
     "TEST(OniPlayer2Dummy, DebiansFileDevicePlaysNoFrameOfADummyRecordingAndThePlayerSaysSo)"},
    {"Windows are X11 or Qt off-screen only", "examples/readme_commands_test.cpp",
     "TEST(ReadmeDoesNotDo, WithoutADisplayAPatchRunsWithoutItsWindowsAndTheConsoleSaysSo)"},
    {"The host, CUDA and GPU images still differ", "catalogs/cuda/cuda_host_rules_test.cpp",
     "TEST_F(HostAndCuda, TheInverseDivideOfAZeroSampleRaisesOnTheHostAndGivesTheQuotientOnCuda)"},
};

TEST(Readme, EveryLineOfWhatQevraDoesNotDoIsTriedByATest)
{
    const std::string readme = Readme();
    const std::size_t section = readme.find("\n## What Qevra does not do\n");
    ASSERT_NE(section, std::string::npos);
    const std::size_t end = readme.find("\n## ", section + 1);
    std::istringstream lines(readme.substr(section, end - section));
    std::size_t tried = 0;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("- "))
            continue;
        // Each test that tries the line (a line of two claims has two).
        std::size_t tests = 0;
        for (const TriedBy& entry : kTried)
            if (line.substr(2).starts_with(entry.line)) {
                ++tests;
                EXPECT_THAT(ReadAll(std::string(QEV_SOURCE_DIR) + "/" + entry.file), HasSubstr(entry.test)) << line;
            }
        EXPECT_GT(tests, 0u) << "no test tries: " << line;
        tried += tests;
    }
    EXPECT_EQ(tried, std::size(kTried));
}

// A shell command in the folder with variables of the environment left out
// (the test's own DISPLAY, the switches of the simulated devices).
ShellRun Without(const std::string& variables, const std::string& command, const TestFolder& folder,
                 const std::string& name)
{
    return Shell("unset " + variables + "; " + command, folder, name);
}

// Each vendor device the line names, in its example, without its switch:
// the patch does not start (250) and its block says what is missing (its
// library, or its device; the CUDA runtime's words depend on the machine's
// driver).
struct Unswitched {
    const char* example;
    const char* variable;
    const char* said;  // null: whatever the block says
};

TEST(ReadmeDoesNotDo, AVendorDeviceWithoutItsSwitchSaysItsLibraryIsMissing)
{
    const Unswitched devices[] = {
        {"kinect1_demo", "QEV_RGBD_SIMULATED", "No Kinect device detected!"},
        {"kinect2_demo", "QEV_RGBD_SIMULATED", "Error initializing Kinect"},
        {"leap_demo", "QEV_LEAP_SIMULATED", "Leap Motion SDK not available"},
        {"ids_demo", "QEV_IDS_SIMULATED", "the requested device isn't available or isn't detected"},
        {"epix_demo", "QEV_EPIX_SIMULATED", "Device (epix, Epix_board_device) not found"},
        {"si1280_demo", "QEV_SI1280_SIMULATED", "SI_OpenCamera"},
        {"decklink_demo", "QEV_DECKLINK_SIMULATED", "The DeckLink drivers may not be installed"},
        {"ni_demo", "QEV_NIDAQ_SIMULATED", "The National Instruments driver is not installed on this computer"},
        {"cuda_demo", "QEV_CUDA_SIMULATED", nullptr},
    };
    const TestFolder folder;
    for (const Unswitched& device : devices) {
        SCOPED_TRACE(device.example);
        const std::string patch = std::string(device.example) + ".qevx";
        std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/" + patch, folder / patch);
        const ShellRun run = Without(device.variable,
                                     Quoted(QEV_CONSOLE) + " " + patch + " --nowindow --disable-esc --max-execution-time 1",
                                     folder, device.example);
        EXPECT_EQ(run.status, 250) << run.out;
        EXPECT_TRUE(std::regex_search(run.err, std::regex("failed in (Init|Start): "))) << run.err;
        if (device.said) {
            EXPECT_THAT(run.err, HasSubstr(device.said));
        }
    }
    EXPECT_THAT(Unwrapped(Readme()),
                HasSubstr("without its switch a device's patch does not start (status 250), its block saying what is "
                          "missing: its library (\"" + std::string(devices[7].said) + "\") or its device (\"" +
                          devices[0].said + "\")"));
}

// The remote client's set of a size, a point or a region: in the form get
// prints it, taken (get then prints it so); in the stored hex form or with a
// number too many, refused with the reason, the client ending with 1.
TEST(ReadmeDoesNotDo, TheRemoteClientsSetTakesASizePointOrRegionOnlyAsGetPrintsIt)
{
    struct Value {
        const char* label;
        const char* parameter;
        const char* value;
        const char* reason;  // empty: taken
    };
    const Value values[] = {
        {"blur", "Neightborhood", "0x0500000007000000", "it takes a size of two integers, or its text as get prints it"},
        {"picture", "roi", "0;16;0;16;32", "it takes a region of integers, or its text as get prints it"},
        {"blur", "Neightborhood", "5; 7", ""},
        {"keystone", "param_point1", "(8; 40)", ""},
        {"picture", "roi", "(16; 0) 16; 32", ""},
    };
    ServedPatches served;
    ASSERT_TRUE(served.Started());
    int k = 0;
    for (const Value& value : values) {
        SCOPED_TRACE(std::string(value.parameter) + " = " + value.value);
        const std::string set = std::string("connect value_forms.qevx set ") + value.label + " " + value.parameter +
                                " " + Quoted(value.value);
        const ShellRun run = served.Client(set, "set" + std::to_string(k++));
        if (*value.reason) {
            EXPECT_EQ(run.status, 1) << run.out;
            EXPECT_THAT(run.err, HasSubstr(std::string("The value \"") + value.value + "\" of parameter \"" +
                                           value.parameter + "\" is refused: " + value.reason));
        } else {
            EXPECT_EQ(run.status, 0) << run.err;
            const ShellRun get = served.Client(std::string("connect value_forms.qevx get ") + value.label + " " +
                                                   value.parameter,
                                               "get" + std::to_string(k));
            EXPECT_THAT(get.out, HasSubstr(std::string(value.parameter) + " = " + value.value)) << get.err;
        }
    }
    served.Stop();
    EXPECT_THAT(Unwrapped(Readme()), HasSubstr("- `qev_remote_client set` takes a size, point or region only as the "
                                               "numbers `get` prints (`5; 7`, `(8; 40)`, `(16; 0) 16; 32`), not in "
                                               "the stored hex form (\"" + std::string(values[0].reason) + "\")"));
}

TEST(ReadmeDoesNotDo, QevQueryMatchesClassIdsAndTheReadmesGrepPrintsTheId)
{
    const TestFolder folder;
    const std::string query = Quoted(std::string(QEV_BIN_DIR) + "/QevQuery");
    const ShellRun byName = Shell(query + " --text_out --class ImageBlur -q", folder, "name");
    EXPECT_EQ(byName.status, 0) << byName.err;
    EXPECT_THAT(byName.out, ::testing::Not(HasSubstr("class_id=")));
    const ShellRun byId = Shell(query + " --text_out --class opencv_image_blur -q", folder, "id");
    EXPECT_THAT(byId.out, HasSubstr("class_id=\"opencv_image_blur\""));
    // The README's grep, as written.
    const std::string readme = Readme();
    const std::regex grep("`(build/bin/QevQuery --text_out -q blocks \\| grep [^`]*)`");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(readme, found, grep));
    const ShellRun run = Shell(InThisBuild(found[1].str(), "0"), folder, "grep");
    EXPECT_EQ(run.out, "class_id=\"opencv_image_blur\"\n") << run.err;
    EXPECT_THAT(readme, HasSubstr("prints `class_id=\"opencv_image_blur\"`"));
}

TEST(ReadmeDoesNotDo, WithoutWindowsAPatchThatReadsKeysFailsToInitialise)
{
    const TestFolder folder;
    std::ofstream(folder / "keys.qevx") << PatchText(R"(      <Block id="1" catalog="kernel" class-id="bang_generator" label="keys">
        <Parameters>
          <Parameter catalog="kernel" class-id="bool" id="key_press"><Value>1</Value></Parameter>
          <Parameter catalog="kernel" class-id="acceleratorkey" id="key"><Value>Shift+A</Value></Parameter>
        </Parameters>
      </Block>
)");
    const ShellRun run =
        Shell(Quoted(QEV_CONSOLE) + " keys.qevx --nowindow --disable-esc --max-execution-time 1", folder, "keys");
    EXPECT_EQ(run.status, 250) << run.out;
    EXPECT_THAT(run.err, HasSubstr("\"Failed to install a keyboard hook.\""));
    EXPECT_THAT(Unwrapped(Readme()), HasSubstr("fails to initialise (\"Failed to install a keyboard hook.\")"));
}

TEST(ReadmeDoesNotDo, WithoutADisplayAPatchRunsWithoutItsWindowsAndTheConsoleSaysSo)
{
    const TestFolder folder;
    std::ofstream(folder / "shown.qevx") << PatchText(R"(      <Block id="1" catalog="kernel" class-id="double_generator" label="level"/>
      <Block id="2" catalog="base" class-id="Display" label="screen"/>
)",
                                                      {{"1", "output", "2", "Input000"}});
    const ShellRun run = Without("DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM",
                                 Quoted(QEV_CONSOLE) + " shown.qevx --disable-esc --max-execution-time 0.5", folder,
                                 "shown");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out + run.err, HasSubstr("could not start: no display"));
    EXPECT_THAT(run.out + run.err, HasSubstr("the patches run without display windows"));
}

}  // namespace readme_commands_test
