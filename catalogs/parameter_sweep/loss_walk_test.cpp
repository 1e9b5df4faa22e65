// The walk of losses after the start: every block class of every catalog
// whose parameters name a file (declared with pin_info::opens or a file
// layout) or that has a peer of its own (the sweep's needs table), run in a
// child process of its own as the sweep runs it (sweep_child.h, RunLoss),
// with the thing taken away after its first Execute: the file it writes
// takes no more bytes (as a full disk or `ulimit -f 0` has it), the file it
// reads is removed, its peer stops (its own of the needs table, or a peer on
// loopback at the host and the port its parameters declare, closed), its
// JACK server stops (a server of its child's own, where the block has a
// client on it). The block must then name the file or peer in an error of
// the run (Error level, or a failure reported through IEngineRunReport):
// what the console turns into the status 249 and one line naming block,
// call and text; a peer's loss within 3 s, and a JACK client
// leaves no semaphore of the stopped server's in /dev/shm. A class that
// cannot be walked is listed with why; one whose loss is silent fails the
// walk unless its row below explains it.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "catalogs/parameter_sweep/sweep_environment.h"
#include "catalogs/parameter_sweep/sweep_protocol.h"

namespace Qev::sweep {

namespace loss_walk_test {

// The walk's shards: CTest runs them side by side.
constexpr int kShards = 2;
// The longest a case of the walk of a sound server takes before it counts as
// hung: a JACK client's opening waits on every other process's of the
// machine (as the sweep's own sound shards have it).
constexpr double kJackCaseSeconds = 90.0;

// The variables of every simulated device the build switches on, so that
// the device catalogs' classes reach their Execute in the walk too.
std::vector<std::string> SimulatedDevices()
{
    std::vector<std::string> variables;
    std::stringstream switches(QEV_SWEEP_SIMULATED);
    for (std::string entry; std::getline(switches, entry, '|');) {
        std::stringstream list(entry.substr(entry.find(':') + 1));
        for (std::string variable; std::getline(list, variable, ',');)
            if (variable.find('=') != std::string::npos)
                variables.push_back(variable);
    }
    return variables;
}

// Losses the walk cannot judge the same way at every run, each with its
// reason: reported as expected, not failed; a row whose loss is told now is
// reported so.
struct Explained {
    const char* catalog;
    const char* classID;
    const char* reason;
};
const std::vector<Explained> kExplained = {
    {"QevML", "SVMTrain",
     "trains on a thread of its own: the training that its last Execute asks for may be cut short by its Done "
     "before it writes the model, so whether a refused write of the model comes within the case is a race (a "
     "refused write of the model or the log is told, naming the file and why)"},
};

const Explained* ExplanationOf(const ClassResult& result)
{
    for (const Explained& row : kExplained)
        if (result.catalogID == row.catalog && result.classID == row.classID)
            return &row;
    return nullptr;
}

// What a walk found, class by class: each loss, what the block said of it,
// and the cases not walked with why; a fault of a class not explained fails.
void Judge(const std::vector<ClassResult>& results)
{
    std::map<std::string, int> counts;
    std::vector<std::string> notWalked;
    for (const ClassResult& result : results) {
        const std::string name = result.catalogID + "::" + result.classID;
        bool silent = false;
        int losses = 0;
        for (const CaseRecord& record : result.records) {
            const std::string loss = record.Detail(kLossKey);
            if (loss.empty())
                continue;
            ++losses;
            ++counts[loss];
            std::printf("walked %s, %s: %s (%s)\n", name.c_str(), record.label.c_str(), loss.c_str(),
                        record.outcome.c_str());
            if (loss == "told" || loss == "told as an end")
                std::printf("  it said: %s\n", record.Detail(kMessageKey).c_str());
            if (loss == "not reached" || loss == "unmet" || loss == "no client" || loss == "failed before")
                notWalked.push_back(name + ", " + record.label + ": " + record.outcome +
                                    (loss == "not reached" ? " (" + result.NotExecutedReason() + ")" : ""));
            silent = silent || loss == "silent";
        }
        if (losses == 0)
            notWalked.push_back(name + ": no case of the walk ended (" +
                                (result.faults.empty() ? "none began" : result.faults.front()) + ")");
        if (const Explained* explained = ExplanationOf(result)) {
            std::printf("explained %s: %s%s\n", name.c_str(), explained->reason,
                        silent ? "" : " (its loss was told at this run)");
            continue;
        }
        std::ostringstream faults;
        for (const std::string& fault : result.faults)
            faults << "\n  " << fault;
        EXPECT_TRUE(faults.str().empty()) << name << faults.str();
    }
    std::printf("%zu classes walked:", results.size());
    for (const auto& [loss, count] : counts)
        std::printf(" %d %s;", count, loss.c_str());
    std::printf("\n%zu cases not walked:\n", notWalked.size());
    for (const std::string& line : notWalked)
        std::printf("  not walked: %s\n", line.c_str());
}

class LossWalk : public ::testing::TestWithParam<int> {};

TEST_P(LossWalk, EveryLossAfterTheStartIsToldAsAnErrorNamingWhatWentAway)
{
    SweepEnvironment environment;
    RunnerOptions options = environment.Options();
    options.environment = SimulatedDevices();
    options.childOptions = {"--losses", "1"};
    std::vector<ClassID> all;
    std::string failure;
    ASSERT_TRUE(ListLossClasses(options, all, failure)) << failure;
    ASSERT_GE(all.size(), 40u) << "the walk found few classes that open a file or talk to a peer";
    std::vector<ClassID> classes;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (static_cast<int>(i % kShards) == GetParam())
            classes.push_back(all[i]);
    Judge(SweepClasses(options, classes));
}

// The walk of a sound server: every class whose signature declares a device,
// or takes sound in and gives nothing out, run with a JACK server of its
// child's own (the dummy driver), which stops after the start where the
// block has a client on it. One child at a time: JACK allows few servers on
// a machine, and other tests run theirs.
TEST(LossWalk, AJackServerStoppedUnderASoundBlockIsToldAndLeavesNoClient)
{
    SweepEnvironment environment;
    RunnerOptions options = environment.Options();
    options.environment = SimulatedDevices();
    options.childOptions = {"--losses", "1", "--jack-losses", "1"};
    options.jobs = 1;
    options.caseSeconds = kJackCaseSeconds;
    std::vector<ClassID> classes;
    std::string failure;
    ASSERT_TRUE(ListLossClasses(options, classes, failure, true)) << failure;
    ASSERT_GE(classes.size(), 5u) << "the walk found few classes that may talk to a sound server";
    const std::vector<ClassResult> results = SweepClasses(options, classes);
    int told = 0;
    for (const ClassResult& result : results)
        for (const CaseRecord& record : result.records)
            told += record.Detail(kLossKey) == "told" ? 1 : 0;
    Judge(results);
    EXPECT_GE(told, 3) << "few sound blocks had a client on their JACK server to lose";
}

INSTANTIATE_TEST_SUITE_P(Shards, LossWalk, ::testing::Range(0, kShards),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param + 1) + "_of_" + std::to_string(kShards);
                         });

}  // namespace loss_walk_test

}  // namespace Qev::sweep
