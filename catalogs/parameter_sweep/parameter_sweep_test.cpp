// Every block class of every registered catalog module, and of the kernel's
// own catalog, swept with hostile parameter values (sweep_child.h): no class
// may crash, hang, run past its memory or fail without a message. A module's
// classes are split into the shards its build names; each shard is a case of
// its own, and lists every class it swept.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <vector>

#include "catalogs/base_audio/testing/jack_server.h"
#include "catalogs/parameter_sweep/sweep_coverage.h"
#include "catalogs/parameter_sweep/sweep_needs.h"
#include "catalogs/parameter_sweep/sweep_environment.h"
#include "catalogs/parameter_sweep/sweep_protocol.h"

namespace Qev::sweep {

namespace parameter_sweep_test {

std::vector<ClassID> ClassesOf(const RunnerOptions& options, const Shard& shard)
{
    std::vector<ClassID> listed;
    std::string failure;
    EXPECT_TRUE(ListClasses(options, shard.modulePath, listed, failure)) << failure;
    std::vector<ClassID> classes;
    for (const ClassID& id : listed) {
        // The kernel lists every catalog: its shard takes the kernel's own.
        if (shard.modulePath.empty() && id.first != "kernel")
            continue;
        classes.push_back(id);
    }
    std::vector<ClassID> mine;
    for (std::size_t i = 0; i < classes.size(); ++i)
        if (static_cast<int>(i % static_cast<std::size_t>(shard.count)) == shard.index)
            mine.push_back(classes[i]);
    return mine;
}

// Faults the sweep finds that are known and not mended yet, each with its
// reason: reported in the run's output as expected, not failed. A fault of
// the table that no longer comes is reported too, so that its row is taken
// out.
struct ExpectedFault {
    const char* catalog;
    const char* classID;
    const char* label;  // the case, as the sweep names it
    const char* reason;
};
// None at present: the sizes that took the memory (the capture's samples
// and rate, the contour filter's window, the self-organising map's and the
// spectral envelope's sizes) are bounded before anything is made of them, and
// the training file set while running is mended.
const std::vector<ExpectedFault> kExpectedFaults;

const ExpectedFault* Expected(const ClassResult& result, const std::string& fault)
{
    for (const ExpectedFault& expected : kExpectedFaults)
        if (result.catalogID == expected.catalog && result.classID == expected.classID &&
            fault.starts_with(std::string(expected.label) + ": "))
            return &expected;
    return nullptr;
}

// The JACK server of a shard that has one (jackd's dummy driver), and the
// longest a case of such a shard takes before it counts as hung.
constexpr int kJackRate = 44100;  // the sound blocks' default rate
constexpr int kJackPeriod = 256;
constexpr double kJackCaseSeconds = 90.0;

class ParameterSweep : public ::testing::TestWithParam<Shard> {};

TEST_P(ParameterSweep, EveryClassSurvivesHostileValues)
{
    Qev::testing::JackServer jack;
    if (GetParam().ownJack) {
        ASSERT_TRUE(jack.Start(kJackRate, kJackPeriod, Qev::testing::JackServer::Ready::kClient))
            << "no JACK server came up: " << jack.LogTail(20);
        std::printf("the shard's JACK server: %s\n", jack.Name().c_str());
    }
    SweepEnvironment environment;
    RunnerOptions options = environment.Options();
    options.environment = GetParam().environment;
    // A sound device's case opens its JACK client, which every process of
    // the machine opens in turn (the opening lock): on a loaded machine one
    // case may wait long for it.
    if (GetParam().ownJack)
        options.caseSeconds = kJackCaseSeconds;
    const std::vector<ClassID> classes = ClassesOf(options, GetParam());
    if (classes.empty()) {
        // A module of datatypes or storages alone.
        std::printf("%s has no block class\n", GetParam().name.c_str());
        return;
    }
    const std::vector<ClassResult> results = SweepClasses(options, classes);
    int cases = 0;
    int executed = 0;
    int initialised = 0;
    int contents = 0;
    double seconds = 0;
    for (const ClassResult& result : results) {
        cases += result.cases;
        seconds += result.seconds;
        executed += result.Executed() > 0 ? 1 : 0;
        contents += result.HostileContents();
        initialised += std::any_of(result.records.begin(), result.records.end(),
                                   [](const CaseRecord& r) { return r.Detail("init") == "1"; })
                           ? 1
                           : 0;
        std::printf("swept %s::%s: %d cases, %d ended, %.1f s, peak %lld MiB, %zu faults; inputs %s; "
                    "Execute reached in %d cases%s%s; %d sets while running; %d hostile contents; "
                    "FIFO as a file while running: %d of %d cases set and answered\n",
                    result.catalogID.c_str(), result.classID.c_str(), result.cases, result.Ended(), result.seconds,
                    static_cast<long long>(result.peakResidentKiB / 1024), result.faults.size(),
                    result.notes.empty() ? "none" : result.notes.c_str(), result.Executed(),
                    result.Executed() > 0 ? "" : ", never: ",
                    result.Executed() > 0 ? "" : result.NotExecutedReason().c_str(), result.SetWhileRunning(),
                    result.HostileContents(), result.FifosWhileRunningAnswered(), result.FifosWhileRunning());
        std::ostringstream faults;
        std::set<const ExpectedFault*> came;
        for (const std::string& fault : result.faults) {
            if (const ExpectedFault* expected = Expected(result, fault)) {
                came.insert(expected);
                std::printf("expected fault of %s::%s: %s (%s)\n", result.catalogID.c_str(), result.classID.c_str(),
                            fault.c_str(), expected->reason);
            } else {
                faults << "\n  " << fault;
            }
        }
        for (const ExpectedFault& expected : kExpectedFaults)
            if (result.catalogID == expected.catalog && result.classID == expected.classID && !came.count(&expected))
                std::printf("expected fault of %s::%s no longer comes: %s (take its row out)\n",
                            result.catalogID.c_str(), result.classID.c_str(), expected.label);
        EXPECT_TRUE(faults.str().empty()) << result.catalogID << "::" << result.classID << faults.str();
    }
    std::printf("%zu classes swept in %d cases (%d of files of hostile contents), %.1f s of children; Init passed "
                "in %d classes, Execute reached in %d\n",
                results.size(), cases, contents, seconds, initialised, executed);
    // Every class that does not reach Execute, with its reason; one without
    // a row of the table fails the shard.
    const char* required = std::getenv("QEV_SERVICES_REQUIRED");
    const Coverage coverage =
        JudgeCoverage(results, {.judged = !GetParam().judgedElsewhere, .servicesRequired = required && *required});
    std::printf("%zu of %zu classes do not reach Execute%s\n", coverage.notReached.size(), results.size(),
                coverage.notReached.empty() ? "" : ":");
    for (const std::string& line : coverage.notReached)
        std::printf("  does not reach Execute: %s\n", line.c_str());
    for (const std::string& line : coverage.rowsOfClassesThatReachIt)
        std::printf("  %s\n", line.c_str());
    for (const std::string& fault : coverage.faults)
        ADD_FAILURE() << fault;
}

std::string ShardName(const ::testing::TestParamInfo<Shard>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Modules, ParameterSweep, ::testing::ValuesIn(Shards()), ShardName);

// The shards together sweep every block class the kernel lists: a module
// registered in the build's kernel folder is swept the moment it is
// registered.
TEST(ParameterSweepShards, CoverEveryClassOfTheKernel)
{
    SweepEnvironment environment;
    std::vector<ClassID> all;
    std::string failure;
    ASSERT_TRUE(ListClasses(environment.Options(), "", all, failure)) << failure;
    std::multiset<ClassID> swept;
    for (const Shard& shard : Shards())
        for (const ClassID& id : ClassesOf(environment.Options(), shard))
            swept.insert(id);
    // A class id that two modules register is swept twice, as the kernel
    // makes it: the kernel itself reports the duplicate.
    for (const ClassID& id : all)
        EXPECT_GE(swept.count(id), 1u) << id.first << "::" << id.second << " is swept by no shard";
    EXPECT_GE(all.size(), 300u);
}

// The rows of the sweep's tables, what classes need and which cannot reach
// Execute, name classes the kernel lists: a class renamed or taken out leaves
// no row that no longer applies.
TEST(ParameterSweepShards, TheTablesOfNeedsAndOfClassesThatDoNotReachExecuteNameClassesOfTheKernel)
{
    SweepEnvironment environment;
    std::vector<ClassID> all;
    std::string failure;
    ASSERT_TRUE(ListClasses(environment.Options(), "", all, failure)) << failure;
    // With the classes a simulated device adds (the legacy test components).
    for (const Shard& shard : Shards())
        if (!shard.environment.empty()) {
            RunnerOptions options = environment.Options();
            options.environment = shard.environment;
            ASSERT_TRUE(ListClasses(options, shard.modulePath, all, failure)) << shard.name << ": " << failure;
        }
    const std::set<ClassID> listed(all.begin(), all.end());
    for (const ClassNeeds& needs : KnownNeeds())
        EXPECT_TRUE(listed.count({needs.catalog, needs.classID}))
            << "the needs of " << needs.catalog << "::" << needs.classID << ", which the kernel does not list";
    for (const NotReachingClass& row : ClassesThatDoNotReachExecute())
        EXPECT_TRUE(listed.count({row.catalog, row.classID}))
            << "the row of " << row.catalog << "::" << row.classID << ", which the kernel does not list";
}

// A sweep past its time ends the case in hand as a fault naming it, and says
// which classes it did not begin, rather than running on into the time-out
// of whatever runs it. The child ended so has its stacks written first (here
// by a program that writes only the process id it is given).
TEST(SweepRunner, ASweepPastItsTimeEndsTheCaseInHandAndNamesTheClassesNotBegun)
{
    SweepEnvironment environment;
    RunnerOptions options = environment.Options();
    options.jobs = 1;
    options.sweepSeconds = 0.001;  // less than a child takes to start
    options.stacksProgram = "/bin/echo";
    std::vector<ClassID> classes;
    std::string failure;
    ASSERT_TRUE(ListClasses(options, "", classes, failure)) << failure;
    std::erase_if(classes, [](const ClassID& id) { return id.first != "kernel"; });
    ASSERT_GE(classes.size(), 2u);
    classes.resize(2);
    const auto begun = std::chrono::steady_clock::now();
    ::testing::internal::CaptureStderr();
    const std::vector<ClassResult> results = SweepClasses(options, classes);
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(30));
    ASSERT_EQ(results.size(), 2u);
    const std::string heading = "sweep: kernel::" + classes[0].second + ": the sweep's time of 0 s ran out in this case";
    const std::size_t at = written.find(heading);
    ASSERT_NE(at, std::string::npos) << written;
    const std::size_t lineEnd = written.find('\n', at);
    ASSERT_NE(lineEnd, std::string::npos) << written;
    EXPECT_TRUE(written.substr(0, lineEnd).ends_with("; the stacks of its process:")) << written;
    const std::string pid = written.substr(lineEnd + 1, written.find('\n', lineEnd + 1) - lineEnd - 1);
    EXPECT_TRUE(!pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos) << written;
    const auto said = [](const ClassResult& result, const std::string& text) {
        return std::any_of(result.faults.begin(), result.faults.end(),
                           [&](const std::string& fault) { return fault.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(said(results[0], "the sweep's time of 0 s ran out in this case"))
        << ::testing::PrintToString(results[0].faults);
    EXPECT_TRUE(said(results[1], "the cases from 0 on were not run: the sweep's time of 0 s ran out before their turn"))
        << ::testing::PrintToString(results[1].faults);
}

}  // namespace parameter_sweep_test

}  // namespace Qev::sweep

namespace Qev::sweep {

namespace default_walk_test {

// The defaults' walk: every block class the kernel lists (the sweep's own
// listing), each parameter's default against its declared domain and the
// shared limits (sdk/block_limits.h): no default of a bound of what a block
// keeps is the "no limit" of -1 or 0, none lies past the limit of its kind.
// Only the defaults case of each class runs.
TEST(DefaultWalk, EveryParameterDefaultOfEveryClassLiesWithinItsBound)
{
    SweepEnvironment environment;
    RunnerOptions options = environment.Options();
    std::vector<ClassID> classes;
    std::string failure;
    ASSERT_TRUE(ListClasses(options, "", classes, failure)) << failure;
    ASSERT_GE(classes.size(), 300u);
    const std::vector<ClassResult> results = SweepClasses(options, classes, "defaults");
    int parameters = 0;
    int walked = 0;
    for (const ClassResult& result : results) {
        const CaseRecord* defaults = nullptr;
        for (const CaseRecord& record : result.records)
            if (record.label == "defaults")
                defaults = &record;
        if (!defaults || defaults->Detail(kDefaultsKey).empty()) {
            ADD_FAILURE() << result.catalogID << "::" << result.classID << ": its defaults were not walked "
                          << ::testing::PrintToString(result.faults);
            continue;
        }
        ++walked;
        parameters += std::atoi(defaults->Detail(kDefaultsKey).c_str());
        for (const std::string& fault : defaults->faults)
            if (fault.starts_with("the default "))
                ADD_FAILURE() << result.catalogID << "::" << result.classID << ": " << fault;
    }
    std::printf("the defaults of %d number parameters of %d classes walked\n", parameters, walked);
    EXPECT_EQ(walked, static_cast<int>(classes.size()));
}

}  // namespace default_walk_test

}  // namespace Qev::sweep
