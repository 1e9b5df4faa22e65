#pragma once
// A fresh folder for a test, removed with everything in it at the end.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tqc::testing {

class TestFolder {
 public:
    TestFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qev_files_XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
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

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files of a kernel's log folder one after the other, oldest day first
// (their names are the days, YYYYMMDD.txt), so that what a run adds is at the
// end even when the run starts on one day and ends on the next.
inline std::string ReadLogFolder(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code ignored;
    if (std::filesystem::is_directory(folder, ignored))
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::string text;
    for (const auto& file : files)
        text += ReadAll(file.string());
    return text;
}

}  // namespace tqc::testing
