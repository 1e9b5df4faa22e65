#include "common/system/normalised_path.h"

#include <unistd.h>

#include <cstdlib>
#include <locale>
#include <memory>
#include <stdexcept>

namespace fs = boost::filesystem;

namespace tqc {

fs::path MakeAbsolutePath(const fs::path& path)
{
    if (path.is_absolute())
        return path;
    const std::unique_ptr<char, void (*)(void*)> current(getcwd(nullptr, 0), std::free);
    if (!current)
        throw std::runtime_error("Cannot retrieve current directory");
    return fs::path(current.get()) / path;
}

std::list<std::string> SplitNormalisedPath(const fs::path& path, bool lower_case)
{
    // The root name and the root directory come first; ".." never removes them.
    const std::size_t root_items = (path.has_root_name() ? 1 : 0) + (path.has_root_directory() ? 1 : 0);
    const auto& ctype = std::use_facet<std::ctype<char>>(std::locale());
    std::list<std::string> items;
    for (const fs::path& element : path) {
        std::string text = element.string();
        if (text == "..") {
            if (items.size() <= root_items)
                throw std::runtime_error("undefined path, too many \"..\" (references to parent folder)");
            items.pop_back();
        } else if (text != ".") {
            if (lower_case)
                ctype.tolower(text.data(), text.data() + text.size());
            items.push_back(std::move(text));
        }
    }
    return items;
}

bool SameNormalisedPath(const fs::path& a, const fs::path& b, bool lower_case)
{
    return SplitNormalisedPath(a, lower_case) == SplitNormalisedPath(b, lower_case);
}

fs::path MakeRelativePath(const fs::path& path, const fs::path& base)
{
    if (!path.has_root_path())
        return path;
    const fs::path absolute_path = MakeAbsolutePath(path);
    const fs::path absolute_base = MakeAbsolutePath(base);
    // File names are case-sensitive here: elements are compared exactly.
    constexpr bool lower_case = false;
    if (!SameNormalisedPath(absolute_path.root_path(), absolute_base.root_path(), lower_case))
        return absolute_path;

    // Both lists start with the same root items, so the shared part is at least the root.
    const std::list<std::string> path_items = SplitNormalisedPath(absolute_path, lower_case);
    const std::list<std::string> base_items = SplitNormalisedPath(absolute_base, lower_case);
    auto path_item = path_items.begin();
    auto base_item = base_items.begin();
    while (path_item != path_items.end() && base_item != base_items.end() && *path_item == *base_item) {
        ++path_item;
        ++base_item;
    }

    fs::path result;
    for (; base_item != base_items.end(); ++base_item)
        result /= "..";
    for (; path_item != path_items.end(); ++path_item)
        result /= *path_item;
    return result.empty() ? fs::path(".") : result;
}

} // namespace tqc
