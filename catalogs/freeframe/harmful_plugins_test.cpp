// FreeFrame plug-ins that answer the scan's first questions and do their harm
// one call later (test_plugins/, PLUGIN_HARM), through the real query,
// console and editor processes over a kernel folder of the test's own:
// QevQuery lists the catalog and names each file the scan refused with its
// reason; QevConsole on a patch of the plug-in refuses it at load naming the
// file, or, for a crash in processing (a stack overflow too) or at its end,
// ends with the signal and one line on its standard error naming the block,
// the call and the file (for a crash on a thread of its own, the plug-in
// whose code faulted), or, for a call that never returns, with the stop's
// status naming the block; QevraGUI opens each patch and stays up. A plug-in that did not answer the scan within its
// deadline once is refused from the cache until its retry and listed at the
// first start after it, and a host that is process 1 refuses nothing.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sdk/testing/harmful_plugin_rows.h"

namespace freeframe_harmful_plugins_test {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Qev::testing::HarmRow;
using Qev::testing::PluginScanRuns;

constexpr HarmRow kRows[] = {
    {"crash_in_processing", nullptr, SIGSEGV, "Execute"},
    {"abort_in_processing", nullptr, SIGABRT, "Execute"},
    {"overrun_in_processing", nullptr, SIGSEGV, "Execute"},
    {"crash_in_instantiate", "it crashed in the plug-in scanner (signal 11", 0, nullptr},
    {"bogus_parameter_name", "it crashed in the plug-in scanner (signal 11", 0, nullptr},
    {"huge_parameter_count", "the number of its parameters is 2147483646, past the limit of 256", 0, nullptr},
    // What no scan meets: counts and texts past their bounds, and harms
    // after the frames the scan never gives.
    {"huge_input_count", "the number of its input frames is 2147483647, past the limit of 256", 0, nullptr},
    {"huge_description", "its description is longer than 65536 bytes", 0, nullptr},
    {"hang_at_frame_20", nullptr, 0, nullptr, 251, "in Execute has not returned 3 s after the stop"},
    {"overflow_at_frame_20", nullptr, SIGSEGV, "Execute"},
    {"thread_crash_at_frame_20", nullptr, SIGSEGV, nullptr},
    {"crash_at_its_end", nullptr, SIGSEGV, "Destroy"},
};

class FreeFrameHarm : public Qev::testing::HarmTable<FreeFrameHarm> {
protected:
    static void SetUpTestSuite()
    {
        Prepare("FreeFrame", [](PluginScanRuns& runs) {
            for (const HarmRow& row : kRows)
                runs.Copy(std::string(QEV_FREEFRAME_TEST_PLUGINS) + "/" + row.plugin + ".so",
                          std::string("plugins/") + row.plugin + ".so");
            runs.WriteMachineSettings(
                PluginScanRuns::TextKey("SOFTWARE\\FreeFrame", "FreeFramePluginsPath", runs / "plugins"));
        });
    }
};

TEST_P(FreeFrameHarm, NoHostGoesDownUnnamed)
{
    const HarmRow& row = GetParam();
    const std::string classID = std::string("FreeFrame10Effect_") + row.plugin;
    // The gallery's patch with the plug-in's block in place of the invert one.
    const std::string patch = *s_runs / (std::string(row.plugin) + ".qevx");
    fs::rename(s_runs->Patch("freeframe_demo.qevx", "FreeFrame10Effect_invert", classID), patch);
    // Its ramp given at every tick of the console's clock, so that the
    // plug-in gets frame after frame (the harms of the 20th).
    std::string text = tqc::testing::ReadAll(patch);
    const std::size_t at = text.find("<Value>0</Value>", text.find("id=\"continuous_output\""));
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 16, "<Value>1</Value>");
    std::ofstream(patch, std::ios::binary | std::ios::trunc) << text;
    Qev::testing::ExpectNoHostGoesDownUnnamed(*s_runs, *s_query, row,
                                              {"FreeFrame", classID, "The FreeFrame plugin \"", "invert"},
                                              *s_runs / "plugins" + "/" + row.plugin + ".so", patch);
}

INSTANTIATE_TEST_SUITE_P(Table, FreeFrameHarm, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.plugin); });

// A plug-in that once did not answer within the deadline (a loaded machine)
// is refused from the cache at the next start, with the time of its scan,
// and asked again at the first start after its retry (the time the runs
// give it), and listed then.
TEST(FreeFrameScan, APluginThatSleptPastTheDeadlineOnceIsListedAtTheFirstStartAfterItsRetry)
{
    const tqc::testing::TestFolder marker;
    PluginScanRuns once({"QEV_FREEFRAME_TEST_ONCE=" + marker / "slept", "QEV_PLUGIN_SCAN_RETRY=3"});
    once.Copy(std::string(QEV_FREEFRAME_TEST_PLUGINS) + "/slow_once.so", "plugins/slow_once.so");
    once.WriteMachineSettings(PluginScanRuns::TextKey("SOFTWARE\\FreeFrame", "FreeFramePluginsPath", once / "plugins"));
    const std::string file = once / "plugins/slow_once.so";
    const PluginScanRuns::Run first = once.Query("FreeFrame");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_THAT(first.out, HasSubstr("Refused plug-in: FreeFrame, \"" + file +
                                     "\": it did not answer the plug-in scanner within " +
                                     PluginScanRuns::kScanDeadline +
                                     " s (it is scanned again when its file changes, or at the first start after "));
    const auto retry = std::chrono::system_clock::now() + std::chrono::seconds(3);
    const PluginScanRuns::Run second = once.Query("FreeFrame");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_THAT(second.out, HasSubstr("(kept in the plug-in cache from its scan of "));
    EXPECT_THAT(second.out, Not(HasSubstr("FreeFrame10Effect_slow_once")));
    // The retry's time: each start until then is served as it was.
    while (std::chrono::system_clock::now() < retry + std::chrono::seconds(1))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const PluginScanRuns::Run third = once.Query("FreeFrame");
    ASSERT_EQ(third.status, 0) << third.err;
    EXPECT_THAT(third.out, HasSubstr("Processing block: FreeFrame, FreeFrame10Effect_slow_once\n"));
    EXPECT_THAT(third.out, Not(HasSubstr("Refused plug-in")));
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
