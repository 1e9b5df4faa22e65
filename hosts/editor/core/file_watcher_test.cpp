#include "hosts/editor/core/file_watcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "common/files/test_folder.h"

namespace file_watcher_test {

using namespace std::chrono_literals;
using tqc::testing::TestFolder;

// The codes a watcher reported, in order.
class Codes {
 public:
    CTQFileWatcher::Callback Callback()
    {
        return [this](int code, LPARAM user) {
            std::lock_guard lock(m_mutex);
            m_codes.push_back(code);
            m_user = user;
            m_changed.notify_all();
        };
    }
    // The codes once `count` came (or after a time-out), then a short wait for any more.
    std::vector<int> After(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, 5s, [&] { return m_codes.size() >= count; });
        m_changed.wait_for(lock, 150ms, [&] { return m_codes.size() > count; });
        return m_codes;
    }
    LPARAM User()
    {
        std::lock_guard lock(m_mutex);
        return m_user;
    }

 private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_codes;
    LPARAM m_user = 0;
};

// Writes a new file beside the path and renames it over the path, as editors save.
void SaveByRename(const TestFolder& folder, const std::string& path, const std::string& text)
{
    const std::string temporary = folder.Write("save.tmp", text);
    // A modification time of its own, whatever the clock's step.
    const timeval times[2] = {{1000, 0}, {1000, 0}};
    ::utimes(temporary.c_str(), times);
    ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
}

TEST(FileWatcher, ASaveByRenameADeletionAndARecreationAreReportedOnceEach)
{
    TestFolder folder;
    const std::string path = folder.Write("patch.qevx", "first");
    Codes codes;
    CTQFileWatcher watcher;
    ASSERT_TRUE(watcher.Start(path.c_str(), codes.Callback(), 77));
    EXPECT_FALSE(watcher.Start(path.c_str(), codes.Callback(), 0));  // one watch at a time

    SaveByRename(folder, path, "second");
    EXPECT_EQ(codes.After(1), (std::vector<int>{0}));
    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_EQ(codes.After(2), (std::vector<int>{0, 1}));
    SaveByRename(folder, path, "third");
    EXPECT_EQ(codes.After(3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(codes.User(), 77);
    EXPECT_TRUE(watcher.Stop());
    EXPECT_FALSE(watcher.Stop());
}

TEST(FileWatcher, OtherFilesOfTheFolderAreNotReportedAndAttributesAre)
{
    TestFolder folder;
    const std::string path = folder.Write("patch.qevx");
    Codes codes;
    CTQFileWatcher watcher;
    ASSERT_TRUE(watcher.Start(path.c_str(), codes.Callback(), 0));
    folder.Write("other.qevx", "beside");
    std::remove((folder / "other.qevx").c_str());
    EXPECT_EQ(codes.After(0), std::vector<int>{});
    ASSERT_EQ(::chmod(path.c_str(), 0400), 0);  // read-only: the modification time stays
    EXPECT_EQ(codes.After(1), (std::vector<int>{3}));
}

TEST(FileWatcher, AWriteAfterTheComebackIsComparedWithTheFileOfBefore)
{
    TestFolder folder;
    const std::string path = folder.Write("patch.qevx", "first");
    Codes codes;
    CTQFileWatcher watcher;
    ASSERT_TRUE(watcher.Start(path.c_str(), codes.Callback(), 0));
    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_EQ(codes.After(1), (std::vector<int>{1}));
    SaveByRename(folder, path, "recreated");
    EXPECT_EQ(codes.After(2), (std::vector<int>{1, 2}));
    // Only the mode of the new file changes, yet the file of before the removal
    // is what it is compared with: a write, not a change of attributes.
    ASSERT_EQ(::chmod(path.c_str(), 0400), 0);
    EXPECT_EQ(codes.After(3), (std::vector<int>{1, 2, 0}));
    // From then on the new file is the one compared with.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(codes.After(4), (std::vector<int>{1, 2, 0, 3}));
}

// A writer that truncates the file and writes it in steps, with pauses
// shorter than the watcher's quiet time between them.
TEST(FileWatcher, ASaveInStepsIsOneReportOfTheFileAsSaved)
{
    TestFolder folder;
    const std::string path = folder.Write("patch.qevx", "first");
    const std::string saved(64 * 1024, 'x');
    std::mutex mutex;
    std::vector<std::size_t> sizes;  // of the file as each report found it
    Codes codes;
    const CTQFileWatcher::Callback report = codes.Callback();
    CTQFileWatcher watcher;
    ASSERT_TRUE(watcher.Start(path.c_str(),
                              [&](int code, LPARAM user) {
                                  struct stat info {};
                                  ::stat(path.c_str(), &info);
                                  {
                                      std::lock_guard lock(mutex);
                                      sizes.push_back(static_cast<std::size_t>(info.st_size));
                                  }
                                  report(code, user);
                              },
                              0));
    std::FILE* file = std::fopen(path.c_str(), "wb");  // truncated here
    ASSERT_NE(file, nullptr);
    std::this_thread::sleep_for(20ms);
    for (std::size_t at = 0; at < saved.size(); at += saved.size() / 4) {
        std::fwrite(saved.data() + at, 1, saved.size() / 4, file);
        std::fflush(file);
        std::this_thread::sleep_for(20ms);
    }
    std::fclose(file);
    EXPECT_EQ(codes.After(1), (std::vector<int>{0}));
    std::lock_guard lock(mutex);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{saved.size()}));
}

TEST(FileWatcher, NothingToWatchLeavesItIdle)
{
    TestFolder folder;
    CTQFileWatcher watcher;
    EXPECT_FALSE(watcher.Start((folder / "missing.qevx").c_str(), nullptr, 0, 0));
    EXPECT_FALSE(watcher.Start(nullptr, nullptr, 0, 0));
    EXPECT_FALSE(watcher.IsWatching());
    EXPECT_FALSE(watcher.Stop());
}

TEST(FileWatcher, PostsItsCodesToTheWindow)
{
    TestFolder folder;
    const std::string path = folder.Write("patch.qevx", "first");
    constexpr UINT kMessage = 33771;
    HWND window = QevCreateWindow(
        [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    CTQFileWatcher watcher;
    ASSERT_TRUE(watcher.Start(path.c_str(), window, kMessage, 5));
    SaveByRename(folder, path, "second");
    MSG message{};
    const auto until = std::chrono::steady_clock::now() + 5s;
    bool got = false;
    while (!got && std::chrono::steady_clock::now() < until) {
        got = PeekMessage(&message, window, kMessage, kMessage, PM_REMOVE);
        if (!got)
            std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(message.lParam, 5);
    watcher.Stop();
    DestroyWindow(window);
}

}  // namespace file_watcher_test
