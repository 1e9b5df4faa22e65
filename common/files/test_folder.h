#pragma once
// A fresh folder for a test, removed with everything in it at the end.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

namespace tqc::testing {

class TestFolder {
 public:
    TestFolder() : TestFolder(std::filesystem::temp_directory_path()) {}
    // Below another folder, e.g. MemoryFolder().
    explicit TestFolder(const std::filesystem::path& parent)
    {
        std::string pattern = (parent / "qev_files_XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        if (!made)
            throw std::filesystem::filesystem_error("cannot make a test folder", parent,
                                                    std::error_code(errno, std::generic_category()));
        m_path = made;
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    ~TestFolder()
    {
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::string& Path() const noexcept { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Writes a file below the folder (its folders must exist) and returns its path.
    std::string Write(const std::string& name, const std::string& content = "x") const
    {
        const std::string path = *this / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::string MakeFolder(const std::string& name) const
    {
        const std::string path = *this / name;
        std::filesystem::create_directories(path);
        return path;
    }

 private:
    std::string m_path;
};

// A folder in memory (/dev/shm) when the machine has one, else the temporary
// folder: for the files that a running patch writes at every pass, which a
// disk busy with other work can hold up for a good part of a second.
inline std::filesystem::path MemoryFolder()
{
    const std::filesystem::path memory("/dev/shm");
    std::error_code ignored;
    if (std::filesystem::is_directory(memory, ignored) && ::access(memory.c_str(), W_OK | X_OK) == 0)
        return memory;
    return std::filesystem::temp_directory_path();
}

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What each file of a kernel's log folder holds, by path.
inline std::map<std::string, std::string> ReadLogFiles(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> texts;
    std::error_code ignored;
    if (std::filesystem::is_directory(folder, ignored))
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
            texts[entry.path().string()] = ReadAll(entry.path().string());
    return texts;
}

// What the log folder's files received since `before` was read: each file's
// text after what it held then. Other processes may write to the folder at the
// same time, and a run that passes midnight writes to a second day's file.
inline std::string LoggedSince(const std::filesystem::path& folder, const std::map<std::string, std::string>& before)
{
    std::string log;
    for (const auto& [path, text] : ReadLogFiles(folder)) {
        const auto earlier = before.find(path);
        const std::size_t from = earlier == before.end() ? 0 : std::min(earlier->second.size(), text.size());
        log += text.substr(from);
    }
    return log;
}

}  // namespace tqc::testing
