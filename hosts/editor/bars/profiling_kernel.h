#pragma once
// The profiling page's reading of the kernel's profiler: a snapshot of the
// kernel-wide infos, of the active patch's and of the selected objects', and
// the resets of the page's buttons.
#include <string>
#include <vector>

#include "hosts/editor/bars/profiling_report.h"
#include "qev/IBlock.h"
#include "qev/IPatch.h"
#include "qev/IProfiler.h"

namespace qev::editor {

// A selected object of the active patch view: its view (handed back with its
// tree item), its kernel object and, for a block view, the block.
struct ProfilingSelection {
    const void* view = nullptr;
    Qev::IObject* object = nullptr;
    Qev::IBlock* block = nullptr;
    std::string className;  // the class name the view shows
};

// The infos of the collection (taken: the caller's new collection is released).
std::vector<ProfilingEntry> TakeProfilingEntries(Qev::IProfilingInfoCollection* infos);

// The snapshot; without a patch there is no active view.
ProfilingSnapshot TakeProfilingSnapshot(Qev::IProfiler& profiler, Qev::IPatch* patch, const std::string& patchTitle,
                                        const std::vector<ProfilingSelection>& selection);

// Resets the statistics of every info of the object.
void ResetObjectProfiling(Qev::IProfiler& profiler, const Qev::IObject* object);

}  // namespace qev::editor
