#include "kernel/remote/allowed_folders.h"

#include <system_error>

namespace Qev::remote {

namespace {

// The absolute, normal form with links resolved; empty when the name cannot be
// resolved.
std::filesystem::path Resolved(const std::string& name)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(name, error);
    if (error)
        return {};
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    if (error)
        return {};
    return resolved;
}

}  // namespace

void AllowedFolders::Add(const std::string& folder)
{
    if (folder.empty())
        return;
    std::filesystem::path resolved = Resolved(folder);
    if (resolved.empty())
        return;
    // "a/b/" and "a/b" are one folder.
    if (!resolved.has_filename())
        resolved = resolved.parent_path();
    for (const auto& known : m_folders)
        if (known == resolved)
            return;
    m_folders.push_back(std::move(resolved));
}

bool AllowedFolders::Allows(const std::string& name) const
{
    if (name.empty())
        return true;
    if (name.find('\0') != std::string::npos)
        return false;
    const std::filesystem::path resolved = Resolved(name);
    if (resolved.empty())
        return false;
    for (const auto& folder : m_folders) {
        const std::filesystem::path relative = resolved.lexically_relative(folder);
        if (!relative.empty() && *relative.begin() != "..")
            return true;
    }
    return false;
}

std::vector<std::string> AllowedFolders::SplitList(const std::string& list, char separator)
{
    std::vector<std::string> folders;
    std::size_t begin = 0;
    while (begin <= list.size()) {
        std::size_t end = list.find(separator, begin);
        if (end == std::string::npos)
            end = list.size();
        if (end > begin)
            folders.push_back(list.substr(begin, end - begin));
        begin = end + 1;
    }
    return folders;
}

}  // namespace Qev::remote
