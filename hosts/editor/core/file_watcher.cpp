#include "hosts/editor/core/file_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

#include "common/threads/threads.h"
#include "common/threads/signal_stack.h"

namespace {

// What a file looks like from outside: what a write changes, and its attributes.
struct FileState {
    timespec modified{};
    off_t size = 0;
    ino_t inode = 0;
    dev_t device = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;

    bool WrittenSince(const FileState& o) const noexcept
    {
        return modified.tv_sec != o.modified.tv_sec || modified.tv_nsec != o.modified.tv_nsec || size != o.size ||
               inode != o.inode || device != o.device;
    }
    bool AttributesDiffer(const FileState& o) const noexcept
    {
        return mode != o.mode || owner != o.owner || group != o.group;
    }
};

bool ReadState(const std::string& path, FileState& state)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    state = {info.st_mtim, info.st_size, info.st_ino, info.st_dev, info.st_mode, info.st_uid, info.st_gid};
    return true;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr std::uint32_t kFolderEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                        IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

// A writer truncates a file before it writes it, and may write it in steps:
// the file is looked at once its folder has been quiet this long (and at the
// latest this long after the first event), so that a save is one report, of
// the file as saved.
constexpr int kQuietMs = 100;
constexpr int kMostSettleMs = 1000;

}  // namespace

class CTQFileWatcher::CMonitorThread {
 public:
    CMonitorThread(std::string path, HWND window, UINT message, Callback callback, LPARAM userData)
        : m_path(std::move(path)), m_window(window), m_message(message), m_callback(std::move(callback)),
          m_userData(userData)
    {
    }
    ~CMonitorThread() { Close(); }

    // Reads the file and watches its folder; false when either fails.
    bool Init()
    {
        if (!ReadState(m_path, m_state))
            return false;
        m_notify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        m_abort = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_notify < 0 || m_abort < 0 || ::inotify_add_watch(m_notify, FolderOf(m_path).c_str(), kFolderEvents) < 0) {
            Close();
            return false;
        }
        return true;
    }
    void Begin()
    {
        m_thread = std::thread(tqc::WithSignalStack([this] {
            tqc::SetThreadName("file watcher");
            Run();
        }));
    }
    void End()
    {
        const std::uint64_t one = 1;
        while (::write(m_abort, &one, sizeof one) < 0 && errno == EINTR) {
        }
        if (m_thread.joinable())
            m_thread.join();
        Close();
    }

 private:
    void Run()
    {
        pollfd waits[2] = {{m_notify, POLLIN, 0}, {m_abort, POLLIN, 0}};
        for (;;) {
            if (::poll(waits, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (waits[1].revents || !(waits[0].revents & POLLIN))
                return;  // asked to stop, or the watch broke
            Drain();
            if (!Settle(waits))
                return;
            Check();
        }
    }

    // Drains the folder's events until it has been quiet for kQuietMs (at
    // most kMostSettleMs); false when asked to stop meanwhile or the watch broke.
    bool Settle(pollfd (&waits)[2])
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMostSettleMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return true;
            const int ready = ::poll(waits, 2, static_cast<int>(std::min<long long>(left.count(), kQuietMs)));
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (ready == 0)
                return true;
            if (waits[1].revents || !(waits[0].revents & POLLIN))
                return false;
            Drain();
        }
    }

    // Every event of the folder only wakes the loop: the file itself is compared.
    void Drain()
    {
        alignas(inotify_event) char buffer[4096];
        while (::read(m_notify, buffer, sizeof buffer) > 0) {
        }
    }

    void Check()
    {
        FileState now;
        if (!ReadState(m_path, now)) {
            if (!m_missing) {
                m_missing = true;
                Notify(kMissing);
            }
            return;
        }
        if (m_missing) {
            m_missing = false;
            m_back = true;
            m_backState = now;
            Notify(kBack);
            return;  // the data of before the removal stays what the next change is compared with
        }
        // A wake-up after the comeback with the file as it came back is not a
        // change (events of one save can come in more than one batch).
        if (m_back && !now.WrittenSince(m_backState) && !now.AttributesDiffer(m_backState))
            return;
        m_back = false;
        if (now.WrittenSince(m_state))
            Notify(kWritten);
        else if (now.AttributesDiffer(m_state))
            Notify(kAttributes);
        m_state = now;
    }

    void Notify(int code)
    {
        if (m_callback)
            m_callback(code, m_userData);
        else if (m_window)
            PostMessage(m_window, m_message, static_cast<WPARAM>(code), m_userData);
    }

    void Close() noexcept
    {
        if (m_notify >= 0)
            ::close(m_notify);
        if (m_abort >= 0)
            ::close(m_abort);
        m_notify = m_abort = -1;
    }

    std::string m_path;
    HWND m_window;
    UINT m_message;
    Callback m_callback;
    LPARAM m_userData;
    FileState m_state;
    bool m_missing = false;
    bool m_back = false;   // came back, and not changed since
    FileState m_backState;  // the file as it came back
    int m_notify = -1;
    int m_abort = -1;
    std::thread m_thread;
};

CTQFileWatcher::CTQFileWatcher() = default;

CTQFileWatcher::~CTQFileWatcher()
{
    Stop();
}

bool CTQFileWatcher::Start(const char* path, HWND window, UINT message, LPARAM userData)
{
    if (m_thread || !path)
        return false;
    return StartThread(std::make_unique<CMonitorThread>(path, window, message, nullptr, userData));
}

bool CTQFileWatcher::Start(const char* path, Callback callback, LPARAM userData)
{
    if (m_thread || !path)
        return false;
    return StartThread(std::make_unique<CMonitorThread>(path, nullptr, 0, std::move(callback), userData));
}

bool CTQFileWatcher::StartThread(std::unique_ptr<CMonitorThread> thread)
{
    if (!thread->Init())
        return false;
    thread->Begin();
    m_thread = std::move(thread);
    return true;
}

bool CTQFileWatcher::Stop()
{
    if (!m_thread)
        return false;
    m_thread->End();
    m_thread.reset();
    return true;
}
