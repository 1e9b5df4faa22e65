// Sets that the block does not take, made through the real qev_remote_client
// against QevConsole serving a running patch written by hand: each is refused
// to the client (status 1, the refusal's text) before it is applied, and
// the value read back by get is the one the parameter had; the forms a
// parameter takes are set and read back. A served patch that does not start
// gives the client the failure's text, and the server's log says it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "kernel/remote/wire/testing/free_port.h"
#include "tools/remote_client/told_to_clients.h"

namespace remote_refusals_test {
namespace {

using ::testing::HasSubstr;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;
using tqc::testing::TestProcess;

// The README's patch (2.5 times 4) beside an integer, a boolean and a matrix
// generator, and a tone generator that a clock drives, so that it runs.
constexpr const char* kPatch = R"(<?xml version="1.0" encoding="UTF-8"?>
<MainPatch version="6">
  <Patch>
    <Blocks>
      <Block id="1" catalog="kernel" class-id="double_generator" label="generator">
        <Parameters>
          <Parameter catalog="kernel" class-id="double" id="value"><Value>2.5</Value></Parameter>
        </Parameters>
      </Block>
      <Block id="2" catalog="kernel" class-id="scalar_arith_op_double" label="times_four">
        <Parameters>
          <Parameter catalog="kernel" class-id="int" id="op_type"><Value>3</Value></Parameter>
          <Parameter catalog="kernel" class-id="double" id="scalar_value"><Value>4</Value></Parameter>
        </Parameters>
      </Block>
      <Block id="3" catalog="kernel" class-id="int_generator" label="count">
        <Parameters>
          <Parameter catalog="kernel" class-id="int" id="value"><Value>12</Value></Parameter>
        </Parameters>
      </Block>
      <Block id="4" catalog="kernel" class-id="bool_generator" label="flag"/>
      <Block id="5" catalog="kernel" class-id="doublematrix_generator" label="grid"/>
      <Block id="6" catalog="kernel" class-id="bang_generator" label="tick"/>
      <Block id="7" catalog="base" class-id="GeneratorBufferAudio" label="tone"/>
    </Blocks>
    <Links>
      <Link>
        <Pin type="source" block="1" id="output"/>
        <Pin type="target" block="2" id="input" target_type="input"/>
      </Link>
      <Link>
        <Pin type="source" block="6" id="bang"/>
        <Pin type="target" block="7" id="Input_Clock" target_type="input"/>
      </Link>
    </Links>
  </Patch>
</MainPatch>
)";

// QevConsole serving the test folder, and the client run against it.
class Server {
public:
    explicit Server(const TestFolder& folder)
        : m_folder(folder), m_port(std::to_string(Qev::remote::testing::FreeTcpPort())),
          m_process({QEV_CONSOLE, "--rcf-server", "--nowindow", "--disable-esc", "--console-log", "--server-port",
                     m_port, "--server-path", folder.Path()},
                    folder / "server.out", folder / "server.err")
    {
        EXPECT_TRUE(m_process.Started());
    }
    ~Server()
    {
        m_process.Signal(SIGTERM);
        m_process.Wait();
    }

