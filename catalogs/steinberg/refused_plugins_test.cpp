// The VST plug-in places over a folder holding, beside a good plug-in,
// libraries that crash, abort or hang when a host loads them and calls
// their entry, or answer it with a bogus address, through the real console
// and query processes over a kernel folder of the test's own: the
// kernel-only gallery patch and a patch with the good plug-in run to their
// end, QevQuery lists the catalog, the log names every refused file, the
// hostile files are loaded by the scanner only, a second start scans none
// (the one that did not answer is refused from the cache too, until its
// file changes or its retry) and a file whose content changed is scanned
// again.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sdk/testing/plugin_scan_runs.h"

namespace vst_refused_plugins_test {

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
    {"crash_on_load", "it crashed in the plug-in scanner (signal 11"},
};

TEST(VstRefusedPlugins, HostileLibrariesAreRefusedNamedAndNeverLoadedIntoAHost)
{
    PluginScanRuns runs;
    const std::string folder = runs / "vst";
    for (const Hostile& hostile : kHostile)
        runs.Hostile(hostile.name, std::string("vst/") + hostile.name + ".so");
    runs.Copy(QEV_VST_GAIN_PLUGIN, "vst/good.so");
    runs.WriteMachineSettings(PluginScanRuns::TextKey("SOFTWARE\\VST", "VSTPluginsPath", folder));
    const std::string demo = runs.Patch("demo.qevx");
    const std::string withGood = runs.Patch("vst_demo.qevx", "class-id=\"gain\"", "class-id=\"good\"");

    const PluginScanRuns::Run first = runs.Console(demo);
    ASSERT_EQ(first.status, 0) << first.err << first.out;
    for (const Hostile& hostile : kHostile)
        EXPECT_THAT(first.out, HasSubstr("The VST plug-in \"" + folder + "/" + hostile.name + ".so\" is refused: " +
                                         hostile.reason))
            << first.out;
    const std::vector<std::string> loads = runs.TakeLoads();
    EXPECT_EQ(PluginScanRuns::LoadedFiles(loads),
              (std::vector<std::string>{"abort_on_load.so", "bogus_address.so", "crash_on_call.so", "crash_on_load.so",
                                        "hang_on_call.so"}));
    for (const std::string& load : loads)
        EXPECT_NE(load, load.substr(0, load.find(' ')) + " " + std::to_string(first.pid)) << load;

    const PluginScanRuns::Run good = runs.Console(withGood);
    ASSERT_EQ(good.status, 0) << good.err << good.out;
    EXPECT_THAT(good.out, Not(HasSubstr("Error"))) << good.out;
    EXPECT_TRUE(fs::is_regular_file(runs / "vst_demo.wav")) << good.out;
    EXPECT_GT(fs::file_size(runs / "vst_demo.wav"), 44u) << good.out;
    EXPECT_THAT(good.out, HasSubstr("The VST plug-in \"" + folder +
                                    "/hang_on_call.so\" is refused: it did not answer the plug-in scanner within " +
                                    PluginScanRuns::kScanDeadline +
                                    " s (it is scanned again when its file changes, or at the first start after "));
    EXPECT_THAT(good.out, ::testing::ContainsRegex("hang_on_call.so\" is refused: [^\n]*\\(kept in the plug-in "
                                                   "cache from its scan of [0-9-]+ [0-9:]+\\)"));
    EXPECT_THAT(runs.TakeLoads(), ::testing::IsEmpty());

    // Without the file that does not answer, a warm start loads nothing.
    fs::remove(folder + "/hang_on_call.so");
    const PluginScanRuns::Run query = runs.Query("Steinberg");
    ASSERT_EQ(query.status, 0) << query.err;
    EXPECT_THAT(query.out, HasSubstr("Processing block: Steinberg, good\n"));
    for (const Hostile& hostile : kHostile) {
        if (std::string(hostile.name) == "hang_on_call")
            continue;
        EXPECT_THAT(query.out, HasSubstr(std::string("Refused plug-in: Steinberg, \"") + folder + "/" + hostile.name +
                                         ".so\": " + hostile.reason));
        EXPECT_THAT(query.out, Not(HasSubstr(std::string("Processing block: Steinberg, ") + hostile.name)));
    }
    EXPECT_THAT(runs.TakeLoads(), ::testing::IsEmpty());

    // A file changed (a byte added past its end) is scanned again, alone; a
    // time set on one is no change.
    fs::last_write_time(folder + "/crash_on_load.so",
                        fs::last_write_time(folder + "/crash_on_load.so") + std::chrono::seconds(5));
    std::ofstream(folder + "/abort_on_load.so", std::ios::binary | std::ios::app) << '\0';
    const PluginScanRuns::Run changed = runs.Console(demo);
    ASSERT_EQ(changed.status, 0) << changed.err;
    EXPECT_EQ(PluginScanRuns::LoadedFiles(runs.TakeLoads()), std::vector<std::string>{"abort_on_load.so"});
}

}  // namespace vst_refused_plugins_test
