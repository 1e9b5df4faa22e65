#pragma once
// What the sweep's tests share: the registered modules as the build lists
// them, split into shards (one CTest case each), and the options of the
// runner for this build's kernel folder.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/parameter_sweep/sweep_runner.h"
#include "common/files/test_folder.h"

namespace Qev::sweep {

// A child's address space: the kernel with every module's libraries mapped
// takes about a gigabyte of it; an image may take one more (sdk/limits.h).
inline constexpr std::uint64_t kChildAddressSpace = std::uint64_t{4} << 30;
// A case that takes longer has hung: cases take milliseconds, a loaded
// machine may make that seconds.
inline constexpr double kCaseSeconds = 30.0;
// Children of a shard at once (QEV_SWEEP_JOBS when set), and the children
// started again after faults, per class.
inline constexpr int kDefaultJobs = 2;
inline constexpr int kRestarts = 24;
// The longest a shard's sweep takes: below the test's own time-out (900 s,
// CMakeLists.txt), so that a shard whose cases hang one after the other
// reports the cases it was in, where the time-out would say nothing.
inline constexpr double kSweepSeconds = 720.0;

struct Shard {
    std::string name;        // the module's name, "_<i>_of_<n>" when it has several shards
    std::string modulePath;  // empty: the kernel's own catalog
    int index = 0;
    int count = 1;
    // The variables its children get ("NAME=value"): a shard "<name>_simulated"
    // sweeps its module again with the module's simulated device switched on.
    std::vector<std::string> environment;
    // Whether its children get a JACK server of the shard's own.
    bool ownJack = false;
    // Whether the shard "<name>_simulated" of its module judges how far its
    // classes get (sweep_coverage.h): this one only lists them.
    bool judgedElsewhere = false;
};
inline void PrintTo(const Shard& shard, std::ostream* out) { *out << shard.name; }

// Every shard of every registered module, the kernel's own catalog first,
// then one more for each module that has a simulated device.
const std::vector<Shard>& Shards();

// A kernel folder of the test's own (its catalogs those registered in the
// build's kernel folder, or in the folder of QEV_SWEEP_KERNEL_LIBRARY when
// set) and the options of the runner over it.
class SweepEnvironment {
public:
    SweepEnvironment();
    const RunnerOptions& Options() const { return m_options; }

private:
    tqc::testing::TestFolder m_folder;
    RunnerOptions m_options;
};

}  // namespace Qev::sweep
