#include "kernel/remote/allowed_folders.h"

#include <deque>
#include <system_error>
#include <utility>
#include <vector>

namespace Qev::remote {

namespace {

// At most this many symbolic links are followed in one name (the kernel's own
// bound), so that a loop of links ends.
constexpr int kMostLinks = 40;

// The absolute, normal form with every symbolic link followed; empty when the
// name cannot be resolved. `dangling`: a link on the way leads to nothing.
std::filesystem::path Resolved(const std::string& name, bool& dangling)
{
    namespace fs = std::filesystem;
    dangling = false;
    std::error_code error;
    const fs::path absolute = fs::absolute(name, error);
    if (error)
        return {};
    // The parts still to walk, each with whether a link's target brought it.
    std::deque<std::pair<fs::path, bool>> parts;
    for (const fs::path& part : absolute.relative_path())
        parts.emplace_back(part, false);
    fs::path walked = absolute.root_path();
    int links = 0;
    bool existing = true;
    while (!parts.empty()) {
        const auto [part, fromLink] = parts.front();
        parts.pop_front();
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            walked = walked.parent_path();
            continue;
        }
        const fs::path next = walked / part;
        if (existing) {
            const fs::file_status status = fs::symlink_status(next, error);
            if (error && error != std::errc::no_such_file_or_directory)
                return {};
            if (fs::is_symlink(status)) {
                if (++links > kMostLinks)
                    return {};
                const fs::path target = fs::read_symlink(next, error);
                if (error)
                    return {};
                if (target.is_absolute())
                    walked = target.root_path();
                const fs::path relative = target.relative_path();
                const std::vector<fs::path> inserted(relative.begin(), relative.end());
                for (auto it = inserted.rbegin(); it != inserted.rend(); ++it)
                    parts.emplace_front(*it, true);
                continue;
            }
            if (!fs::exists(status)) {
                existing = false;
                if (fromLink)
                    dangling = true;
            }
        } else if (fromLink) {
            dangling = true;
        }
        walked = next;
    }
    return walked;
}

}  // namespace

void AllowedFolders::Add(const std::string& folder)
{
    if (folder.empty())
        return;
    bool dangling = false;
    std::filesystem::path resolved = Resolved(folder, dangling);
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

AllowedFolders::Verdict AllowedFolders::Judge(const std::string& name) const
{
    if (name.empty())
        return Verdict::Allowed;
    if (name.find('\0') != std::string::npos)
        return Verdict::Outside;
    bool dangling = false;
    const std::filesystem::path resolved = Resolved(name, dangling);
    if (resolved.empty())
        return Verdict::Outside;
    if (dangling)
        return Verdict::DanglingLink;
    for (const auto& folder : m_folders) {
        const std::filesystem::path relative = resolved.lexically_relative(folder);
        if (!relative.empty() && *relative.begin() != "..")
            return Verdict::Allowed;
    }
    return Verdict::Outside;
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
