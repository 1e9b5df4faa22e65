#include "kernel/catalogs/catalog_loading.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include <sys/stat.h>

#include "common/files/files.h"
#include "kernel/catalogs/catalog_list.h"
#include "kernel/catalogs/catalog_messages.h"
#include "kernel/catalogs/user_dll.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev {

namespace fs = std::filesystem;

namespace {

// The file name a damaged file is kept under, beside itself.
constexpr const char* DAMAGED_SUFFIX = ".damaged";
// The part of a module's file name that its implementation part adds.
constexpr const char* IMPLEMENTATION_SUFFIX = "_impl";

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
        text.pop_back();
    return text;
}

// The value of the attribute in the start tag that begins at `at`; empty
// when the tag has none.
std::string AttributeIn(const std::string& text, std::size_t at, const std::string& name)
{
    const std::size_t end = text.find('>', at);
    const std::string key = " " + name + "=\"";
    const std::size_t found = text.find(key, at);
    if (found == std::string::npos || found > end)
        return {};
    const std::size_t value = found + key.size();
    const std::size_t close = text.find('"', value);
    return close == std::string::npos || close > end ? std::string() : text.substr(value, close - value);
}

// What tells one file from another however its path is spelt (through
// links, "..", another name of the folder): its device and inode; nothing
// when there is no such file.
std::optional<std::pair<dev_t, ino_t>> FileIdentity(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return std::pair{info.st_dev, info.st_ino};
}

// The catalog modules of the folder that no cache names: a module's file,
// not an implementation part, not one of the older kind. Files are told
// apart by what they are, not by how their paths are spelt.
std::vector<std::string> UnnamedModules(const fs::path& folder, const std::vector<std::string>& named,
                                        const std::vector<std::string>& notToBind)
{
    std::set<std::pair<dev_t, ino_t>> skipped;
    for (const std::vector<std::string>* paths : {&named, &notToBind})
        for (const std::string& path : *paths)
            if (const auto identity = FileIdentity(path))
                skipped.insert(*identity);
    std::vector<std::string> modules;
    std::error_code failed;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failed)) {
        const fs::path& path = entry.path();
        std::error_code kind;
        if (!entry.is_regular_file(kind) || path.extension() != MODULE_FILE_EXTENSION ||
            path.stem().string().ends_with(IMPLEMENTATION_SUFFIX))
            continue;
        const auto identity = FileIdentity(path.string());
        if (!identity || !skipped.count(*identity))
            modules.push_back(path.string());
    }
    std::sort(modules.begin(), modules.end());
    return modules;
}

// Moves the damaged file aside (nothing is lost, and its name is free for
// the cache that a registration writes); false when it is not there.
bool KeepDamaged(const fs::path& file)
{
    std::error_code failed;
    if (!fs::exists(file, failed))
        return false;
    fs::rename(file, fs::path(file.string() + DAMAGED_SUFFIX), failed);
    return !failed;
}

// The catalog id a cache describes, read from its root's start tag.
std::string CachedCatalogID(const fs::path& cache)
{
    std::string head(65536, '\0');
    std::FILE* in = tqc::OpenRegularFileStream(cache.c_str());
    head.resize(in ? std::fread(head.data(), 1, head.size(), in) : 0);
    if (in)
        std::fclose(in);
    const std::size_t at = head.find("<Catalog ");
    return at == std::string::npos ? std::string() : AttributeIn(head, at, "ID");
}

// The list made again from the caches of the folder, in the order they
// were written (older-kind caches are the older modules' own).
CatalogList ListFromCaches(const fs::path& folder)
{
    std::vector<std::pair<fs::file_time_type, CatalogListEntry>> found;
    std::error_code failed;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failed)) {
        const fs::path& path = entry.path();
        std::error_code kind;
        if (!entry.is_regular_file(kind) || path.extension() != ".qevc" ||
            path.filename().string().find(".older.") != std::string::npos)
            continue;
        const std::string id = CachedCatalogID(path);
        if (id.empty())
            continue;
        std::error_code time;
        found.push_back({entry.last_write_time(time), {id, path.filename().string()}});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    CatalogList list;
    for (auto& [time, entry] : found)
        if (!FindCatalogListEntry(list, entry.first))
            list.push_back(std::move(entry));
    return list;
}

}  // namespace

std::string PrepareCatalogsFolder(const std::string& kernelFolder)
{
    const fs::path folder = fs::path(kernelFolder) / CATALOGS_FOLDER;
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return folder.string();
}

