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

// Sets the variable to the text; the error of SetEnvironmentVariableList when refused.
void SetVariable(const std::string& name, const std::string& text)
{
    // setenv refuses an empty name and a name with '='; a NUL would silently cut either text.
    const bool has_nul = name.find('\0') != std::string::npos || text.find('\0') != std::string::npos;
    if (has_nul || setenv(name.c_str(), text.c_str(), 1) != 0)
        throw std::runtime_error(
            (boost::format("Failed to set value \"%2%\" to environment variable \"%1%\". ") % name % text).str());
}

// The entries of PATH as the system reads them: split at every ':', nothing
// escaped, empty entries (the current folder) kept. An unset or empty PATH has none.
std::vector<std::string> PathEntries(const std::string& text)
{
    std::vector<std::string> entries;
    if (text.empty())
        return entries;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = text.find(kSeparator, start);
        entries.push_back(text.substr(start, colon - start));
        if (colon == std::string::npos)
            return entries;
        start = colon + 1;
    }
}

std::string PathText()
{
    const char* value = std::getenv(kPathVariable.c_str());
    return value != nullptr ? value : "";
}

// PATH is rewritten around its text as it stands, so that every other entry
// stays byte for byte (a '*' in a folder name, an empty entry at either end).
bool AddFolder(const fs::path& folder, End end)
{
    const std::string item = folder.string();
    if (item.find(kSeparator) != std::string::npos)
        return false;  // PATH cannot hold it
    const std::string text = PathText();
    const std::vector<std::string> entries = PathEntries(text);
    if (std::any_of(entries.begin(), entries.end(), [&](const std::string& e) { return NamesFolder(e, folder); }))
        return false;
    if (text.empty())
        SetVariable(kPathVariable, item);
    else
        SetVariable(kPathVariable, end == End::back ? text + kSeparator + item : item + kSeparator + text);
    return true;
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
    SetVariable(name, JoinEscaped(parts, kSeparator, kEscape));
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
    for (const std::string& item : PathEntries(PathText()))
        folders.emplace_back(WithoutQuotes(item));
    return folders;
}

} // namespace tqc
