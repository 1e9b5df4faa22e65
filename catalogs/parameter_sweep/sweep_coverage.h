#pragma once
// How far the sweep drives the classes of a shard: every class should reach
// Execute in some case, given what it needs (sweep_needs.h). The classes that
// cannot reach it on this machine are rows of a table, each with the reason a
// user reads; the judgement of a shard lists every class of it that does not
// reach Execute with its reason, and fails on one that has no row (a class
// that reached Execute before and stops, or a new class the sweep cannot
// drive), so that the loss is seen in the shard that has it.
#include <string>
#include <vector>

#include "catalogs/parameter_sweep/sweep_runner.h"

namespace Qev::sweep {

struct NotReachingClass {
    const char* catalog;
    const char* classID;
    const char* reason;
};

// The classes that do not reach Execute in any shard, one row each.
const std::vector<NotReachingClass>& ClassesThatDoNotReachExecute();

struct Coverage {
    // "<catalog>::<class>: <reason>" for each class that does not reach
    // Execute, in the shard's order.
    std::vector<std::string> notReached;
    // The faults: a class that does not reach Execute without a row (or,
    // where the services are required, whose needs were not given), with
    // why its defaults case did not get so far.
    std::vector<std::string> faults;
    // The rows whose class reaches Execute now (the row is to be taken out).
    std::vector<std::string> rowsOfClassesThatReachIt;
};

struct CoverageJudgement {
    // False for a shard whose module is swept again with its simulated device
    // in a shard of its own: that shard judges the module's classes, this one
    // only lists them.
    bool judged = true;
    // Whether the services the needs use are there by requirement (the test
    // run's, QEV_SERVICES_REQUIRED): a need that was not given is a fault,
    // not a reason.
    bool servicesRequired = false;
};

Coverage JudgeCoverage(const std::vector<ClassResult>& results, const CoverageJudgement& judgement,
                       const std::vector<NotReachingClass>& rows = ClassesThatDoNotReachExecute());

}  // namespace Qev::sweep
