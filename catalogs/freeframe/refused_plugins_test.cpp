// The FreeFrame catalog over a plug-in folder holding, beside a good
// plug-in, one that crashes on any call, one that aborts as it loads, one
// whose calls never return and one whose info is a bogus address, through
// the real console and query processes of the build's kernel: the kernel-only
// gallery patch and a patch with the good plug-in run to their end, QevQuery
// lists the catalog, the log names every refused file with its reason, the
// hostile files are loaded by the scanner only, a second start scans only
// none (the one that did not answer is refused from the cache too), the
// cache's refusals are told with the time of their scan, and a file whose
// content changed is scanned again.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sdk/testing/plugin_scan_runs.h"

namespace freeframe_refused_plugins_test {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Qev::testing::PluginScanRuns;

struct Hostile {
    const char* name;
    const char* reason;
};

constexpr Hostile kHostile[] = {
    {"crash_on_call", "it crashed in the plug-in scanner (signal 11"},
    {"abort_on_load", "it aborted in the plug-in scanner (signal 6"},
    {"hang_on_call", "it did not answer the plug-in scanner within "},  // the deadline of the runs
    {"bogus_address", "it crashed in the plug-in scanner (signal 11"},
};

TEST(FreeFrameRefusedPlugins, HostilePluginsAreRefusedNamedAndNeverLoadedIntoAHost)
{
    PluginScanRuns runs;
    const std::string folder = runs / "plugins";
    for (const Hostile& hostile : kHostile)
        runs.Hostile(hostile.name, std::string("plugins/") + hostile.name + ".so");
    runs.Copy(std::string(QEV_FREEFRAME_TEST_PLUGINS) + "/invert.so", "plugins/good.so");
    runs.WriteMachineSettings(PluginScanRuns::TextKey("SOFTWARE\\FreeFrame", "FreeFramePluginsPath", folder));
    const std::string demo = runs.Patch("demo.qevx");
    const std::string withGood = runs.Patch("freeframe_demo.qevx", "FreeFrame10Effect_invert", "FreeFrame10Effect_good");

    const PluginScanRuns::Run first = runs.Console(demo);
    ASSERT_EQ(first.status, 0) << first.err << first.out;
    for (const Hostile& hostile : kHostile)
        EXPECT_THAT(first.out, HasSubstr("The FreeFrame plugin \"" + folder + "/" + hostile.name + ".so\" is refused: " +
                                         hostile.reason))
            << first.out;
    // Each hostile file was loaded in a scanner's process, never in the console's.
    const std::vector<std::string> loads = runs.TakeLoads();
    EXPECT_EQ(PluginScanRuns::LoadedFiles(loads),
              (std::vector<std::string>{"abort_on_load.so", "bogus_address.so", "crash_on_call.so", "hang_on_call.so"}));
    for (const std::string& load : loads)
        EXPECT_NE(load, load.substr(0, load.find(' ')) + " " + std::to_string(first.pid)) << load;

    // A warm start: the cache answers, the warnings stay and name the time of
    // the scan; the file that did not answer is not asked again either.
    const PluginScanRuns::Run good = runs.Console(withGood);
    ASSERT_EQ(good.status, 0) << good.err << good.out;
    EXPECT_THAT(good.out, Not(HasSubstr("Error"))) << good.out;
    EXPECT_THAT(good.out, HasSubstr("The FreeFrame plugin \"" + folder + "/crash_on_call.so\" is refused: " +
                                    kHostile[0].reason));
    EXPECT_THAT(good.out, ::testing::ContainsRegex("crash_on_call.so\" is refused: [^\n]*\\(kept in the plug-in "
                                                   "cache from its scan of [0-9-]+ [0-9:]+\\)"));
    EXPECT_THAT(good.out, HasSubstr("The FreeFrame plugin \"" + folder +
                                    "/hang_on_call.so\" is refused: it did not answer the plug-in scanner within " +
                                    PluginScanRuns::kScanDeadline +
                                    " s (it is scanned again when its file changes, or at the first start after "));
    EXPECT_THAT(good.out, ::testing::ContainsRegex("hang_on_call.so\" is refused: [^\n]*\\(kept in the plug-in "
                                                   "cache from its scan of [0-9-]+ [0-9:]+\\)"));
    EXPECT_THAT(runs.TakeLoads(), ::testing::IsEmpty());
    EXPECT_FALSE(tqc::testing::ReadAll(runs / "freeframe_demo.txt").empty()) << good.out;

    // Without the file that does not answer, a warm start loads nothing.
    fs::remove(folder + "/hang_on_call.so");
    const PluginScanRuns::Run query = runs.Query("FreeFrame");
    ASSERT_EQ(query.status, 0) << query.err;
    EXPECT_THAT(query.out, HasSubstr("Processing block: FreeFrame, FreeFrame10Effect_good\n"));
    for (const Hostile& hostile : kHostile) {
        if (std::string(hostile.name) == "hang_on_call")
            continue;
        EXPECT_THAT(query.out, HasSubstr(std::string("Refused plug-in: FreeFrame, \"") + folder + "/" + hostile.name +
                                         ".so\": " + hostile.reason));
        EXPECT_THAT(query.out, Not(HasSubstr(std::string("FreeFrame10Effect_") + hostile.name)));
    }
    EXPECT_THAT(runs.TakeLoads(), ::testing::IsEmpty());

    // A file changed (a byte added past its end) is scanned again, alone;
    // a time set on one is no change.
    fs::last_write_time(folder + "/abort_on_load.so", fs::last_write_time(folder + "/abort_on_load.so") + std::chrono::seconds(5));
    std::ofstream(folder + "/crash_on_call.so", std::ios::binary | std::ios::app) << '\0';
    const PluginScanRuns::Run changed = runs.Console(demo);
    ASSERT_EQ(changed.status, 0) << changed.err;
    EXPECT_EQ(PluginScanRuns::LoadedFiles(runs.TakeLoads()), std::vector<std::string>{"crash_on_call.so"});
    EXPECT_THAT(changed.out, HasSubstr("The FreeFrame plugin \"" + folder + "/crash_on_call.so\" is refused: " +
                                       kHostile[0].reason));
}

// How long a console's run of the patch takes, start to end.
std::chrono::duration<double> Timed(const PluginScanRuns& runs, const std::string& patch, PluginScanRuns::Run& run)
{
    const auto begun = std::chrono::steady_clock::now();
    run = runs.Console(patch, 0.2);
    return std::chrono::steady_clock::now() - begun;
}

// A plug-in that never answers the scanner costs its deadline at the start
// that first asks it, and the catalog is made again from the cache at the
// next; from the third start on, a patch that uses none of the catalog's
// classes starts as a start without the plug-in does (within a second),
// nothing scanned, its refusal told from the cache each time.
TEST(FreeFrameRefusedPlugins, APluginThatNeverAnswersCostsTheLaterStartsOfOtherPatchesNothing)
{
    PluginScanRuns without;
    const std::string quiet = without.Patch("demo.qevx");
    PluginScanRuns::Run run;
    Timed(without, quiet, run);
    ASSERT_EQ(run.status, 0) << run.err;
    std::chrono::duration<double> baseline{0};
    for (int start = 0; start < 2; ++start)
        baseline = std::max(baseline, Timed(without, quiet, run));

    PluginScanRuns runs;
    runs.Hostile("hang_on_call", "plugins/hang_on_call.so");
    runs.WriteMachineSettings(PluginScanRuns::TextKey("SOFTWARE\\FreeFrame", "FreeFramePluginsPath", runs / "plugins"));
    const std::string demo = runs.Patch("demo.qevx");
    const auto first = Timed(runs, demo, run);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GE(first.count(), std::stod(PluginScanRuns::kScanDeadline));
    EXPECT_THAT(run.out, HasSubstr("hang_on_call.so\" is refused: it did not answer the plug-in scanner within "));
    Timed(runs, demo, run);
    runs.TakeLoads();
    for (int start = 3; start <= 5; ++start) {
        SCOPED_TRACE(start);
        const auto took = Timed(runs, demo, run);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_LT((took - baseline).count(), 1.0) << took.count() << " s, " << baseline.count() << " s without it";
        EXPECT_THAT(run.out, ::testing::ContainsRegex("hang_on_call.so\" is refused: [^\n]*\\(kept in the plug-in "
                                                      "cache from its scan of "));
    }
    EXPECT_THAT(runs.TakeLoads(), ::testing::IsEmpty());
}

}  // namespace freeframe_refused_plugins_test
