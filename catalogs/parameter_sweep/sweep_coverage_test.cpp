// The judgement of how far a shard's classes get (sweep_coverage.h), over
// results made here: which classes are listed as not reaching Execute and
// with what reason, and which fail the shard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogs/parameter_sweep/sweep_coverage.h"
#include "catalogs/parameter_sweep/sweep_protocol.h"

namespace Qev::sweep {

namespace sweep_coverage_test {

// A class whose cases reached Execute `executed` times of `cases`, its
// defaults case refused with the message, its unmet needs.
ClassResult Result(const char* catalog, const char* classID, int executed, std::vector<std::string> unmet = {})
{
    ClassResult result;
    result.catalogID = catalog;
    result.classID = classID;
    result.unmet = std::move(unmet);
    for (int i = 0; i < 3; ++i) {
        CaseRecord record;
        record.index = i;
        record.label = i == 0 ? "defaults" : "case " + std::to_string(i);
        record.outcome = i < executed ? "ran, 3 of 3 Executes true" : "Init refused";
        record.details.emplace_back(kExecutedKey, i < executed ? "3" : "0");
        if (i == 0 && executed == 0)
            record.details.emplace_back(kMessageKey, "Device (x, y) not found");
        result.records.push_back(record);
    }
    result.cases = 3;
    return result;
}

const std::vector<NotReachingClass> kRows = {
    {"c", "stub", "a stub by design"},
    {"c", "mended", "once had no device"},
};

struct JudgementCase {
    const char* name;
    ClassResult result;
    CoverageJudgement judgement;
    // The list's line and the fault, each a text it holds ("": none at all).
    const char* listed;
    const char* fault;
    const char* rowToTakeOut = "";
};
void PrintTo(const JudgementCase& c, std::ostream* out) { *out << c.name; }

class CoverageJudgements : public ::testing::TestWithParam<JudgementCase> {};

TEST_P(CoverageJudgements, ListTheClassesThatDoNotReachExecuteAndFailOnThoseNoRowExplains)
{
    const JudgementCase& c = GetParam();
    const Coverage coverage = JudgeCoverage({Result("c", "reaches", 3), c.result}, c.judgement, kRows);
    const auto one = [](const std::vector<std::string>& lines, const char* text) {
        if (!*text)
            return lines.empty() ? ::testing::AssertionSuccess()
                                 : ::testing::AssertionFailure() << ::testing::PrintToString(lines);
        if (lines.size() == 1 && lines[0].find(text) != std::string::npos)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no single line with \"" << text << "\" in "
                                             << ::testing::PrintToString(lines);
    };
    EXPECT_TRUE(one(coverage.notReached, c.listed));
    EXPECT_TRUE(one(coverage.faults, c.fault));
    EXPECT_TRUE(one(coverage.rowsOfClassesThatReachIt, c.rowToTakeOut));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CoverageJudgements,
    ::testing::Values(
        JudgementCase{"AClassThatReachesExecuteIsNotListed", Result("c", "other", 1), {}, "", ""},
        JudgementCase{"AClassOfARowIsListedWithItsReason", Result("c", "stub", 0), {}, "c::stub: a stub by design",
                      ""},
        // A class that stops reaching Execute, or a new one the sweep cannot
        // drive: the shard fails, saying why its defaults did not get so far.
        JudgementCase{"AClassWithoutARowFailsTheShardWithItsDefaultsOutcome", Result("c", "lost", 0), {},
                      "c::lost: Init refused: Device (x, y) not found (no row says why)",
                      "c::lost does not reach Execute in any case, and no row of the sweep's table says why (it may "
                      "have reached it before): Init refused: Device (x, y) not found"},
        JudgementCase{"ARowWhoseClassReachesExecuteIsToBeTakenOut", Result("c", "mended", 2), {}, "", "",
                      "c::mended reaches Execute now: take its row out"},
        // A need that could not be given (no broker): its reason by hand, a
        // fault where the test run requires the services.
        JudgementCase{"AnUnmetNeedIsTheReasonByHand", Result("c", "peer", 0, {"no broker"}), {},
                      "c::peer: what it needs was not given: no broker", ""},
        JudgementCase{"AnUnmetNeedFailsTheShardWhereTheServicesAreRequired", Result("c", "peer", 0, {"no broker"}),
                      {.judged = true, .servicesRequired = true}, "c::peer: what it needs was not given: no broker",
                      "c::peer does not reach Execute: what it needs was not given (no broker)"},
        // The module's shard with its simulated device judges its classes.
        JudgementCase{"AShardJudgedElsewhereListsOnly", Result("c", "device", 0), {.judged = false},
                      "c::device: Init refused: Device (x, y) not found (its module's shard with the simulated device "
                      "judges it)",
                      ""}),
    [](const ::testing::TestParamInfo<JudgementCase>& info) { return std::string(info.param.name); });

}  // namespace sweep_coverage_test

}  // namespace Qev::sweep
