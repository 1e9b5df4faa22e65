// The plug-in scanner and its cache over "plug-ins" that tell the tests'
// probe module what to do (testing/plugin_probe_module.cpp): the verdict of
// each end a probe can come to, answers of any bytes, the cache answering an
// unchanged file and scanning a changed one, a changed question or module
// again, caches that are damaged or cannot be written, a missing scanner,
// files scanned side by side, two processes' scans kept in one cache,
// refusals that last only while true (a deadline overrun asked again, with a
// longer deadline after two, a cached refusal dated), and the processes a
// plug-in starts, in a session of their own too, ended with its scan.
#include "sdk/plugin_scan.h"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/files/scoped_env.h"
#include "common/files/test_folder.h"

namespace plugin_scan_test {

namespace fs = std::filesystem;
using namespace Qev;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class PluginScan : public ::testing::Test {
protected:
    PluginScan()
    {
        fs::copy_file(QEV_TEST_PROBE_MODULE, folder / "probe.so");
        setup.catalogID = "Tests";
        setup.cacheFolder = folder.Path();
        setup.probeModule = folder / "probe.so";
        setup.probeName = "QevTest_ProbePlugin";
        setup.scanner = QEV_PLUGIN_SCANNER;
        setup.deadline = std::chrono::milliseconds(500);
    }

    // A plug-in file of those lines.
    std::string Plugin(const std::string& name, const std::string& lines) const
    {
        const std::string path = folder / name;
        std::ofstream(path) << lines;
        return path;
    }
    // The probe runs since the last call ("<file> <question>").
    std::vector<std::string> TakeProbes() const
    {
        std::vector<std::string> probes;
        std::ifstream log(folder / "probes.log");
        for (std::string line; std::getline(log, line);)
            probes.push_back(line);
        log.close();
        fs::remove(folder / "probes.log");
        return probes;
    }
    static void Touch(const std::string& path)
    {
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(3));
    }
    // What a file holds changed (a line the probe passes over added).
    static void Change(const std::string& path) { std::ofstream(path, std::ios::app) << "\n"; }

    tqc::testing::TestFolder folder;
    tqc::testing::ScopedEnv log{"QEV_TEST_PROBE_LOG", (folder / "probes.log").c_str()};
    PluginScanSetup setup;
};

struct VerdictCase {
    const char* name;
    const char* lines;
    bool refused;
    const char* reason;
};

void PrintTo(const VerdictCase& c, std::ostream* out) { *out << c.name; }

