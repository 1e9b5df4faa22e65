// FreeFrame plug-ins that answer the scan's first questions and do their harm
// one call later (test_plugins/, PLUGIN_HARM), through the real query,
// console and editor processes over a kernel folder of the test's own:
// QevQuery lists the catalog and names each file the scan refused with its
// reason; QevConsole on a patch of the plug-in refuses it at load naming the
// file, or, for a crash in processing, ends with the signal and one line on
// its standard error naming the block, the call and the file; QevraGUI opens
// each patch and stays up. A plug-in that did not answer the scan within its
// deadline once is listed at the next start, and a host that is process 1
// refuses nothing.
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sdk/testing/editor_run.h"
#include "sdk/testing/plugin_scan_runs.h"

namespace freeframe_harmful_plugins_test {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Qev::testing::PluginScanRuns;

struct HarmCase {
    const char* plugin;  // the test plug-in, and its file's name in the folder
    // The scan's reason for refusing it; null for one it lists.
    const char* refusal;
    // The signal a patch of it ends the console with (0: none).
    int signal;
};

void PrintTo(const HarmCase& c, std::ostream* out) { *out << c.plugin; }

constexpr HarmCase kCases[] = {
    {"crash_in_processing", nullptr, SIGSEGV},
    {"abort_in_processing", nullptr, SIGABRT},
    {"overrun_in_processing", nullptr, SIGSEGV},
    {"crash_in_instantiate", "it crashed in the plug-in scanner (signal 11", 0},
    {"bogus_parameter_name", "it crashed in the plug-in scanner (signal 11", 0},
    {"huge_parameter_count", "the number of its parameters is 2147483646, past the limit of 256", 0},
};

const char* SignalName(int signal) { return signal == SIGSEGV ? "SIGSEGV" : signal == SIGABRT ? "SIGABRT" : "?"; }

// One folder of all the plug-ins for the whole table: one scan.
class FreeFrameHarm : public ::testing::TestWithParam<HarmCase> {
protected:
    static void SetUpTestSuite()
    {
        s_runs = new PluginScanRuns();
        for (const HarmCase& c : kCases)
            s_runs->Copy(std::string(QEV_FREEFRAME_TEST_PLUGINS) + "/" + c.plugin + ".so",
                         std::string("plugins/") + c.plugin + ".so");
        s_runs->WriteMachineSettings(
            PluginScanRuns::TextKey("SOFTWARE\\FreeFrame", "FreeFramePluginsPath", *s_runs / "plugins"));
        s_query = new PluginScanRuns::Run(s_runs->Query("FreeFrame"));
    }
    static void TearDownTestSuite()
    {
        delete s_query;
        delete s_runs;
    }
    // The gallery's patch with the plug-in's block in place of the invert one.
    static std::string PatchOf(const HarmCase& c)
    {
        const std::string patch = s_runs->Patch("freeframe_demo.qevx", "FreeFrame10Effect_invert",
                                                std::string("FreeFrame10Effect_") + c.plugin);
        const std::string path = *s_runs / (std::string(c.plugin) + ".qevx");
        fs::rename(patch, path);
        return path;
    }

