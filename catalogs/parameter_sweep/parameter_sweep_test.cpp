// Every block class of every registered catalog module, and of the kernel's
// own catalog, swept with hostile parameter values (sweep_child.h): no class
// may crash, hang, run past its memory or fail without a message. A module's
// classes are split into the shards its build names; each shard is a case of
// its own, and lists every class it swept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "catalogs/parameter_sweep/sweep_environment.h"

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

class ParameterSweep : public ::testing::TestWithParam<Shard> {};

TEST_P(ParameterSweep, EveryClassSurvivesHostileValues)
{
    SweepEnvironment environment;
    RunnerOptions options = environment.Options();
    options.environment = GetParam().environment;
    const std::vector<ClassID> classes = ClassesOf(options, GetParam());
    if (classes.empty()) {
        // A module of datatypes or storages alone.
        std::printf("%s has no block class\n", GetParam().name.c_str());
        return;
    }
    const std::vector<ClassResult> results = SweepClasses(options, classes);
    int cases = 0;
    double seconds = 0;
    for (const ClassResult& result : results) {
        cases += result.cases;
        seconds += result.seconds;
        std::printf("swept %s::%s: %d cases, %d ended, %.1f s, peak %lld MiB, %zu faults%s%s\n",
                    result.catalogID.c_str(), result.classID.c_str(), result.cases, result.Ended(), result.seconds,
                    static_cast<long long>(result.peakResidentKiB / 1024), result.faults.size(),
                    result.notes.empty() ? "" : "; inputs ", result.notes.c_str());
        std::ostringstream faults;
        for (const std::string& fault : result.faults)
            faults << "\n  " << fault;
        EXPECT_TRUE(result.faults.empty()) << result.catalogID << "::" << result.classID << faults.str();
    }
    std::printf("%zu classes swept in %d cases, %.1f s of children\n", results.size(), cases, seconds);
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

}  // namespace parameter_sweep_test

}  // namespace Qev::sweep