class Verdicts : public PluginScan, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(Verdicts, EachEndOfAProbeHasItsVerdict)
{
    const VerdictCase& c = GetParam();
    const std::string path = Plugin("plugin.so", c.lines);
    const PluginScanOutcome outcome = ScanPlugins(setup, {{path, ""}});
    ASSERT_EQ(outcome.results.size(), 1u);
    const PluginProbeResult& result = outcome.results[0];
    EXPECT_EQ(result.path, path);
    EXPECT_EQ(result.refused, c.refused) << result.reason;
    EXPECT_THAT(result.reason, HasSubstr(c.reason));
    if (c.refused) {
        EXPECT_THAT(result.answers, IsEmpty());
    }
    EXPECT_EQ(outcome.scanned, 1u);
    EXPECT_EQ(outcome.cacheProblem, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, Verdicts,
    ::testing::Values(VerdictCase{"answers", "answer name A plug-in\n", false, ""},
                      VerdictCase{"crash", "answer name before\ncrash\n", true,
                                  "it crashed in the plug-in scanner (signal 11, "},
                      VerdictCase{"abort", "abort\n", true, "it aborted in the plug-in scanner (signal 6, "},
                      VerdictCase{"hang", "hang\n", true, "it did not answer the plug-in scanner within 0.5 s"},
                      VerdictCase{"exit", "answer name before\nexit 3\n", true,
                                  "it ended the plug-in scanner (exit status 3)"},
                      VerdictCase{"exit_0", "exit 0\n", true, "it ended the plug-in scanner (exit status 0)"},
                      VerdictCase{"refusal", "answer name before\nanswer refused it declares 9 pins, past the limit of 4\n",
                                  true, "it declares 9 pins, past the limit of 4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PluginScan, AnswersOfAnyBytesComeBackAsTheyWereFromTheCacheToo)
{
    // A tab, line ends, a backslash, control and non-UTF-8 bytes.
    const std::string bytes = std::string("a\tb\nc\r\\d\x01\x7f\xff\xfe", 12);
    const std::string path = Plugin("odd\tname\n.so", "bytes text 6109620a630d5c64017ffffe\nanswer empty\n");
    for (int run = 0; run < 2; ++run) {
        const PluginScanOutcome outcome = ScanPlugins(setup, {{path, "a question\twith a tab"}});
        ASSERT_EQ(outcome.results.size(), 1u);
        EXPECT_FALSE(outcome.results[0].refused) << outcome.results[0].reason;
        EXPECT_EQ(outcome.results[0].answers,
                  (std::map<std::string, std::string>{{"text", bytes}, {"empty", ""}}));
        EXPECT_EQ(outcome.results[0].fromCache, run == 1);
        EXPECT_EQ(outcome.scanned, run == 0 ? 1u : 0u);
    }
}

TEST_F(PluginScan, TheCacheAnswersUnchangedFilesAndAChangeIsScannedAgain)
{
    const std::string good = Plugin("good.so", "answer name Good\n");
    const std::string bad = Plugin("bad.so", "crash\n");
    const std::string other = Plugin("other.so", "answer name Other\n");
    const std::vector<PluginProbeRequest> requests{{good, ""}, {bad, ""}, {other, ""}};
    EXPECT_EQ(ScanPlugins(setup, requests).scanned, 3u);
    EXPECT_EQ(TakeProbes().size(), 3u);

    // Unchanged: nothing runs, the verdicts stay (the refusal too).
    const PluginScanOutcome warm = ScanPlugins(setup, requests);
    EXPECT_EQ(warm.scanned, 0u);
    EXPECT_THAT(TakeProbes(), IsEmpty());
    EXPECT_EQ(warm.results[0].answers.at("name"), "Good");
    EXPECT_TRUE(warm.results[1].refused);
    EXPECT_THAT(warm.results[1].reason, HasSubstr("it crashed"));

    // A changed file, and another question of the same file.
    Plugin("bad.so", "answer name Mended\n");
    EXPECT_EQ(ScanPlugins(setup, {{good, "another"}, {bad, ""}, {other, ""}}).scanned, 2u);
    EXPECT_THAT(TakeProbes(), ::testing::UnorderedElementsAre("good.so another", "bad.so "));
    const PluginScanOutcome mended = ScanPlugins(setup, requests);
    EXPECT_EQ(mended.scanned, 0u);
    EXPECT_FALSE(mended.results[1].refused);
    EXPECT_EQ(mended.results[1].answers.at("name"), "Mended");

    // A changed module asks every file again.
    Touch(setup.probeModule);
    EXPECT_EQ(ScanPlugins(setup, requests).scanned, 3u);
    EXPECT_EQ(TakeProbes().size(), 3u);
}

TEST_F(PluginScan, ADamagedCacheIsScannedOverAndOneThatCannotBeWrittenIsSaid)
{
    const std::string good = Plugin("good.so", "answer name Good\n");
    const std::string cache = folder / "Tests.plugin_cache";
    ASSERT_EQ(ScanPlugins(setup, {{good, ""}}).scanned, 1u);
    const std::string written = tqc::testing::ReadAll(cache);
    for (const std::string& damaged :
         {std::string(), std::string("garbage\n"), written.substr(0, written.size() / 2),
          written + "file\tx\n", written + std::string("\xff\xfe\n", 3), std::string(1 << 20, 'x')}) {
        std::ofstream(cache, std::ios::binary | std::ios::trunc) << damaged;
        const PluginScanOutcome outcome = ScanPlugins(setup, {{good, ""}});
        EXPECT_EQ(outcome.scanned, 1u) << damaged.size();
        EXPECT_EQ(outcome.results[0].answers.at("name"), "Good");
        EXPECT_EQ(outcome.cacheProblem, "");
        EXPECT_EQ(ScanPlugins(setup, {{good, ""}}).scanned, 0u) << "the cache was written again";
    }

    // A FIFO where the cache would be is not waited on.
    fs::remove(cache);
    ASSERT_EQ(::mkfifo(cache.c_str(), 0600), 0);
    Change(good);
    EXPECT_EQ(ScanPlugins(setup, {{good, ""}}).results[0].answers.at("name"), "Good");
    EXPECT_EQ(ScanPlugins(setup, {{good, ""}}).scanned, 0u) << "the FIFO was replaced by a cache";

    // A folder where the cache would be: every start scans, and says why.
    fs::remove(cache);
    fs::create_directory(cache);
    Change(good);
    const PluginScanOutcome outcome = ScanPlugins(setup, {{good, ""}});
    EXPECT_EQ(outcome.results[0].answers.at("name"), "Good");
    EXPECT_THAT(outcome.cacheProblem, HasSubstr("cannot replace " + cache));
    EXPECT_EQ(ScanPlugins(setup, {{good, ""}}).scanned, 1u);
}

// A scanner that cannot run refuses nothing: the file is neither listed nor
// refused, the outcome says why once, and nothing is kept.
TEST_F(PluginScan, WithoutTheScannerNoFileIsRefusedAndNothingIsKept)
{
    const std::string good = Plugin("good.so", "answer name Good\n");
    const std::string other = Plugin("other.so", "answer name Other\n");
    for (const std::string& scanner : {std::string(), folder / "missing"}) {
        setup.scanner = scanner;
        const PluginScanOutcome outcome = ScanPlugins(setup, {{good, ""}, {other, ""}});
        for (const PluginProbeResult& result : outcome.results) {
            EXPECT_FALSE(result.refused) << result.reason;
            EXPECT_TRUE(result.unscanned);
            EXPECT_THAT(result.answers, IsEmpty());
        }
        EXPECT_THAT(outcome.unavailable, HasSubstr("plug-in scanner")) << outcome.unavailable;
        EXPECT_FALSE(fs::exists(folder / "Tests.plugin_cache"));
    }
    // A module without the probe: the scanner cannot ask, nothing is kept.
    setup.scanner = QEV_PLUGIN_SCANNER;
    setup.probeName = "NoSuchProbe";
    const PluginScanOutcome outcome = ScanPlugins(setup, {{good, ""}});
    EXPECT_FALSE(outcome.results[0].refused);
    EXPECT_TRUE(outcome.results[0].unscanned);
    EXPECT_THAT(outcome.unavailable, HasSubstr("could not load the probe NoSuchProbe"));
    EXPECT_FALSE(fs::exists(folder / "Tests.plugin_cache"));

    const PluginScanSetup found = ModulePluginScanSetup("Tests", setup.probeModule, "QevTest_ProbePlugin");
    EXPECT_EQ(found.cacheFolder, folder.Path());
    EXPECT_EQ(found.scanner, "");
}

// A file that once did not answer (a loaded machine) is not refused for
// ever: each start asks it again and says so, and once it has not answered
// twice its deadline is longer.
TEST_F(PluginScan, AFileThatDidNotAnswerIsAskedAgainWithALongerDeadlineAfterTwo)
{
    const std::string once = Plugin("once.so", "hang_once " + (folder / "hung") + "\nanswer name Once\n");
    const PluginScanOutcome first = ScanPlugins(setup, {{once, ""}});
    EXPECT_TRUE(first.results[0].refused);
    EXPECT_TRUE(first.results[0].overran);
    EXPECT_THAT(first.results[0].reason, HasSubstr("it did not answer the plug-in scanner within 0.5 s"));
    const PluginScanOutcome second = ScanPlugins(setup, {{once, ""}});
    EXPECT_EQ(second.scanned, 1u);
    EXPECT_FALSE(second.results[0].refused) << second.results[0].reason;
    EXPECT_EQ(second.results[0].answers.at("name"), "Once");
    EXPECT_EQ(ScanPlugins(setup, {{once, ""}}).scanned, 0u) << "its answer is kept";

    // Twice the deadline: two overruns, then the longer deadline lets it answer.
    const std::string slow = Plugin("slow.so", "sleep " + std::to_string(2 * setup.deadline.count()) +
                                                   "\nanswer name Slow\n");
    for (int start = 0; start < 2; ++start) {
        const PluginScanOutcome outcome = ScanPlugins(setup, {{slow, ""}});
        EXPECT_EQ(outcome.scanned, 1u);
        EXPECT_TRUE(outcome.results[0].overran) << start;
        EXPECT_THAT(outcome.results[0].reason, HasSubstr("within 0.5 s (it is scanned again at the next start)"));
        EXPECT_FALSE(outcome.results[0].fromCache);
    }
    const PluginScanOutcome third = ScanPlugins(setup, {{slow, ""}});
    EXPECT_FALSE(third.results[0].refused) << third.results[0].reason;
    EXPECT_EQ(third.results[0].answers.at("name"), "Slow");
    // A changed file starts its count afresh.
    Change(slow);
    EXPECT_TRUE(ScanPlugins(setup, {{slow, ""}}).results[0].overran);
}

// A plug-in that did not answer is refused from the cache, with the time of
// its scan, until its file changes or the retry's time has come: a start
// does not wait for it again before then. Its content, not its times, tells
// a changed file.
TEST_F(PluginScan, APluginThatDidNotAnswerStaysRefusedUntilItsFileChangesOrItsRetryHasCome)
{
    setup.overrunRetry = std::chrono::seconds(1);
    const std::string once = Plugin("once.so", "hang_once " + (folder / "hung") + "\nanswer name Once\n");
    const PluginScanOutcome first = ScanPlugins(setup, {{once, ""}});
    ASSERT_TRUE(first.results[0].overran);
    const long long retryAt = first.results[0].retryAt;
    EXPECT_GT(retryAt, 0);
    EXPECT_THAT(first.results[0].reason,
                HasSubstr("within 0.5 s (it is scanned again when its file changes, or at the first start after "));
    // Later asks before the retry: from the cache, none scanned; a time set
    // on the file is no change.
    Touch(once);
    while (static_cast<long long>(std::time(nullptr)) < retryAt) {
        const PluginScanOutcome later = ScanPlugins(setup, {{once, ""}});
        EXPECT_EQ(later.scanned, 0u);
        EXPECT_TRUE(later.results[0].refused);
        EXPECT_TRUE(later.results[0].fromCache);
        EXPECT_EQ(later.results[0].retryAt, retryAt);
        EXPECT_THAT(later.results[0].reason, HasSubstr("(kept in the plug-in cache from its scan of "));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const PluginScanOutcome retried = ScanPlugins(setup, {{once, ""}});
    EXPECT_EQ(retried.scanned, 1u);
    EXPECT_FALSE(retried.results[0].refused) << retried.results[0].reason;

    // A changed file is asked at once.
    setup.overrunRetry = std::chrono::hours(24);
    const std::string hung = Plugin("hung.so", "hang\n");
    ASSERT_TRUE(ScanPlugins(setup, {{hung, ""}}).results[0].overran);
    EXPECT_EQ(ScanPlugins(setup, {{hung, ""}}).scanned, 0u);
    std::ofstream(hung, std::ios::trunc) << "answer name Mended\n";
    const PluginScanOutcome mended = ScanPlugins(setup, {{hung, ""}});
    EXPECT_EQ(mended.scanned, 1u);
    EXPECT_EQ(mended.results[0].answers.at("name"), "Mended");
}

// The module reached through a link (a kernel folder of links to the
// modules) is the same module: the two share their answers, where each
// took the other's cache for another module's and scanned every file again.
TEST_F(PluginScan, AModuleReachedThroughALinkSharesTheCache)
{
    const std::string good = Plugin("good.so", "answer name Good\n");
    EXPECT_EQ(ScanPlugins(setup, {{good, ""}}).scanned, 1u);
    fs::create_directory(folder / "links");
    fs::create_symlink(setup.probeModule, folder / "links/probe.so");
    PluginScanSetup linked = setup;
    linked.probeModule = folder / "links/probe.so";
    EXPECT_EQ(ScanPlugins(linked, {{good, ""}}).scanned, 0u);
    EXPECT_EQ(ScanPlugins(setup, {{good, ""}}).scanned, 0u);
}

// A refusal the cache answers is told as such, with the time of its scan.
TEST_F(PluginScan, ARefusalFromTheCacheNamesTheTimeOfItsScan)
{
    const std::string bad = Plugin("bad.so", "crash\n");
    const PluginScanOutcome fresh = ScanPlugins(setup, {{bad, ""}});
    EXPECT_THAT(fresh.results[0].reason, Not(HasSubstr("cache")));
    const PluginScanOutcome cached = ScanPlugins(setup, {{bad, ""}});
    EXPECT_TRUE(cached.results[0].fromCache);
    EXPECT_THAT(cached.results[0].reason,
                ::testing::MatchesRegex("it crashed in the plug-in scanner \\(signal 11, .*\\) \\(kept in the "
                                        "plug-in cache from its scan of 2[0-9]{3}-[0-9]{2}-[0-9]{2} "
                                        "[0-9]{2}:[0-9]{2}:[0-9]{2}\\)"));
}

// What a plug-in starts in the scanner ends with its scan, also a process
// in a session of its own, whether the plug-in answered or hung.
TEST_F(PluginScan, TheProcessesAPluginStartsEndWithItsScan)
{
    for (const char* end : {"answer name Forked\n", "hang\n"}) {
        const std::string pidFile = folder / "forked.pid";
        fs::remove(pidFile);
        const std::string path = Plugin("forks.so", "fork_session " + pidFile + "\n" + end);
        const PluginScanOutcome outcome = ScanPlugins(setup, {{path, ""}});
        EXPECT_EQ(outcome.results[0].overran, std::string(end) == "hang\n") << outcome.results[0].reason;
        const std::string pid = tqc::testing::ReadAll(pidFile);
        ASSERT_FALSE(pid.empty()) << end;
        errno = 0;
        EXPECT_NE(::kill(std::stoi(pid), 0), 0) << "process " << pid << " outlived the scan of " << end;
        EXPECT_EQ(errno, ESRCH);
        fs::remove(folder / "Tests.plugin_cache");
    }
}

TEST_F(PluginScan, FilesAreScannedSideBySide)
{
    std::vector<PluginProbeRequest> requests;
    for (int i = 0; i < static_cast<int>(kPluginScanProcesses); ++i)
        requests.push_back({Plugin("hang" + std::to_string(i) + ".so", "hang\n"), ""});
    const auto start = std::chrono::steady_clock::now();
    const PluginScanOutcome outcome = ScanPlugins(setup, requests);
    const auto took = std::chrono::steady_clock::now() - start;
    for (const PluginProbeResult& result : outcome.results)
        EXPECT_TRUE(result.refused);
    EXPECT_LT(took, 2 * setup.deadline) << "each deadline after the other";
}

TEST_F(PluginScan, ScansOfTwoProcessesAtOnceKeepEachOthersEntries)
{
    std::vector<PluginProbeRequest> first, second;
    for (int i = 0; i < 8; ++i) {
        first.push_back({Plugin("a" + std::to_string(i) + ".so", "answer n a\n"), ""});
        second.push_back({Plugin("b" + std::to_string(i) + ".so", "answer n b\n"), ""});
    }
    std::thread other([&] { ScanPlugins(setup, second); });
    ScanPlugins(setup, first);
    other.join();
    std::vector<PluginProbeRequest> all = first;
    all.insert(all.end(), second.begin(), second.end());
    EXPECT_EQ(ScanPlugins(setup, all).scanned, 0u);
    // A file that is gone leaves the cache at its next write.
    fs::remove(first[0].path);
    Change(first[1].path);
    ScanPlugins(setup, {first[1]});
    EXPECT_THAT(tqc::testing::ReadAll(folder / "Tests.plugin_cache"), Not(HasSubstr(first[0].path)));
}

}  // namespace plugin_scan_test