    static PluginScanRuns* s_runs;
    static PluginScanRuns::Run* s_query;
};

PluginScanRuns* FreeFrameHarm::s_runs = nullptr;
PluginScanRuns::Run* FreeFrameHarm::s_query = nullptr;

TEST_P(FreeFrameHarm, NoHostGoesDownUnnamed)
{
    const HarmCase& c = GetParam();
    const std::string file = *s_runs / "plugins" + "/" + c.plugin + ".so";
    const std::string classID = std::string("FreeFrame10Effect_") + c.plugin;

    // The listing: exit 0, the refused file named with its reason.
    ASSERT_EQ(s_query->status, 0) << s_query->err;
    if (c.refusal) {
        EXPECT_THAT(s_query->out, HasSubstr("Refused plug-in: FreeFrame, \"" + file + "\": " + c.refusal));
        EXPECT_THAT(s_query->out, Not(HasSubstr("Processing block: FreeFrame, " + classID + "\n")));
    } else {
        EXPECT_THAT(s_query->out, HasSubstr("Processing block: FreeFrame, " + classID + "\n"));
    }

    const std::string patch = PatchOf(c);
    const PluginScanRuns::Run console = s_runs->Console(patch, c.refusal ? 1.0 : 10.0);
    if (c.refusal) {
        // Refused at load: the file and the reason named, the block kept
        // by a placeholder that is not run, the patch run to its end.
        EXPECT_EQ(console.status, 0) << console.err << console.out;
        EXPECT_THAT(console.out, HasSubstr("The FreeFrame plugin \"" + file + "\" is refused: " + c.refusal));
        EXPECT_THAT(console.out, HasSubstr("Class identifier (ClassID) of the searched item was \"" + classID + "\""));
        EXPECT_THAT(console.out, HasSubstr("invert (kernel, block_placeholder)"));
        EXPECT_THAT(console.err, Not(HasSubstr("Fatal signal")));
    } else {
        // A crash in processing ends the console with its signal, named on one line.
        EXPECT_EQ(console.status, 128 + c.signal) << console.err << console.out;
        const std::string line = std::string("Fatal signal ") + SignalName(c.signal) + " (" +
                                 std::to_string(c.signal) + ") in the block \"invert\" (FreeFrame, " + classID +
                                 "), call Execute, plug-in \"" + file + "\": the program ends.\n";
        EXPECT_THAT(console.err, HasSubstr(line));
        EXPECT_EQ(console.err.find("Fatal signal"), console.err.rfind("Fatal signal")) << console.err;
        // The kernel log (the console's output) has it too.
        EXPECT_THAT(console.out, HasSubstr(line)) << console.out;
    }

    // The editor opens the patch and stays up.
    const Qev::testing::EditorRun editor =
        Qev::testing::OpenInEditor(*s_runs, patch, std::string("freeframe_harm_") + c.plugin + ".png");
    EXPECT_TRUE(editor.shown) << editor.err;
    EXPECT_TRUE(editor.stayedUp) << editor.status << "\n" << editor.err;
}

INSTANTIATE_TEST_SUITE_P(Table, FreeFrameHarm, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.plugin); });

// A plug-in that once did not answer within the deadline (a loaded machine)
// is asked again at the next start and listed then.
TEST(FreeFrameScan, APluginThatSleptPastTheDeadlineOnceIsListedAtTheNextStart)
{
    const tqc::testing::TestFolder marker;
    PluginScanRuns once({"QEV_FREEFRAME_TEST_ONCE=" + marker / "slept"});
    once.Copy(std::string(QEV_FREEFRAME_TEST_PLUGINS) + "/slow_once.so", "plugins/slow_once.so");
    once.WriteMachineSettings(PluginScanRuns::TextKey("SOFTWARE\\FreeFrame", "FreeFramePluginsPath", once / "plugins"));
    const std::string file = once / "plugins/slow_once.so";
    const PluginScanRuns::Run first = once.Query("FreeFrame");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_THAT(first.out, HasSubstr("Refused plug-in: FreeFrame, \"" + file +
                                     "\": it did not answer the plug-in scanner within " +
                                     PluginScanRuns::kScanDeadline + " s (it is scanned again at the next start)"));
    const PluginScanRuns::Run second = once.Query("FreeFrame");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_THAT(second.out, HasSubstr("Processing block: FreeFrame, FreeFrame10Effect_slow_once\n"));
    EXPECT_THAT(second.out, Not(HasSubstr("Refused plug-in")));
}

// A host that is process 1 (a container's entry program): its scanners ask
// the plug-ins as they do for any other host, and the good one runs.
TEST(FreeFrameScan, AHostThatIsProcessOneRefusesNothing)
{
    PluginScanRuns runs;
    runs.Copy(std::string(QEV_FREEFRAME_TEST_PLUGINS) + "/invert.so", "plugins/good.so");
    runs.WriteMachineSettings(PluginScanRuns::TextKey("SOFTWARE\\FreeFrame", "FreeFramePluginsPath", runs / "plugins"));
    const std::string patch = runs.Patch("freeframe_demo.qevx", "FreeFrame10Effect_invert", "FreeFrame10Effect_good");
    const PluginScanRuns::Run run = runs.ConsoleUnder({"/usr/bin/unshare", "-fp", "--mount-proc"}, patch);
    if (run.status != 0 && run.err.find("unshare:") != std::string::npos)
        GTEST_SKIP() << "no process namespace here: " << run.err;
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_THAT(run.out, Not(HasSubstr("is refused"))) << run.out;
    EXPECT_THAT(run.out, Not(HasSubstr("plug-in scanner cannot run"))) << run.out;
    EXPECT_FALSE(tqc::testing::ReadAll(runs / "freeframe_demo.txt").empty()) << run.out;
}

}  // namespace freeframe_harmful_plugins_test
