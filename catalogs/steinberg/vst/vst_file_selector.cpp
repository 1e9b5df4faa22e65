#include "catalogs/steinberg/vst/vst_file_selector.h"

#include <climits>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace Qev::steinberg::vst {

namespace {

// What the host allocated for a record, kept in the record's host field.
enum HostAllocation : std::intptr_t { kNothingAllocated = 0, kPathAllocated = 1, kPathsAllocated = 2 };

// Plug-ins may claim any number of types; more than this is not a list a
// person chooses from.
constexpr std::int32_t kMaxFileTypes = 1024;

// The initial path is the plug-in's text of unknown size: read no further
// than the longest path the system opens.
constexpr std::size_t kMaxPathText = PATH_MAX;

std::atomic<VstFileDialogs*> s_dialogs{nullptr};

template <std::size_t N>
std::string FieldText(const char (&field)[N])
{
    return std::string(field, ::strnlen(field, N));
}

char* AllocatePath(const std::string& path)
{
    const std::size_t size = std::max(kHostPathSize, path.size() + 1);
    char* copy = static_cast<char*>(std::calloc(size, 1));
    if (copy)
        std::memcpy(copy, path.data(), path.size());
    return copy;
}

// The chosen path into the plug-in's buffer, or into one the host makes.
void ReturnPath(VstFileSelect& select, const std::string& path)
{
    if (select.returnPath) {
        // A buffer of the plug-in too short for the path: nothing is written.
        if (select.sizeReturnPath <= 0 || path.size() >= static_cast<std::size_t>(select.sizeReturnPath))
            return;
        std::memcpy(select.returnPath, path.c_str(), path.size() + 1);
        return;
    }
    select.returnPath = AllocatePath(path);
    if (!select.returnPath)
        return;
    select.sizeReturnPath = static_cast<std::int32_t>(std::max(kHostPathSize, path.size() + 1));
    select.reserved = kPathAllocated;
}

}  // namespace

std::string FileSelectorFilterText(const VstFileSelect& select)
{
    std::string text;
    const std::int32_t count = select.fileTypes ? std::clamp(select.nbFileTypes, 0, kMaxFileTypes) : 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const VstFileType& type = select.fileTypes[i];
        text += FieldText(type.name) + "|*." + FieldText(type.dosType) + "|";
    }
    if (text.find("|*.*|") == std::string::npos)
        text += std::string(kAllFilesName) + "|" + kAllFilesPattern + "|";
    return text + "|";
}

std::vector<FileFilter> FileSelectorFilters(const VstFileSelect& select)
{
    std::vector<FileFilter> filters;
    const std::string text = FileSelectorFilterText(select);
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start)) {
        parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    // Pairs up to the closing empty entry.
    for (std::size_t i = 0; i + 1 < parts.size() && !(parts[i].empty() && parts[i + 1].empty()); i += 2)
        filters.push_back({parts[i], parts[i + 1]});
    return filters;
}

void SetVstFileDialogs(VstFileDialogs* dialogs) { s_dialogs.store(dialogs); }

void ClearVstFileDialogs(VstFileDialogs* dialogs) { s_dialogs.compare_exchange_strong(dialogs, nullptr); }

std::intptr_t OpenFileSelector(VstFileSelect* select)
{
    VstFileDialogs* dialogs = s_dialogs.load();
    if (!select || !dialogs)
        return 1;
    const std::string title = FieldText(select->title);
    switch (select->command) {
    case kVstFileLoad:
    case kVstFileSave: {
        const std::string initial = select->initialPath
                                        ? std::string(select->initialPath, ::strnlen(select->initialPath, kMaxPathText))
                                        : std::string();
        const std::optional<std::string> path =
            dialogs->ChooseFile(select->command == kVstFileSave, title, FileSelectorFilters(*select), initial);
        if (path)
            ReturnPath(*select, *path);
        break;
    }
    case kVstMultipleFilesLoad: {
        const std::vector<std::string> paths = dialogs->ChooseFiles(title);
        if (paths.empty())
            break;
        char** array = static_cast<char**>(std::calloc(paths.size(), sizeof(char*)));
        if (!array)
            break;
        std::int32_t filled = 0;
        for (const std::string& path : paths)
            if ((array[filled] = AllocatePath(path)) != nullptr)
                ++filled;
        select->returnMultiplePaths = array;
        select->nbReturnPath = filled;
        select->reserved = kPathsAllocated;
        break;
    }
    case kVstDirectorySelect: {
        const std::optional<std::string> path = dialogs->ChooseFolder(title);
        if (path)
            ReturnPath(*select, *path);
        break;
    }
    default:
        break;
    }
    return 1;
}

std::intptr_t CloseFileSelector(VstFileSelect* select)
{
    if (!select)
        return 0;
    if (select->reserved == kPathsAllocated && select->returnMultiplePaths) {
        for (std::int32_t i = 0; i < select->nbReturnPath; ++i)
            std::free(select->returnMultiplePaths[i]);
        std::free(select->returnMultiplePaths);
        select->returnMultiplePaths = nullptr;
        select->nbReturnPath = 0;
    } else if (select->reserved == kPathAllocated && select->returnPath) {
        std::free(select->returnPath);
        select->returnPath = nullptr;
        select->sizeReturnPath = 0;
    }
    select->reserved = kNothingAllocated;
    return 0;
}

}  // namespace Qev::steinberg::vst
