#pragma once
// A fresh folder for a test, removed with everything in it at the end.
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

namespace tqc::testing {

// The test folders still there, each with the process that made it. Those a
// process made are removed as it exits, those kept for its life (plug-ins it
// loaded from them, a store it reads) too, and by ExitAtOnce() below as it
// ends past its exit's handlers. A child made by fork() inherits the list
// but none of its folders.
class LiveTestFolders {
 public:
    static LiveTestFolders& Get()
    {
        // Never destroyed: a folder held by a static object may go after it.
        static LiveTestFolders* folders = [] {
            auto* made = new LiveTestFolders;
            // A fork() while another thread holds the lock would leave it
            // held for ever in the child.
            ::pthread_atfork([] { Get().m_lock.lock(); }, [] { Get().m_lock.unlock(); },
                             [] { Get().m_lock.unlock(); });
            std::atexit([] { Get().RemoveFoldersOfThisProcess(); });
            return made;
        }();
        return *folders;
    }
    void Add(const std::string& path)
    {
        const std::lock_guard<std::mutex> held(m_lock);
        m_folders[path] = ::getpid();
    }
    void Remove(const std::string& path)
    {
        const std::lock_guard<std::mutex> held(m_lock);
        m_folders.erase(path);
    }
    void RemoveFoldersOfThisProcess()
    {
        const pid_t self = ::getpid();
        const std::lock_guard<std::mutex> held(m_lock);
        for (auto folder = m_folders.begin(); folder != m_folders.end();) {
            if (folder->second != self) {
                ++folder;
                continue;
            }
            RemoveTree(folder->first);
            folder = m_folders.erase(folder);
        }
    }
    // A folder with everything in it, its own permissions given back first
    // (a test may take them away).
    static void RemoveTree(const std::string& path)
    {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path, ignored);
    }

 private:
    LiveTestFolders() = default;
    std::mutex m_lock;
    std::map<std::string, pid_t> m_folders;
};

// Ends the process at once with the status, past the destructors of its
// objects and its exit's handlers (for a process whose libraries keep threads
// that may outlive them, or a test's child that gives its verdict so): its
// output is flushed and its test folders are removed first.
[[noreturn]] inline void ExitAtOnce(int status)
{
    std::fflush(nullptr);
    LiveTestFolders::Get().RemoveFoldersOfThisProcess();
    std::_Exit(status);
}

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
        LiveTestFolders::Get().Add(m_path);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    ~TestFolder()
    {
        LiveTestFolders::Get().Remove(m_path);
        LiveTestFolders::RemoveTree(m_path);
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
