#include "catalogs/patch_storage_qevx/relative_paths.h"

#include <filesystem>
#include <vector>

namespace Qev::qevx {

namespace fs = std::filesystem;

namespace {

// The components below the root, without "." entries.
std::vector<fs::path> Components(const fs::path& path)
{
    std::vector<fs::path> components;
    for (const fs::path& part : path.relative_path())
        if (part != "." && !part.empty())
            components.push_back(part);
    return components;
}

}  // namespace

std::string MakeRelativeName(const std::string& value, const std::string& folder)
{
    const fs::path v(value);
    if (!v.has_root_name() && !v.has_root_directory())
        return value;
    const fs::path absoluteValue = fs::absolute(v);
    const fs::path absoluteFolder = fs::absolute(fs::path(folder));
    if (absoluteValue.root_name() != absoluteFolder.root_name())
        return absoluteValue.string();

    const std::vector<fs::path> valueParts = Components(absoluteValue);
    const std::vector<fs::path> folderParts = Components(absoluteFolder);
    std::size_t shared = 0;
    while (shared < valueParts.size() && shared < folderParts.size() && valueParts[shared] == folderParts[shared])
        ++shared;
    fs::path relative;
    for (std::size_t i = shared; i < folderParts.size(); ++i)
        relative /= "..";
    for (std::size_t i = shared; i < valueParts.size(); ++i)
        relative /= valueParts[i];
    return relative.empty() ? std::string(".") : relative.string();
}

std::string MakeAbsoluteName(const std::string& value, const std::string& folder)
{
    fs::path absolute = (fs::path(folder) / fs::path(value)).lexically_normal();
    // A name that ends in "." or ".." names the folder itself, without a trailing separator.
    if (!absolute.has_filename() && absolute.has_relative_path())
        absolute = absolute.parent_path();
    return absolute.string();
}

std::string ParentFolder(const std::string& path) { return fs::path(path).parent_path().string(); }

}  // namespace Qev::qevx
