#pragma once
// List-valued environment variables of the process, such as PATH.
//
// A list is written as one text: the items are joined with ':' (the
// separator of PATH-like variables here), and '*' protects a ':' or a '*'
// inside an item (JoinEscaped / SplitEscaped). An unset variable reads as
// the empty list.
//
// No locks: each function reads and rewrites the whole variable, so two
// threads changing the same variable at once can lose one of the changes.

#include <list>
#include <string>

#include <boost/filesystem/path.hpp>

namespace tqc {

std::list<std::string> GetEnvironmentVariableList(const std::string& name);

// Sets name to the joined items in the process environment. std::runtime_error
// "Failed to set value \"<text>\" to environment variable \"<name>\". " when the
// environment refuses it (an empty name, a name with '=', a NUL character).
void SetEnvironmentVariableList(const std::string& name, const std::list<std::string>& items);

// Add the value at the end (at the front) of the variable's list unless an
// item equals it exactly; true when it was added.
bool AppendEnvironmentVariableValue(const std::string& name, const std::string& value);
bool PrependEnvironmentVariableValue(const std::string& name, const std::string& value);

// Add the folder at the end (at the front) of PATH unless an item of PATH,
// with its quote characters removed, is the same file-system object as the
// folder (so "/m/", "/m//." or a link to /m all count as /m when /m exists).
// Items that cannot be compared are passed over. True when it was added.
// PATH is read as the system reads it, split at every ':' with nothing
// escaped, and only the folder and one ':' are added to its text: the other
// items stay byte for byte, quotes, '*' and empty items included. A folder
// whose name holds ':' cannot stand in PATH and is not added (false).
bool AppendFolderToPath(const boost::filesystem::path& folder);
bool PrependFolderToPath(const boost::filesystem::path& folder);

// The items of PATH (split as above) with every ' and " character removed, as paths.
std::list<boost::filesystem::path> GetPathFolders();

} // namespace tqc
