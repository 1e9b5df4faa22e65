#pragma once
// The parent side of the sweep: each block class in a child process of its
// own (the sweep program again, sweep_child.h), with a limit on its address
// space and on the time of each case, a few at a time. A child that crashes,
// stops answering or ends early leaves its case marked with the fault, and a
// new child goes on from the next case.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Qev::sweep {

struct RunnerOptions {
    std::string program;        // the sweep program, started again for each class
    std::string kernelLibrary;  // the kernel library the children load
    std::string kernelFolder;   // its folder, with the registered catalogs
    std::string workFolder;     // a folder of each class's child goes below it
    std::uint64_t memoryLimitBytes = 0;  // the address space of a child (RLIMIT_AS)
    double caseSeconds = 0;     // a case that takes longer has hung
    int jobs = 1;               // children at once
    int restarts = 0;           // children started again after a fault, per class
    // The longest the whole sweep takes (0: no limit): past it, the cases
    // under way are ended as faults of their classes, naming the case, and
    // the classes not begun are faults too, so that a sweep that hangs says
    // where before whatever runs it gives up on it.
    double sweepSeconds = 0;
    // Options handed to every child: "--preset", "--input-shape",
    // "--input-class", "--input-init", "--input-text" and "--needs" (0: no),
    // each followed by its value (sweep_child.h).
    std::vector<std::string> childOptions;
    // Variables ("NAME=value") every child gets over the parent's own: a
    // simulated device switched on, for one.
    std::vector<std::string> environment;
    // A program that, given a process id, writes the stacks of its threads
    // to its standard output (cmake/process_stacks.sh): run for a child that
    // has hung, before it is ended, onto the sweep's standard error. Empty:
    // none.
    std::string stacksProgram;
};

struct CaseRecord {
    int index = -1;
    std::string label;
    std::string outcome;  // empty when the case never ended
    std::vector<std::pair<std::string, std::string>> details;
    std::vector<std::string> faults;

    // The first detail of the key, or the text given.
    std::string Detail(const std::string& key, const std::string& otherwise = "") const;
};

struct ClassResult {
    std::string catalogID;
    std::string classID;
    int cases = 0;  // as the child counted them; 0 when it never got so far
    std::vector<CaseRecord> records;
    std::vector<std::string> faults;  // "<case label>: <fault>", of the class as a whole too
    double seconds = 0;
    std::int64_t peakResidentKiB = 0;
    int children = 0;
    std::string notes;  // the classes chosen for inputs without a class of their own
    // What the class needs that its children could not be given (a peer that
    // did not start, a service that is not there), each said once.
    std::vector<std::string> unmet;

    int Ended() const;
    // The cases that reached Execute, and those whose value was set while the
    // block ran.
    int Executed() const;
    int SetWhileRunning() const;
    int HostileContents() const;  // the cases of files of hostile contents
    // The cases that named a FIFO as a file while the block ran, and of those
    // the ones whose set was made (the block got so far) and answered.
    int FifosWhileRunning() const;
    int FifosWhileRunningAnswered() const;
    // Why no case reached Execute: the defaults case's outcome and first
    // message.
    std::string NotExecutedReason() const;
};

using ClassID = std::pair<std::string, std::string>;  // catalog, class

// Sweeps the classes (or, with a case label, that case of each); the results
// in the classes' order.
std::vector<ClassResult> SweepClasses(const RunnerOptions& options, const std::vector<ClassID>& classes,
                                      const std::string& onlyCase = "");

// The block classes of a module's signature, or of every catalog of the
// kernel, as a child lists them; a description of the failure otherwise.
bool ListClasses(const RunnerOptions& options, const std::string& modulePath, std::vector<ClassID>& classes,
                 std::string& failure);
// The block classes of every catalog of the kernel that have something the
// walk of losses takes away (a file a parameter names, a peer of theirs);
// with `jack`, those that may talk to a sound server (sweep_child.h).
bool ListLossClasses(const RunnerOptions& options, std::vector<ClassID>& classes, std::string& failure,
                     bool jack = false);

}  // namespace Qev::sweep
