#include "sdk/plugin_folders.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "common/files/plain_settings.h"
#include "common/files/settings_locations.h"
#include "common/files/xml_part.h"
#include "common/files/xml_settings.h"
#include "common/files/xml_tree.h"
#include "sdk/catalog_inputs.h"

namespace Qev {

namespace fs = std::filesystem;

namespace {

// Names of the entries of a folder, in the order the file system gives them,
// with whether each is a folder (links followed); nothing when the folder
// cannot be listed.
struct Entry {
    std::string name;
    bool folder;
};

std::vector<Entry> Entries(const std::string& folder)
{
    std::vector<Entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        entries.push_back({it->path().filename().string(), it->is_directory(ignored)});
    }
    return entries;
}

void WalkTree(const std::string& folder, const std::string& library, const std::string& suffix,
              const PluginFileVisitor& visit, std::set<fs::path>& entered)
{
    // A folder that comes, goes or changes its entries changes the list.
    RecordCatalogInput(CATALOG_INPUT_FOLDER, folder);
    std::error_code error;
    const fs::path canonical = fs::canonical(folder, error);
    if (error || !entered.insert(canonical).second)
        return;
    const std::vector<Entry> entries = Entries(folder);
    for (const Entry& entry : entries)
        if (entry.name.ends_with(suffix)) {
            RecordCatalogInput(CATALOG_INPUT_FILE, folder + "/" + entry.name);
            visit(folder + "/" + entry.name, entry.name, library);
        }
    for (const Entry& entry : entries) {
        if (!entry.folder || entry.name == "." || entry.name == "..")
            continue;
        std::string libraryName = entry.name;
        std::replace(libraryName.begin(), libraryName.end(), '.', '_');
        WalkTree(folder + "/" + entry.name, library + "." + libraryName, suffix, visit, entered);
    }
}

}  // namespace

std::vector<std::string> ReadMachineSettingsTexts(const std::vector<std::pair<std::string, std::string>>& values)
{
    std::vector<std::string> texts(values.size());
    RecordCatalogInput(CATALOG_INPUT_ENVIRONMENT, "XDG_CONFIG_DIRS");
    for (const std::string& candidate : tqc::MachineSettingsCandidates())
        RecordCatalogInput(CATALOG_INPUT_FILE, candidate);
    const std::string file = tqc::FindMachineSettingsPath();
    if (file.empty() || ::access(file.c_str(), R_OK) != 0)
        return texts;
    // Read as plain data: the XML part loads only for a store the plain
    // reader declines.
    try {
        const tqc::XmlTree tree = tqc::XmlTree::FromFile(file);
        const tqc::XmlElement* root = tqc::XmlFindElement(tree.Root(), CTQXmlSettings::kDefaultStoreName);
        for (std::size_t i = 0; root && i < values.size(); ++i) {
            // A missing key or a value of another type is no folder.
            const std::string text = tqc::SettingsStringValue(tqc::FindSettingsKey(root, values[i].first),
                                                              values[i].second);
            if (text.size() < kPluginFolderTextBuffer)
                texts[i] = text;
        }
    } catch (const tqc::XmlSyntaxError&) {
        // A store that cannot be read names no folder.
    } catch (const tqc::XmlPartUnavailable&) {
        // Nor does one that only the missing XML part could read.
    }
    return texts;
}

void WalkPluginFolder(const std::string& folder, const std::string& library, const std::string& suffix,
                      const PluginFileVisitor& visit)
{
    std::set<fs::path> entered;
    WalkTree(folder, library, suffix, visit, entered);
}

}  // namespace Qev
