#pragma once
// The profiling page's model: the timing statistics of the kernel, of the
// active patch and of each selected object, grouped by profiling class, as the
// page's tree and as the exported text. It works on a snapshot taken from the
// kernel's profiler (profiling_kernel.h), so that it needs neither the kernel
// nor the toolkit. Times are kernel ticks of 100 ns, shown in milliseconds.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace qev::editor {

inline constexpr std::int64_t kUnknownTime = std::numeric_limits<std::int64_t>::min();

// One profiling info: its class (id and name), its name and its statistics.
struct ProfilingEntry {
    std::string classId;
    std::string className;
    std::string name;
    std::int64_t mean = 0;
    std::int64_t min = 0;
    std::int64_t max = 0;
    double stdDev = 0.0;
    std::int64_t count = 0;
};

// A selected object of the active patch view with its profiling infos.
struct ProfiledObject {
    const void* view = nullptr;  // the object's view, handed back with the tree item
    bool isBlock = false;
    std::string label;      // a block's label in the patch
    std::string className;  // the name of the object's class
    std::vector<ProfilingEntry> infos;
};

struct ProfilingSnapshot {
    std::vector<ProfilingEntry> kernel;
    bool hasActiveView = false;
    std::string patchTitle;
    std::vector<ProfilingEntry> patch;
    std::vector<ProfiledObject> objects;
};

enum ProfilingItemKind : int {
    kProfilingKernelItem = 0,
    kProfilingPatchItem = 1,
    kProfilingObjectItem = 2,
    kProfilingGroupItem = 3,
    kProfilingEntryItem = 4,
    kProfilingStatisticItem = 5,
};

struct ProfilingItem {
    std::string text;
    int kind = kProfilingStatisticItem;
    std::int64_t time = kUnknownTime;  // an object's mean execution time
    const void* object = nullptr;      // an object item's view
    std::vector<ProfilingItem> children;
};

// The root items ("Kernel", the patch, the objects from the slowest to the
// fastest, those without an execution time first), each with its groups.
std::vector<ProfilingItem> BuildProfilingTree(const ProfilingSnapshot& snapshot, bool detailed);
// The text export: the patch and the objects (not the kernel), indented by 4,
// 8 and 12 spaces, one line each.
std::string ExportProfilingText(const ProfilingSnapshot& snapshot, bool detailed);
// The root order: a lower kind first; then an unknown time first, then the greater time.
bool ProfilingRootBefore(const ProfilingItem& a, const ProfilingItem& b);

}  // namespace qev::editor
