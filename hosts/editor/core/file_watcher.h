#pragma once
// Watches one file from a thread of its own and posts a message to a window
// when the file was written, went away, came back or changed its attributes.
//
// The watch is on the file's folder (inotify), so that a save that writes a
// new file and renames it over the old one is seen like any other write.
// Codes (the message's wParam; lParam is the user data):
//   0  the file was written (its modification time, size or identity changed)
//   1  the file can no longer be read (removed, or renamed away)
//   2  the file can be read again after code 1
//   3  only the file's attributes (mode, owner) changed
// After code 2 the next comparison is made against the file as it was before
// it went away. The file is looked at once its folder has been quiet for
// 100 ms (1 s after the first event at the latest): a save that truncates the
// file and writes it in steps is one report, made of the file as saved.
#include <functional>
#include <memory>
#include <string>

#include "common/base/win32.h"
#include "common/threads/platform/win32_api.h"

class CTQFileWatcher {
 public:
    enum Code : int { kWritten = 0, kMissing = 1, kBack = 2, kAttributes = 3 };
    // Called on the watcher's thread in place of the posted message.
    using Callback = std::function<void(int code, LPARAM userData)>;

    CTQFileWatcher();
    CTQFileWatcher(const CTQFileWatcher&) = delete;
    CTQFileWatcher& operator=(const CTQFileWatcher&) = delete;
    // Stops a running watch.
    virtual ~CTQFileWatcher();

    // False when a watch runs already, the file cannot be read or its folder
    // cannot be watched; the watcher then stays idle.
    bool Start(const char* path, HWND window, UINT message, LPARAM userData);
    // Calls `callback` instead of posting; otherwise as Start.
    bool Start(const char* path, Callback callback, LPARAM userData);
    // False when nothing is watched. Waits for the thread; never call it from the callback.
    bool Stop();
    bool IsWatching() const noexcept { return m_thread != nullptr; }

 private:
    class CMonitorThread;
    bool StartThread(std::unique_ptr<CMonitorThread> thread);

    std::unique_ptr<CMonitorThread> m_thread;
};
