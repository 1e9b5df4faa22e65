#include "catalogs/parameter_sweep/sweep_coverage.h"

namespace Qev::sweep {

const std::vector<NotReachingClass>& ClassesThatDoNotReachExecute()
{
    static const std::vector<NotReachingClass> rows = {
        {"kernel", "block_placeholder",
         "a stub standing for a block whose class is missing: its Init refuses by design"},
        {"kernel", "subpatch", "needs a patch of its own assigned to it, which a block made alone does not have"},
        {"kernel", "for_loop", "needs a patch of its own assigned to it, which a block made alone does not have"},
        {"legacy", "{6E1B0C52-3D7A-4F18-9B2E-5A0C7D41E963}",
         "its input needs a link of a patch (a legacy block reads its linked source), and the sweep runs a block alone"},
        {"system", "Joystick",
         "no joystick: the machine has no input device nodes (/dev/input, /dev/uinput), and the catalog's tests "
         "use a test module's scripted controllers"},
        {"RGB-D_OpenNI2.0", "OniPlayer2",
         "given no recording: OpenNI 2's file device of this machine (libOniFile) crashes the process on a seek of "
         "any recording, which the Stop and GoToFrame triggers make"},
    };
    return rows;
}

Coverage JudgeCoverage(const std::vector<ClassResult>& results, const CoverageJudgement& judgement,
                       const std::vector<NotReachingClass>& rows)
{
    Coverage coverage;
    for (const ClassResult& result : results) {
        const std::string name = result.catalogID + "::" + result.classID;
        const NotReachingClass* row = nullptr;
        for (const NotReachingClass& candidate : rows)
            if (result.catalogID == candidate.catalog && result.classID == candidate.classID)
                row = &candidate;
        if (result.Executed() > 0) {
            if (row)
                coverage.rowsOfClassesThatReachIt.push_back(name + " reaches Execute now: take its row out");
            continue;
        }
        std::string unmet;
        for (const std::string& why : result.unmet)
            unmet += (unmet.empty() ? "" : "; ") + why;
        if (row) {
            coverage.notReached.push_back(name + ": " + row->reason);
        } else if (!unmet.empty()) {
            coverage.notReached.push_back(name + ": what it needs was not given: " + unmet);
            if (judgement.servicesRequired && judgement.judged)
                coverage.faults.push_back(name + " does not reach Execute: what it needs was not given (" + unmet +
                                          "), where the services are required");
        } else if (!judgement.judged) {
            coverage.notReached.push_back(name + ": " + result.NotExecutedReason() +
                                          " (its module's shard with the simulated device judges it)");
        } else {
            coverage.notReached.push_back(name + ": " + result.NotExecutedReason() + " (no row says why)");
            coverage.faults.push_back(name + " does not reach Execute in any case, and no row of the sweep's table "
                                             "says why (it may have reached it before): " +
                                      result.NotExecutedReason());
        }
    }
    return coverage;
}

}  // namespace Qev::sweep
