#pragma once
// The folders that the file and folder names opened for remote clients must
// stay in. A name is taken as the file system will take it: relative to the
// current folder, each symbolic link on the way followed (a ".." after a link
// goes up from where the link leads), "." and ".." folded; it is allowed when
// the result is one of the folders or lies below one. A name that leads
// through a symbolic link to nothing is refused wherever the link lies: what
// it would open is up to whoever makes the link's target.
#include <filesystem>
#include <string>
#include <vector>

namespace Qev::remote {

class AllowedFolders {
public:
    // An empty folder name adds nothing.
    void Add(const std::string& folder);
    enum class Verdict { Allowed, Outside, DanglingLink };
    // An empty name (no file) is always allowed.
    Verdict Judge(const std::string& name) const;
    bool Allows(const std::string& name) const { return Judge(name) == Verdict::Allowed; }
    bool Empty() const { return m_folders.empty(); }
    const std::vector<std::filesystem::path>& Folders() const { return m_folders; }

    // The folders of a list separated by ':' (as PATH), or the items of a
    // list of another separator, empty items left out.
    static std::vector<std::string> SplitList(const std::string& list, char separator = ':');

private:
    std::vector<std::filesystem::path> m_folders;
};

}  // namespace Qev::remote
