#include "hosts/editor/bars/profiling_report.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace qev::editor {
namespace {

constexpr const char* kUserClass = "profiler::user";
constexpr const char* kExecuteInfo = "object::execute";

std::string Printf(const char* format, auto... args)
{
    char buffer[512];
    const int length = std::snprintf(buffer, sizeof buffer, format, args...);
    return std::string(buffer, static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(sizeof buffer) - 1)));
}

double Milliseconds(double ticks) { return ticks / 10000.0; }

std::string ValueLine(const char* label, double value) { return Printf("%s: %.03f ms", label, Milliseconds(value)); }

std::string MeanLine(const std::string& label, const ProfilingEntry& entry, const ProfilingEntry* reference)
{
    std::string line = ValueLine(label.c_str(), static_cast<double>(entry.mean));
    if (reference && reference->mean > 0)
        line += Printf(" (%.01f%%)", static_cast<double>(entry.mean) / static_cast<double>(reference->mean) * 100.0);
    return line;
}

// An entry's lines: its name, then the statistics one level deeper when detailed.
struct EntryLines {
    std::string head;
    std::vector<std::string> details;
};

EntryLines LinesOf(const ProfilingEntry& entry, const ProfilingEntry* reference, bool detailed)
{
    if (entry.count == 0)
        return {Printf("%s: <empty>", entry.name.c_str()), {}};
    if (!detailed)
        return {MeanLine("Mean: " + entry.name, entry, reference), {}};
    return {entry.name,
            {MeanLine("Mean: ", entry, reference), ValueLine("Min: ", static_cast<double>(entry.min)),
             ValueLine("Max: ", static_cast<double>(entry.max)), ValueLine("StdDev: ", entry.stdDev),
             Printf("Samples: %lld %s", static_cast<long long>(entry.count), entry.count > 1 ? "samples" : "sample")}};
}

struct Group {
    std::string name;
    std::map<std::string, const ProfilingEntry*> entries;  // by name, the last of a name
};

// Groups by class id, in ascending id order; inside, ascending names.
std::map<std::string, Group> Grouped(const std::vector<ProfilingEntry>& infos)
{
    std::map<std::string, Group> groups;
    for (const ProfilingEntry& entry : infos) {
        Group& group = groups[entry.classId];
        group.name = entry.className;
        group.entries[entry.name] = &entry;
    }
    return groups;
}

const ProfilingEntry* Find(const std::vector<ProfilingEntry>* scope, const ProfilingEntry& entry)
{
    if (!scope)
        return nullptr;
    const auto it = std::find_if(scope->begin(), scope->end(), [&](const ProfilingEntry& e) {
        return e.classId == entry.classId && e.name == entry.name;
    });
    return it == scope->end() ? nullptr : &*it;
}

void AddGroups(ProfilingItem& parent, const std::vector<ProfilingEntry>& infos,
               const std::vector<ProfilingEntry>* reference, bool detailed)
{
    for (const auto& [id, group] : Grouped(infos)) {
        ProfilingItem& groupItem = parent.children.emplace_back();
        groupItem.text = group.name;
        groupItem.kind = kProfilingGroupItem;
        for (const auto& [name, entry] : group.entries) {
            EntryLines lines = LinesOf(*entry, Find(reference, *entry), detailed);
            ProfilingItem& item = groupItem.children.emplace_back();
            item.text = std::move(lines.head);
            item.kind = lines.details.empty() ? kProfilingStatisticItem : kProfilingEntryItem;
            for (std::string& line : lines.details)
                item.children.push_back({std::move(line), kProfilingStatisticItem, kUnknownTime, nullptr, {}});
        }
    }
}

void ExportGroups(std::string& out, const std::vector<ProfilingEntry>& infos,
                  const std::vector<ProfilingEntry>* reference, bool detailed)
{
    for (const auto& [id, group] : Grouped(infos)) {
        out += "    " + group.name + "\n";
        for (const auto& [name, entry] : group.entries) {
            const EntryLines lines = LinesOf(*entry, Find(reference, *entry), detailed);
            out += "        " + lines.head + "\n";
            for (const std::string& line : lines.details)
                out += "            " + line + "\n";
        }
    }
}

std::string ObjectText(const ProfiledObject& object, bool detailed)
{
    if (!object.isBlock)
        return object.className;
    return detailed ? object.label + " (" + object.className + ")" : object.label;
}

}  // namespace

bool ProfilingRootBefore(const ProfilingItem& a, const ProfilingItem& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.time == b.time)
        return false;
    if (a.time == kUnknownTime)
        return true;
    if (b.time == kUnknownTime)
        return false;
    return a.time > b.time;
}

std::vector<ProfilingItem> BuildProfilingTree(const ProfilingSnapshot& snapshot, bool detailed)
{
    std::vector<ProfilingItem> roots;
    if (!snapshot.kernel.empty()) {
        ProfilingItem& kernel = roots.emplace_back();
        kernel.text = "Kernel";
        kernel.kind = kProfilingKernelItem;
        AddGroups(kernel, snapshot.kernel, nullptr, detailed);
    }
    if (snapshot.hasActiveView) {
        if (!snapshot.patch.empty()) {
            ProfilingItem& patch = roots.emplace_back();
            patch.text = "Patch: " + snapshot.patchTitle;
            patch.kind = kProfilingPatchItem;
            AddGroups(patch, snapshot.patch, nullptr, detailed);
        }
        for (const ProfiledObject& object : snapshot.objects) {
            if (object.infos.empty())
                continue;
            ProfilingItem& item = roots.emplace_back();
            item.text = ObjectText(object, detailed);
            item.kind = kProfilingObjectItem;
            item.object = object.view;
            if (object.isBlock) {
                const auto execute = std::find_if(object.infos.begin(), object.infos.end(), [](const ProfilingEntry& e) {
                    return e.classId == kUserClass && e.name == kExecuteInfo;
                });
                if (execute != object.infos.end()) {
                    item.time = execute->mean;
                    item.text += Printf(" (%.2f ms)", Milliseconds(static_cast<double>(execute->mean)));
                }
            }
            AddGroups(item, object.infos, &snapshot.patch, detailed);
        }
    }
    std::stable_sort(roots.begin(), roots.end(), ProfilingRootBefore);
    return roots;
}

std::string ExportProfilingText(const ProfilingSnapshot& snapshot, bool detailed)
{
    std::string out;
    if (!snapshot.hasActiveView)
        return out;
    if (!snapshot.patch.empty()) {
        out += "Patch: " + snapshot.patchTitle + "\n";
        ExportGroups(out, snapshot.patch, nullptr, detailed);
    }
    for (const ProfiledObject& object : snapshot.objects) {
        if (object.infos.empty())
            continue;
        out += ObjectText(object, detailed) + "\n";
        ExportGroups(out, object.infos, &snapshot.patch, detailed);
    }
    return out;
}

}  // namespace qev::editor