    struct Answer {
        int status;
        std::string out;
        std::string err;
    };
    // One client run of the commands (the console listens once it has
    // started: until then the client cannot connect, and is run again).
    Answer Client(const std::vector<std::string>& commands)
    {
        std::vector<std::string> command = {QEV_REMOTE_CLIENT, "--port", m_port};
        command.insert(command.end(), commands.begin(), commands.end());
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            TestProcess client(command, m_folder / "client.out", m_folder / "client.err");
            const int status = client.Wait();
            Answer answer{status, ReadAll(m_folder / "client.out"), ReadAll(m_folder / "client.err")};
            if (answer.err.find("Cannot connect") == std::string::npos || std::chrono::steady_clock::now() > limit)
                return answer;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    std::string Log() const { return ReadAll(m_folder / "server.out"); }

private:
    const TestFolder& m_folder;
    std::string m_port;
    TestProcess m_process;
};

// The instance the client connected to, as it printed it.
std::string InstanceOf(const std::string& out)
{
    std::smatch found;
    return std::regex_search(out, found, std::regex("connected: instance ([0-9]+)")) ? found[1].str() : "";
}

TEST(RemoteRefusals, ASetTheBlockDoesNotTakeIsRefusedToTheClientAndTheValueStays)
{
    const TestFolder folder;
    std::ofstream(folder / "remote.qevx", std::ios::binary) << kPatch;
    const std::string training = folder / "training.txt";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/standardize_demo_training.txt", training);
    std::string standardize = ReadAll(std::string(QEV_EXAMPLES) + "/standardize_demo.qevx");
    standardize.replace(standardize.find("standardize_demo_training.txt"), 29, training);
    std::ofstream(folder / "standardize.qevx", std::ios::binary) << standardize;
    const std::string fifo = folder / "training.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    Server server(folder);
    const Server::Answer started = server.Client({"connect", "remote.qevx", "start"});
    ASSERT_EQ(started.status, 0) << started.err;
    const std::string remote = InstanceOf(started.out);
    const Server::Answer other = server.Client({"connect", "standardize.qevx", "start"});
    ASSERT_EQ(other.status, 0) << other.err;
    const std::string standardizer = InstanceOf(other.out);

    struct Case {
        const char* name;
        std::string instance;
        std::string block;
        std::string parameter;
        std::string value;
        std::string refusal;  // what the client's error holds
        std::string before;   // what get prints, before and after
    };
    const Case cases[] = {
        {"out of the domain", remote, "times_four", "op_type", "42",
         "The value 42 of parameter \"op_type\" of block \"times_four\" is refused: it lies outside the parameter's "
         "domain [0, 8]",
         "3"},
        {"NaN on a number without a domain", remote, "times_four", "scalar_value", "nan",
         "of parameter \"scalar_value\" is refused: it is not a number", "4"},
        {"2^40 on an int", remote, "count", "value", "1099511627776",
         "The value 1099511627776 of parameter \"value\" is refused: it is outside the range of a 32-bit integer",
         "12"},
        {"2.5 on an int", remote, "count", "value", "2.5",
         "The value 2.5 of parameter \"value\" is refused: it takes an integer", "12"},
        {"yes on a bool", remote, "flag", "value", "yes",
         "The value \"yes\" of parameter \"value\" is refused: it takes a boolean: true, false, 1 or 0", "false"},
        {"a ragged matrix", remote, "grid", "value", "1 2; 3",
         "The value \"1 2; 3\" of parameter \"value\" is refused: its rows hold different numbers of items", ""},
        {"a FIFO for a file to read", standardizer, "standardize", "TrainingSetFile", fifo,
         "of block \"standardize\" is refused: the file or folder \"" + fifo +
             "\" cannot be used: it is not a regular file (a FIFO, a device or a socket)",
         "\"" + training + "\""},
        {"a design-time parameter while running", remote, "tone", "samples", "64",
         "The value 64 of parameter \"samples\" of block \"tone\" is refused: the parameter is set only while the "
         "patch does not run",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Server::Answer before = server.Client({"connect", c.instance, "get", c.block, c.parameter});
        ASSERT_EQ(before.status, 0) << before.err;
        const std::string read = before.out.substr(before.out.find(c.block + "." + c.parameter + " = "));
        if (!c.before.empty()) {
            EXPECT_EQ(read, c.block + "." + c.parameter + " = " + c.before + "\n");
        }
        const Server::Answer set = server.Client({"connect", c.instance, "set", c.block, c.parameter, c.value});
        EXPECT_EQ(set.status, 1) << set.out;
        EXPECT_THAT(set.err, HasSubstr("qev_remote_client: the server answered: "));
        EXPECT_THAT(set.err, HasSubstr(Qev::remote::AsToldToClients(c.refusal, folder.Path())));
        EXPECT_THAT(set.out, ::testing::Not(HasSubstr("set " + c.block)));
        const Server::Answer after = server.Client({"connect", c.instance, "get", c.block, c.parameter});
        ASSERT_EQ(after.status, 0) << after.err;
        EXPECT_EQ(after.out.substr(after.out.find(c.block + "." + c.parameter + " = ")), read);
    }

    // What the parameters take is set and read back while the patch runs:
    // true and 1 on a bool, two values of one type.
    const Server::Answer taken = server.Client(
        {"connect", remote, "set", "flag", "value", "true", "get", "flag", "value", "set", "flag", "value", "0", "get",
         "flag", "value", "set", "flag", "value", "1", "get", "flag", "value", "set", "count", "value", "7", "get",
         "count", "value", "set", "count", "value", "-3", "get", "count", "value", "set", "generator", "value", "1e-3",
         "get", "generator", "value", "set", "generator", "value", "2.5"});
    EXPECT_EQ(taken.status, 0) << taken.err;
    EXPECT_THAT(taken.out, HasSubstr("flag.value = true\nset flag.value\nflag.value = false\nset flag.value\n"
                                     "flag.value = true\n"));
    EXPECT_THAT(taken.out, HasSubstr("count.value = 7\nset count.value\ncount.value = -3\n"));
    EXPECT_THAT(taken.out, HasSubstr("generator.value = 0.001"));
    // A matrix in each of its text forms, on a patch that does not run yet
    // (a running one keeps its matrix's shape: another instance of the file,
    // not the running one that its name joins), which then starts with it.
    const Server::Answer matrices = server.Client(
        {"connect", "--new", "remote.qevx", "set", "grid", "value", "1 0; 0 1", "get", "grid", "value", "set", "grid", "value",
         "2x3: 1 2 3; 4 5 6", "get", "grid", "value", "set", "grid", "value", "6 5 4 3 2 1", "get", "grid", "value",
         "start", "get", "grid", "value"});
    EXPECT_EQ(matrices.status, 0) << matrices.err;
    EXPECT_THAT(matrices.out, HasSubstr("grid.value = 2x2: 1 0; 0 1\n"));
    EXPECT_THAT(matrices.out, HasSubstr("grid.value = 2x3: 1 2 3; 4 5 6\n"));
    // The items alone take the matrix's own shape.
    EXPECT_THAT(matrices.out, HasSubstr("grid.value = 2x3: 6 5 4; 3 2 1\nstarted\ngrid.value = 2x3: 6 5 4; 3 2 1\n"));
    // The patch runs on: 2.5 times 4 once the last set has passed through.
    std::string output;
    for (int i = 0; i < 100 && output.find("times_four.output = 10\n") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        output = server.Client({"connect", remote, "output", "times_four", "output"}).out;
    }
    EXPECT_THAT(output, HasSubstr("times_four.output = 10\n"));
}

// The example's patch in the folder, with the files it reads beside it.
std::string ExampleIn(const TestFolder& folder, const std::string& name, const std::vector<std::string>& files)
{
    for (const std::string& file : files)
        std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/" + file, folder / file);
    const std::string patch = name + ".qevx";
    std::filesystem::copy_file(std::string(QEV_EXAMPLES) + "/" + patch, folder / patch);
    return patch;
}

// While the patch runs, a set is answered once the block has taken it, with
// what the block made of it: refused with the block's reason (its own
// checks, those a stored value passes), or replaced by the value it keeps,
// in the client's units; get reads the value the block holds.
TEST(RemoteRefusals, ASetWhileThePatchRunsIsAnsweredWithWhatTheBlockMadeOfIt)
{
    const TestFolder folder;
    std::ofstream(folder / "remote.qevx", std::ios::binary) << kPatch;
    const std::string standardize = ExampleIn(folder, "standardize_demo", {"standardize_demo_training.txt"});
    const std::string entropy = ExampleIn(folder, "entropy_demo", {});
    const std::string mocap = ExampleIn(folder, "mocap_demo", {"mocap_demo.c3d"});
    const std::string missing = folder / "nowhere.txt";

    Server server(folder);
    std::map<std::string, std::string> instances;
    for (const std::string& patch : {std::string("remote.qevx"), standardize, entropy, mocap}) {
        const Server::Answer started = server.Client({"connect", patch, "start"});
        ASSERT_EQ(started.status, 0) << patch << ": " << started.err;
        instances[patch] = InstanceOf(started.out);
    }
    struct Case {
        const char* name;
        std::string patch;
        std::string block;
        std::string parameter;
        std::string value;
        std::string answer;  // what the client's error holds
    };
    // The tick on its clock, so that its period counts.
    const Server::Answer periodic = server.Client({"connect", instances["remote.qevx"], "set", "tick", "periodic", "true"});
    ASSERT_EQ(periodic.status, 0) << periodic.err;
    const Case cases[] = {
        {"a missing training file", standardize, "standardize", "TrainingSetFile", missing,
         "of block \"standardize\" is refused: the file or folder \"" + missing +
             "\" cannot be used: No such file or directory"},
        {"a missing recording", mocap, "reader", "file_name", folder / "nowhere.c3d",
         "of block \"reader\" is refused: the file or folder \"" + (folder / "nowhere.c3d") +
             "\" cannot be used: No such file or directory"},
        {"a coarse-graining factor of 0", entropy, "coarse", "coarsegrainingfactor", "0",
         "The value 0 of parameter \"coarsegrainingfactor\" of block \"coarse\" is refused: it lies outside the "
         "parameter's domain [1, no upper bound)"},
        {"a period of 0", "remote.qevx", "tick", "period", "0",
         "The value 0 of parameter \"period\" of block \"tick\" is refused: Block tick: the value \"0\" of "
         "parameter \"period\" is refused (a period must be greater than 0)"},
        {"a period of -0.5 s", "remote.qevx", "tick", "period", "-0.5",
         "The value -0.5 of parameter \"period\" of block \"tick\" is refused: Block tick: the value "
         "\"-5000000\" of parameter \"period\" is refused (a period must be greater than 0)"},
        {"a period of 1 us", "remote.qevx", "tick", "period", "1 us",
         "The value \"1 us\" of parameter \"period\" of block \"tick\" is not kept: the block keeps 1000 us instead "
         "(Block tick: the value \"10\" of parameter \"period\" is not kept (a clock period is at least 10000 ticks "
         "of 100 ns (1 ms)); \"10000\" is used instead)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& instance = instances[c.patch];
        const Server::Answer before = server.Client({"connect", instance, "get", c.block, c.parameter});
        ASSERT_EQ(before.status, 0) << before.err;
        const std::string read = before.out.substr(before.out.find(c.block + "." + c.parameter + " = "));
        const Server::Answer set = server.Client({"connect", instance, "set", c.block, c.parameter, c.value});
        EXPECT_EQ(set.status, 1) << set.out;
        EXPECT_THAT(set.err, HasSubstr("qev_remote_client: the server answered: "));
        EXPECT_THAT(set.err, HasSubstr(Qev::remote::AsToldToClients(c.answer, folder.Path())));
        const Server::Answer after = server.Client({"connect", instance, "get", c.block, c.parameter});
        ASSERT_EQ(after.status, 0) << after.err;
        if (c.answer.find("is not kept") == std::string::npos)
            EXPECT_EQ(after.out.substr(after.out.find(c.block + "." + c.parameter + " = ")), read);
        else
            EXPECT_THAT(after.out, HasSubstr(c.block + "." + c.parameter + " = 1000 us\n"));
    }
}

// Once a client's set is answered, every other client reads the value set:
// the answer comes after the engine's pass that applied it.
TEST(RemoteRefusals, AnotherClientNeverReadsTheOldValueAfterTheAnswer)
{
    const TestFolder folder;
    std::ofstream(folder / "remote.qevx", std::ios::binary) << kPatch;
    Server server(folder);
    const Server::Answer started = server.Client({"connect", "remote.qevx", "start"});
    ASSERT_EQ(started.status, 0) << started.err;
    const std::string instance = InstanceOf(started.out);
    for (int value = 100; value < 130; ++value) {
        const Server::Answer set = server.Client({"connect", instance, "set", "count", "value", std::to_string(value)});
        ASSERT_EQ(set.status, 0) << set.err;
        const Server::Answer read = server.Client({"connect", instance, "get", "count", "value"});
        ASSERT_EQ(read.status, 0) << read.err;
        EXPECT_THAT(read.out, HasSubstr("count.value = " + std::to_string(value) + "\n"));
    }
}

// A served patch that does not start: the client gets the failure's text
// (the block, its call and its own reason), the server's log says it, and
// the server serves on.
TEST(RemoteRefusals, APatchThatDoesNotStartGivesTheClientTheReason)
{
    const TestFolder folder;
    std::string standardize = ReadAll(std::string(QEV_EXAMPLES) + "/standardize_demo.qevx");
    const std::string missing = folder / "nowhere.txt";
    standardize.replace(standardize.find("standardize_demo_training.txt"), 29, missing);
    std::ofstream(folder / "standardize.qevx", std::ios::binary) << standardize;
    Server server(folder);
    const Server::Answer start = server.Client({"connect", "standardize.qevx", "start"});
    EXPECT_EQ(start.status, 1) << start.out;
    const auto reason = [](const std::string& file) {
        return "did not start: Initialize failed: the block \"standardize\" (QevML, Standardize2) failed in Init: "
               "Cannot open file " + file + ": No such file or directory";
    };
    // The client is told no path of the server's: the patch by its name in
    // the patches folder, the folder itself as such; the log has the paths.
    EXPECT_THAT(start.err, HasSubstr("qev_remote_client: the server answered: The patch standardize.qevx " +
                                     reason("<patches folder>/nowhere.txt")));
    EXPECT_THAT(start.err, ::testing::Not(HasSubstr(folder.Path())));
    EXPECT_THAT(server.Log(), HasSubstr("[RCF] The patch " + (folder / "standardize.qevx") + " " + reason(missing)));
    std::ofstream(folder / "remote.qevx", std::ios::binary) << kPatch;
    const Server::Answer other = server.Client({"connect", "remote.qevx", "start", "output", "times_four", "output"});
    EXPECT_THAT(other.out, HasSubstr("times_four.output = 10\n")) << other.err;
}

}  // namespace
}  // namespace remote_refusals_test
