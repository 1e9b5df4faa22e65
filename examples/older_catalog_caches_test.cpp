// The catalogs of the modules of the older kind (FreeFrame, Steinberg,
// legacy) kept in their caches, through the real console and query
// processes over a kernel folder of the test's own where all three are
// registered: once a start has made a catalog and kept it, later starts list
// its classes without loading its module; a plug-in added to a folder the
// catalog scanned, or a changed settings store, is seen at the next start
// (the module made the catalog again and its cache is written anew); a patch
// with a block of one of them loads that module alone of the three, and runs;
// QevQuery making such a block loads that module alone of the three.
#include <filesystem>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/files/test_folder.h"
#include "sdk/testing/plugin_scan_runs.h"

namespace older_catalog_caches_test {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Qev::testing::PluginScanRuns;

const std::vector<std::string> kOlderModules = {"QevFreeFrame.so", "QevSteinberg.so", "QevLegacy.so",
                                                "QevLegacy_impl.so"};

// Runs with the loader's account of what each process maps.
class TracedRuns {
public:
    TracedRuns() : m_runs({"QEV_LEGACY_SIMULATED=1", "LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + m_traces / "ld"}) {}

    PluginScanRuns& Runs() { return m_runs; }

    // The modules of the older kind that the process mapped.
    std::set<std::string> OlderModulesMapped(pid_t pid) const
    {
        std::set<std::string> files;
        const std::string text = tqc::testing::ReadAll(m_traces / ("ld." + std::to_string(pid)));
        static const std::regex mapped(R"(file=(\S+) \[0\];  generating link map)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), mapped); it != std::sregex_iterator(); ++it) {
            const std::string name = fs::path((*it)[1].str()).filename().string();
            if (std::find(kOlderModules.begin(), kOlderModules.end(), name) != kOlderModules.end())
                files.insert(name);
        }
        return files;
    }

    // What the catalog's cache files hold (each kept for one environment), one after the other.
    static std::string Caches(const std::string& catalog)
    {
        std::string text;
        for (const auto& entry : fs::directory_iterator(fs::path(Qev::testing::KernelFolder().Path()) / "Catalogs")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(catalog + ".older.", 0) == 0 && name.ends_with(".qevc"))
                text += tqc::testing::ReadAll(entry.path().string());
        }
        return text;
    }

private:
    tqc::testing::TestFolder m_traces;
    PluginScanRuns m_runs;
};

// A catalog that scans plug-in folders named by the machine-wide store.
struct ScanningCatalog {
    const char* catalog;
    const char* module;
    const char* settingsKey;
    const char* settingsValue;
    std::string plugin;       // a good plug-in of the build
    const char* classPrefix;  // before the plug-in's name in its class id
};

const ScanningCatalog kScanning[] = {
    {"FreeFrame", "QevFreeFrame.so", "SOFTWARE\\FreeFrame", "FreeFramePluginsPath",
     std::string(QEV_FREEFRAME_TEST_PLUGINS) + "/invert.so", "FreeFrame10Effect_"},
    {"Steinberg", "QevSteinberg.so", "SOFTWARE\\VST", "VSTPluginsPath", QEV_VST_GAIN_PLUGIN, ""},
};

void PrintTo(const ScanningCatalog& c, std::ostream* out) { *out << c.catalog; }

class ScanningCatalogCache : public ::testing::TestWithParam<ScanningCatalog> {};

TEST_P(ScanningCatalogCache, APluginAddedOrAChangedStoreIsSeenAtTheNextStart)
{
    const ScanningCatalog& c = GetParam();
    TracedRuns traced;
    PluginScanRuns& runs = traced.Runs();
    runs.Copy(c.plugin, "plugins/first.so");
    runs.WriteMachineSettings(PluginScanRuns::TextKey(c.settingsKey, c.settingsValue, runs / "plugins"));
    const std::string listed = std::string("Processing block: ") + c.catalog + ", " + c.classPrefix;

    // The first start makes the catalog and keeps it; the next lists it
    // from the cache, without the module.
    const PluginScanRuns::Run first = runs.Query(c.catalog);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_THAT(first.out, HasSubstr(listed + "first\n"));
    EXPECT_EQ(traced.OlderModulesMapped(first.pid).count(c.module), 1u);
    ASSERT_THAT(TracedRuns::Caches(c.catalog), HasSubstr("first.so"));
    const PluginScanRuns::Run cached = runs.Query(c.catalog);
    ASSERT_EQ(cached.status, 0) << cached.err;
    EXPECT_EQ(cached.out, first.out);
    EXPECT_THAT(traced.OlderModulesMapped(cached.pid), ::testing::IsEmpty());

    // A plug-in added to the folder.
    runs.Copy(c.plugin, "plugins/second.so");
    const PluginScanRuns::Run added = runs.Query(c.catalog);
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_THAT(added.out, HasSubstr(listed + "first\n"));
    EXPECT_THAT(added.out, HasSubstr(listed + "second\n"));
    EXPECT_EQ(traced.OlderModulesMapped(added.pid).count(c.module), 1u);
    EXPECT_THAT(TracedRuns::Caches(c.catalog), HasSubstr("second.so"));
    const PluginScanRuns::Run addedCached = runs.Query(c.catalog);
    EXPECT_EQ(addedCached.out, added.out);
    EXPECT_THAT(traced.OlderModulesMapped(addedCached.pid), ::testing::IsEmpty());

    // The store names another folder.
    runs.Copy(c.plugin, "others/third.so");
    runs.WriteMachineSettings(PluginScanRuns::TextKey(c.settingsKey, c.settingsValue, runs / "others"));
    const PluginScanRuns::Run moved = runs.Query(c.catalog);
    ASSERT_EQ(moved.status, 0) << moved.err;
    EXPECT_THAT(moved.out, HasSubstr(listed + "third\n"));
    EXPECT_THAT(moved.out, Not(HasSubstr(listed + "first\n")));
    EXPECT_EQ(traced.OlderModulesMapped(moved.pid).count(c.module), 1u);
    const PluginScanRuns::Run movedCached = runs.Query(c.catalog);
    EXPECT_EQ(movedCached.out, moved.out);
    EXPECT_THAT(traced.OlderModulesMapped(movedCached.pid), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Catalogs, ScanningCatalogCache, ::testing::ValuesIn(kScanning),
                         [](const auto& info) { return std::string(info.param.catalog); });

// Processes of two environments (other settings stores) that share the
// kernel folder each keep their catalog: neither undoes the other's.
TEST(OlderCatalogCache, TwoEnvironmentsSharingAKernelFolderKeepACatalogEach)
{
    TracedRuns one;
    TracedRuns other;
    one.Runs().Copy(std::string(QEV_FREEFRAME_TEST_PLUGINS) + "/invert.so", "plugins/mine.so");
    one.Runs().WriteMachineSettings(
        PluginScanRuns::TextKey("SOFTWARE\\FreeFrame", "FreeFramePluginsPath", one.Runs() / "plugins"));
    for (TracedRuns* traced : {&one, &other})
        ASSERT_EQ(traced->Runs().Query("FreeFrame").status, 0);
    for (int round = 0; round < 2; ++round) {
        const PluginScanRuns::Run mine = one.Runs().Query("FreeFrame");
        EXPECT_THAT(mine.out, HasSubstr("Processing block: FreeFrame, FreeFrame10Effect_mine\n"));
        EXPECT_THAT(one.OlderModulesMapped(mine.pid), ::testing::IsEmpty());
        const PluginScanRuns::Run theirs = other.Runs().Query("FreeFrame");
        EXPECT_THAT(theirs.out, Not(HasSubstr("FreeFrame10Effect_mine")));
        EXPECT_THAT(other.OlderModulesMapped(theirs.pid), ::testing::IsEmpty());
    }
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::string::size_type at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// What the module warned of as it made the catalog is said at every start
// that serves the catalog from its cache, and once when the module then
// makes it for a block.
TEST(OlderCatalogCache, TheModulesWarningsAreSaidOncePerStart)
{
    TracedRuns traced;
    PluginScanRuns& runs = traced.Runs();
    runs.Copy(std::string(QEV_FREEFRAME_TEST_PLUGINS) + "/invert.so", "plugins/good.so");
    runs.Hostile("crash_on_call", "plugins/crash_on_call.so");
    runs.WriteMachineSettings(
        PluginScanRuns::TextKey("SOFTWARE\\FreeFrame", "FreeFramePluginsPath", runs / "plugins"));
    const std::string warning = "The FreeFrame plugin \"" + runs / "plugins/crash_on_call.so" + "\" is refused: ";
    const std::string demo = runs.Patch("demo.qevx");
    for (const char* start : {"made by the module", "served from the cache"}) {
        const PluginScanRuns::Run run = runs.Console(demo);
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        EXPECT_EQ(Count(run.out, warning), 1u) << start << "\n" << run.out;
    }
    const PluginScanRuns::Run block =
        runs.Console(runs.Patch("freeframe_demo.qevx", "FreeFrame10Effect_invert", "FreeFrame10Effect_good"));
    ASSERT_EQ(block.status, 0) << block.err << block.out;
    EXPECT_EQ(traced.OlderModulesMapped(block.pid), std::set<std::string>{"QevFreeFrame.so"});
    EXPECT_EQ(Count(block.out, warning), 1u) << block.out;
}

// A patch of the gallery with blocks of one of the catalogs.
struct OneCatalogsPatch {
    const char* catalog;
    const char* example;
    const char* output;  // what the patch writes
    const char* classID;  // a block class of the catalog
    std::set<std::string> modules;  // of the older kind, that its objects load
};

const OneCatalogsPatch kPatches[] = {
    {"FreeFrame", "freeframe_demo.qevx", "freeframe_demo.txt", "FreeFrame10Effect_invert", {"QevFreeFrame.so"}},
    {"Steinberg", "vst_demo.qevx", "vst_demo.wav", "gain", {"QevSteinberg.so"}},
    {"legacy", "legacy_demo.qevx", "legacy_demo.txt", "{6E1B0C52-3D7A-4F18-9B2E-5A0C7D41E963}",
     {"QevLegacy.so", "QevLegacy_impl.so"}},
};

void PrintTo(const OneCatalogsPatch& p, std::ostream* out) { *out << p.catalog; }

class OneOlderCatalogsPatch : public ::testing::TestWithParam<OneCatalogsPatch> {};

TEST_P(OneOlderCatalogsPatch, LoadsThatModuleAloneAndRuns)
{
    const OneCatalogsPatch& p = GetParam();
    TracedRuns traced;
    PluginScanRuns& runs = traced.Runs();
    runs.Copy(std::string(QEV_FREEFRAME_TEST_PLUGINS) + "/invert.so", "freeframe/invert.so");
    runs.Copy(QEV_VST_GAIN_PLUGIN, "vst/gain.so");
    runs.WriteMachineSettings(PluginScanRuns::TextKey("SOFTWARE\\FreeFrame", "FreeFramePluginsPath", runs / "freeframe") +
                              PluginScanRuns::TextKey("SOFTWARE\\VST", "VSTPluginsPath", runs / "vst"));
    // The start that keeps the three catalogs.
    const PluginScanRuns::Run warm = runs.Console(runs.Patch("demo.qevx"));
    ASSERT_EQ(warm.status, 0) << warm.err << warm.out;

    const PluginScanRuns::Run run = runs.Console(runs.Patch(p.example), 1.0);
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_THAT(run.out, Not(HasSubstr("Error"))) << run.out;
    EXPECT_TRUE(fs::is_regular_file(runs / p.output)) << run.out;
    EXPECT_GT(fs::file_size(runs / p.output), 0u) << run.out;
    EXPECT_EQ(traced.OlderModulesMapped(run.pid), p.modules);

    const PluginScanRuns::Run query =
        runs.Start({QEV_QUERY, "--text_out", "--block_instantiate", "--class", p.classID,
                    "--kernel=" + Qev::testing::ConsoleKernelLibrary()},
                   "instantiate");
    ASSERT_EQ(query.status, 0) << query.err << query.out;
    EXPECT_THAT(query.out, HasSubstr(std::string("class_id=\"") + p.classID + "\""));
    EXPECT_EQ(traced.OlderModulesMapped(query.pid), p.modules);
}

INSTANTIATE_TEST_SUITE_P(Catalogs, OneOlderCatalogsPatch, ::testing::ValuesIn(kPatches),
                         [](const auto& info) { return std::string(info.param.catalog); });

}  // namespace older_catalog_caches_test