std::vector<counted_ref<CUserCatalogImpl>> LoadUserCatalogs(const CatalogKernel& kernel,
                                                            const std::string& catalogsFolder,
                                                            const ModuleRefresh& refresh,
                                                            const ModuleList& notToBind)
{
    const fs::path folder(catalogsFolder);
    CatalogList list;
    bool listRemade = false;
    try {
        LoadCatalogList(catalogsFolder, list);
    } catch (const IException& e) {
        listRemade = true;
        // A damaged list is made again from the caches it lists.
        const std::string reason = Trimmed(e.GetDescription() ? e.GetDescription() : "");
        const fs::path path = folder / CATALOG_LIST_FILE;
        KeepDamaged(path);
        list = ListFromCaches(folder);
        try {
            SaveCatalogList(catalogsFolder, list);
        } catch (const IException&) {
            // Read again at the next start: the list made here serves this one.
        }
        NotifyEventDispatcherWarning(kernel.dispatcher, kernel.messageSource, MESSAGE_CATALOG_LIST_REMADE,
                                     reason.c_str(), (path.string() + DAMAGED_SUFFIX).c_str(), list.size());
    }
    // A missing record is noted once for all the catalogs.
    CatalogKernel context = kernel;
    if (!context.notedMissingRecords)
        context.notedMissingRecords = std::make_shared<MissingRecordNotes>();

    struct Failed {
        CatalogListEntry entry;
        std::string reason;
    };
    const auto build = [&](const CatalogListEntry& entry) {
        counted_ref<CUserCatalogImpl> catalog(new CUserCatalogImpl(context, entry.first, catalogsFolder, entry.second));
        if (refresh && !catalog->GetStaleModules().empty()) {
            const std::vector<std::string> stale = catalog->GetStaleModules();
            catalog = {};
            for (const std::string& module : stale)
                refresh(module);
            catalog = counted_ref<CUserCatalogImpl>(
                new CUserCatalogImpl(context, entry.first, catalogsFolder, entry.second));
        }
        return catalog;
    };
    std::vector<counted_ref<CUserCatalogImpl>> catalogs;
    std::vector<Failed> failed;
    for (const CatalogListEntry& entry : list) {
        try {
            catalogs.push_back(build(entry));
        } catch (const IException& e) {
            failed.push_back({entry, Trimmed(e.GetDescription() ? e.GetDescription() : "")});
        }
    }
    // A list made again knows no catalog whose cache is gone too: its
    // modules are bound as below.
    if (failed.empty() && !listRemade)
        return catalogs;

    // A cache that is missing or damaged is written again by its modules: the
    // modules of the folder that no readable cache names are registered
    // again, once, as a changed module is (its own catalog id decides the
    // cache), and the catalog is read from what they wrote. The modules the
    // readable caches name are those their catalogs found as they read them.
    std::vector<std::string> bound;
    if (refresh) {
        std::vector<std::string> named;
        for (const counted_ref<CUserCatalogImpl>& catalog : catalogs)
            named.insert(named.end(), catalog->GetNamedModules().begin(), catalog->GetNamedModules().end());
        bound = UnnamedModules(folder, named, notToBind ? notToBind() : std::vector<std::string>());
        if (!bound.empty()) {
            for (const Failed& f : failed)
                KeepDamaged(folder / f.entry.second);
            for (const std::string& module : bound)
                refresh(module);
        }
    }
    CatalogList now;
    if (!bound.empty()) {
        try {
            LoadCatalogList(catalogsFolder, now);
        } catch (const IException&) {
            now.clear();
        }
    }
    std::string boundNames;
    for (const std::string& module : bound)
        boundNames += (boundNames.empty() ? "\"" : ", \"") + fs::path(module).filename().string() + "\"";
    // The catalogs that only the modules bound again brought into the list.
    for (const CatalogListEntry& entry : now) {
        if (FindCatalogListEntry(list, entry.first))
            continue;
        try {
            catalogs.push_back(build(entry));
            NotifyEventDispatcherWarning(kernel.dispatcher, kernel.messageSource, MESSAGE_USER_CATALOG_RESTORED,
                                         entry.first.c_str(), (folder / entry.second).string().c_str(),
                                         "the catalog list named it no more", boundNames.c_str());
        } catch (const IException& e) {
            NotifyEventDispatcherError(kernel.dispatcher, kernel.messageSource, MESSAGE_USER_CATALOG_LOAD_FAILED,
                                       entry.first.c_str(), entry.second.c_str(),
                                       Trimmed(e.GetDescription() ? e.GetDescription() : "").c_str());
        }
    }
    for (const Failed& f : failed) {
        const CatalogListEntry* written = FindCatalogListEntry(now, f.entry.first);
        bool restored = false;
        if (written) {
            try {
                catalogs.push_back(build(*written));
                restored = true;
            } catch (const IException&) {
            }
        }
        if (restored) {
            const std::string file = (folder / f.entry.second).string();
            NotifyEventDispatcherMessage(kernel.dispatcher, kernel.messageSource, MESSAGE_LEVEL_WARNING,
                                         MESSAGE_USER_CATALOG_RESTORED, f.entry.first.c_str(), file.c_str(),
                                         f.reason.c_str(), boundNames.c_str());
            continue;
        }
        const std::string reason = f.reason + MESSAGE_USER_CATALOG_REMEDY;
        NotifyEventDispatcherError(kernel.dispatcher, kernel.messageSource, MESSAGE_USER_CATALOG_LOAD_FAILED,
                                   f.entry.first.c_str(), f.entry.second.c_str(), reason.c_str());
    }
    return catalogs;
}

}  // namespace Qev
