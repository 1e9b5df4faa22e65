#pragma once
// The folders that file and folder names set by remote clients must stay in.
// A name is taken as the file system will take it: relative to the current
// folder, with "." and ".." folded and symbolic links followed as far as they
// exist; it is allowed when the result is one of the folders or lies below one.
#include <filesystem>
#include <string>
#include <vector>

namespace Qev::remote {

class AllowedFolders {
public:
    // An empty folder name adds nothing.
    void Add(const std::string& folder);
    // An empty name (no file) is always allowed.
    bool Allows(const std::string& name) const;
    bool Empty() const { return m_folders.empty(); }
    const std::vector<std::filesystem::path>& Folders() const { return m_folders; }

    // The folders of a list separated by ':' (as PATH), or the items of a
    // list of another separator, empty items left out.
    static std::vector<std::string> SplitList(const std::string& list, char separator = ':');

private:
    std::vector<std::filesystem::path> m_folders;
};

}  // namespace Qev::remote
