#include "hosts/editor/bars/profiling_kernel.h"

#include "kernel/core/counted_ref.h"
#include "qev/IObjectClass.h"

namespace qev::editor {
namespace {

const char* Text(const char* text) { return text ? text : ""; }

}  // namespace

std::vector<ProfilingEntry> TakeProfilingEntries(Qev::IProfilingInfoCollection* infos)
{
    const Qev::counted_ref<Qev::IProfilingInfoCollection> held(infos);
    std::vector<ProfilingEntry> entries;
    if (!infos)
        return entries;
    for (std::int32_t i = 0; i < infos->GetCount(); ++i) {
        const Qev::IProfilingInfo* info = infos->GetAt(i);
        if (!info)
            continue;
        const Qev::IObjectClass* infoClass = info->GetClass();
        const Qev::IProfilingStatistics* statistics = info->GetStatistics();
        ProfilingEntry& entry = entries.emplace_back();
        entry.classId = Text(infoClass ? infoClass->GetID() : nullptr);
        entry.className = Text(infoClass ? infoClass->GetName() : nullptr);
        entry.name = Text(info->GetName());
        if (statistics) {
            entry.count = statistics->GetCount();
            entry.mean = statistics->GetMean();
            entry.min = statistics->GetMin();
            entry.max = statistics->GetMax();
            entry.stdDev = statistics->GetStdDev();
        }
    }
    return entries;
}

ProfilingSnapshot TakeProfilingSnapshot(Qev::IProfiler& profiler, Qev::IPatch* patch, const std::string& patchTitle,
                                        const std::vector<ProfilingSelection>& selection)
{
    ProfilingSnapshot snapshot;
    snapshot.kernel = TakeProfilingEntries(profiler.GetProfilingInfos());
    if (!patch)
        return snapshot;
    snapshot.hasActiveView = true;
    snapshot.patchTitle = patchTitle;
    snapshot.patch = TakeProfilingEntries(profiler.GetObjectProfilingInfos(patch));
    for (const ProfilingSelection& selected : selection) {
        if (!selected.object)
            continue;
        ProfiledObject& object = snapshot.objects.emplace_back();
        object.view = selected.view;
        object.isBlock = selected.block != nullptr;
        if (selected.block)
            object.label = Text(patch->GetBlockLabel(selected.block));
        object.className = selected.className;
        object.infos = TakeProfilingEntries(profiler.GetObjectProfilingInfos(selected.object));
    }
    return snapshot;
}

void ResetObjectProfiling(Qev::IProfiler& profiler, const Qev::IObject* object)
{
    const Qev::counted_ref<Qev::IProfilingInfoCollection> infos(profiler.GetObjectProfilingInfos(object));
    if (!infos)
        return;
    for (std::int32_t i = 0; i < infos->GetCount(); ++i)
        if (Qev::IProfilingInfo* info = infos->GetAt(i))
            if (Qev::IProfilingStatistics* statistics = info->GetStatistics())
                statistics->Reset();
}

}  // namespace qev::editor
