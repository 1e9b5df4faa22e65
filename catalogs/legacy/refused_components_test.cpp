// The legacy catalog with the simulated components and, registered in the
// user's store from a folder of the test's own, two component libraries that
// crash (one when asked for its class factory, one as it loads), through the
// real console and query processes over a kernel folder of the test's own:
// the kernel-only gallery patch and the legacy example run to their end,
// QevQuery lists the catalog, the log names both refused libraries, they are
// loaded by the scanner only, a second start scans nothing and a changed
// library is scanned again. With components registered in the user's store,
// the console and QevQuery start the catalog without mapping the XML part or
// the XML library.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/files/test_folder.h"
#include "sdk/testing/plugin_scan_runs.h"

namespace legacy_refused_components_test {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Qev::testing::PluginScanRuns;

constexpr const char* kBlockCategory = "{B9CF8309-3948-11D4-A28A-97AD26084D74}";

struct Crasher {
    const char* library;  // a hostile plug-in
    const char* clsid;
    const char* name;
};

constexpr Crasher kCrashers[] = {
    {"crash_on_call", "{6A0C2E51-93B4-4D7F-8E21-5C3B7A9D0F41}", "CrashOnCall"},
    {"crash_on_load", "{6A0C2E52-93B4-4D7F-8E21-5C3B7A9D0F42}", "CrashOnLoad"},
};

std::string Key(const std::string& name, const std::string& inside)
{
    return "<Key Name=\"" + name + "\">" + inside + "</Key>";
}

std::string Text(const std::string& value) { return "<Value Name=\"\" Type=\"String\">" + value + "</Value>"; }

TEST(LegacyRefusedComponents, CrashingLibrariesAreRefusedNamedAndNeverLoadedIntoAHost)
{
    PluginScanRuns runs({"QEV_LEGACY_SIMULATED=1"});
    std::string classes;
    for (const Crasher& crasher : kCrashers) {
        const std::string library = runs.Hostile(crasher.library, std::string("components/") + crasher.library + ".so");
        classes += Key(crasher.clsid, Key("Version", Text("1.0")) +
                                          Key("ProgID", Text(std::string("Sorvel.Tests.") + crasher.name + ".1")) +
                                          Key("QevLibraries", Text("Tests")) + Key("InprocServer32", Text(library)) +
                                          Key("Implemented Categories", Key(kBlockCategory, "")));
    }
    runs.WriteUserSettings(Key("HKEY_CLASSES_ROOT", Key("CLSID", classes)) + "\n");
    const std::string demo = runs.Patch("demo.qevx");
    const std::string legacy = runs.Patch("legacy_demo.qevx");

    const PluginScanRuns::Run first = runs.Console(demo);
    ASSERT_EQ(first.status, 0) << first.err << first.out;
    for (const Crasher& crasher : kCrashers)
        EXPECT_THAT(first.out, HasSubstr(std::string("The library of the legacy component ") + crasher.clsid +
                                         " (Sorvel.Tests." + crasher.name + ".1) \"" + runs / "components/" +
                                         crasher.library + ".so\" is refused: it crashed in the plug-in scanner"))
            << first.out;
    const std::vector<std::string> loads = runs.TakeLoads();
    EXPECT_EQ(PluginScanRuns::LoadedFiles(loads), (std::vector<std::string>{"crash_on_call.so", "crash_on_load.so"}));
    for (const std::string& load : loads)
        EXPECT_NE(load, load.substr(0, load.find(' ')) + " " + std::to_string(first.pid)) << load;

    const PluginScanRuns::Run example = runs.Console(legacy);
    ASSERT_EQ(example.status, 0) << example.err << example.out;
    EXPECT_FALSE(tqc::testing::ReadAll(runs / "legacy_demo.txt").empty()) << example.out;
    const PluginScanRuns::Run query = runs.Query("legacy");
    ASSERT_EQ(query.status, 0) << query.err;
    EXPECT_THAT(query.out, HasSubstr("Processing block: legacy, {"));
    for (const Crasher& crasher : kCrashers) {
        EXPECT_THAT(query.out, HasSubstr(std::string("Refused plug-in: legacy, \"") + runs / "components/" +
                                         crasher.library + ".so\": it crashed in the plug-in scanner"));
        EXPECT_THAT(query.out, Not(HasSubstr(crasher.clsid)));
    }
    EXPECT_THAT(runs.TakeLoads(), ::testing::IsEmpty()) << example.out << query.out;

    // A library changed (a byte added past its end) is scanned again, alone;
    // a time set on one is no change.
    const std::string touched = runs / "components/crash_on_call.so";
    fs::last_write_time(touched, fs::last_write_time(touched) + std::chrono::seconds(5));
    std::ofstream(runs / "components/crash_on_load.so", std::ios::binary | std::ios::app) << '\0';
    const PluginScanRuns::Run again = runs.Console(demo);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(PluginScanRuns::LoadedFiles(runs.TakeLoads()), std::vector<std::string>{"crash_on_load.so"});
}

// A component whose descriptor counts more inputs than a block may declare
// is refused by the scan with the count, as the scan makes a component of
// each block class and reads its descriptor the way a block does.
TEST(LegacyRefusedComponents, ADescriptorPastTheBoundsIsRefusedWithItsCount)
{
    PluginScanRuns runs({"QEV_LEGACY_SIMULATED=1"});
    constexpr const char* kHugeCounts = "{6E1B0C59-3D7A-4F18-9B2E-5A0C7D41E963}";
    const std::string library = runs.Copy(std::string(QEV_LEGACY_TEST_COMPONENTS) + "/threshold.so", "components/huge.so");
    runs.WriteUserSettings(Key("HKEY_CLASSES_ROOT",
                               Key("CLSID", Key(kHugeCounts, Key("Version", Text("1.0")) +
                                                                 Key("ProgID", Text("Sorvel.Tests.HugeCounts.1")) +
                                                                 Key("QevLibraries", Text("Tests")) +
                                                                 Key("InprocServer32", Text(library)) +
                                                                 Key("Implemented Categories", Key(kBlockCategory, ""))))) +
                           "\n");
    const std::string reason = "the number of its inputs is 2147483647, past the limit of 256";
    const PluginScanRuns::Run query = runs.Query("legacy");
    ASSERT_EQ(query.status, 0) << query.err;
    EXPECT_THAT(query.out, HasSubstr("Refused plug-in: legacy, \"" + library + "\": " + reason)) << query.out;
    EXPECT_THAT(query.out, Not(HasSubstr(kHugeCounts)));
    const PluginScanRuns::Run console = runs.Console(runs.Patch("demo.qevx"));
    ASSERT_EQ(console.status, 0) << console.err << console.out;
    EXPECT_THAT(console.out, HasSubstr(std::string("The library of the legacy component ") + kHugeCounts +
                                       " (Sorvel.Tests.HugeCounts.1) \"" + library + "\" is refused: " + reason));
}

// The shared objects a process of that pid mapped, from the loader's trace.
std::set<std::string> Mapped(const std::string& trace, pid_t pid)
{
    std::set<std::string> files;
    const std::string text = tqc::testing::ReadAll(trace + "." + std::to_string(pid));
    static const std::regex mapped(R"(file=(\S+) \[0\];  generating link map)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), mapped); it != std::sregex_iterator(); ++it)
        files.insert(fs::path((*it)[1].str()).filename().string());
    return files;
}

TEST(LegacyCatalogStart, ReadsTheSettingsStoresWithoutTheXmlPart)
{
    const tqc::testing::TestFolder traces;
    const std::string trace = traces / "ld";
    PluginScanRuns runs({"QEV_LEGACY_SIMULATED=1", "LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + trace});
    const std::string component = Key("Version", Text("1.0")) + Key("ProgID", Text("Sorvel.Tests.Plain.1")) +
                                  Key("QevLibraries", Text("Tests")) +
                                  Key("Implemented Categories", Key(kBlockCategory, ""));
    runs.WriteUserSettings(Key("HKEY_CLASSES_ROOT", Key("CLSID", Key("{6A0C2E53-93B4-4D7F-8E21-5C3B7A9D0F43}",
                                                                     component))) +
                           PluginScanRuns::TextKey("Software\\Sorvel Labs\\Qevra\\Binaries", "", runs / "bin"));
    const PluginScanRuns::Run console = runs.Console(runs.Patch("demo.qevx"));
    ASSERT_EQ(console.status, 0) << console.err << console.out;
    // The console's start kept the catalog in its cache (a file of each
    // environment's); without them, the query starts the catalog again.
    std::vector<fs::path> caches;
    for (const auto& entry : fs::directory_iterator(fs::path(Qev::testing::KernelFolder().Path()) / "Catalogs"))
        if (entry.path().filename().string().rfind("legacy.older.", 0) == 0)
            caches.push_back(entry.path());
    ASSERT_FALSE(caches.empty());
    for (const fs::path& cache : caches)
        fs::remove(cache);
    const PluginScanRuns::Run query = runs.Query("legacy");
    ASSERT_EQ(query.status, 0) << query.err;
    EXPECT_THAT(query.out, HasSubstr("Processing block: legacy, {"));
    for (const PluginScanRuns::Run* run : {&console, &query}) {
        const std::set<std::string> files = Mapped(trace, run->pid);
        EXPECT_EQ(files.count("QevLegacy_impl.so"), 1u) << "the catalog was not started";
        for (const std::string& file : files)
            for (const char* library : {"QevXml.so", "libxerces", "libcurl", "libgnutls"})
                EXPECT_EQ(file.find(library), std::string::npos) << file;
    }
}

}  // namespace legacy_refused_components_test
