#include "common/system/environment.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <boost/format.hpp>

#include "common/text/escaped_list.h"

namespace fs = boost::filesystem;

namespace tqc {

namespace {

constexpr char kSeparator = ':';
constexpr char kEscape = '*';
const std::string kPathVariable = "PATH";

enum class End { front, back };

// Adds the item at one end of the variable's list unless an item of the list
// already stands for it; true when it was added.
template <typename StandsForItem>
bool AddUnlessPresent(const std::string& name, std::string item, End end, StandsForItem stands_for_item)
{
    std::list<std::string> items = GetEnvironmentVariableList(name);
    if (std::any_of(items.begin(), items.end(), stands_for_item))
        return false;
    if (end == End::front)
        items.push_front(std::move(item));
    else
        items.push_back(std::move(item));
    SetEnvironmentVariableList(name, items);
    return true;
}

bool AddValue(const std::string& name, const std::string& value, End end)
{
    return AddUnlessPresent(name, value, end, [&](const std::string& item) { return item == value; });
}

std::string WithoutQuotes(std::string item)
{
    item.erase(std::remove_if(item.begin(), item.end(), [](char c) { return c == '\'' || c == '"'; }), item.end());
    return item;
}

// Whether a PATH item names the folder itself; false when either cannot be
// looked at (for instance when neither exists).
bool NamesFolder(const std::string& item, const fs::path& folder)
{
    boost::system::error_code error;
    return fs::equivalent(fs::path(WithoutQuotes(item)), folder, error) && !error;
}

bool AddFolder(const fs::path& folder, End end)
{
    return AddUnlessPresent(kPathVariable, folder.string(), end,
                            [&](const std::string& item) { return NamesFolder(item, folder); });
}

} // namespace

std::list<std::string> GetEnvironmentVariableList(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    const std::vector<std::string> items = SplitEscaped(value != nullptr ? value : "", kSeparator, kEscape);
    return {items.begin(), items.end()};
}

void SetEnvironmentVariableList(const std::string& name, const std::list<std::string>& items)
{
    const std::vector<std::string> parts(items.begin(), items.end());
    const std::string text = JoinEscaped(parts, kSeparator, kEscape);
    // setenv refuses an empty name and a name with '='; a NUL would silently cut either text.
    const bool has_nul = name.find('\0') != std::string::npos || text.find('\0') != std::string::npos;
    if (has_nul || setenv(name.c_str(), text.c_str(), 1) != 0)
        throw std::runtime_error(
            (boost::format("Failed to set value \"%2%\" to environment variable \"%1%\". ") % name % text).str());
}

bool AppendEnvironmentVariableValue(const std::string& name, const std::string& value)
{
    return AddValue(name, value, End::back);
}

bool PrependEnvironmentVariableValue(const std::string& name, const std::string& value)
{
    return AddValue(name, value, End::front);
}

bool AppendFolderToPath(const fs::path& folder)
{
    return AddFolder(folder, End::back);
}

bool PrependFolderToPath(const fs::path& folder)
{
    return AddFolder(folder, End::front);
}

std::list<fs::path> GetPathFolders()
{
    std::list<fs::path> folders;
    for (const std::string& item : GetEnvironmentVariableList(kPathVariable))
        folders.emplace_back(WithoutQuotes(item));
    return folders;
}

} // namespace tqc
