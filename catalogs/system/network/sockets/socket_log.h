#pragma once
// The socket window of a network block: the log of its connection events, one
// line each ("Accept new Client Socket (OK)\r\n", "... (Error)\r\n"), shown to
// the user while the block's "ShowWindowSocket" parameter is true and kept
// hidden otherwise. Where the process runs a window backend (the editor, a
// console with windows) the log is a window of its own on screen
// (socket_window.h), made when the log opens and ended when it closes. Each
// line also goes to the kernel log, errors at the Error level and the rest at
// the Debug level. The window keeps the latest lines only.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/system/network/sockets/socket_window.h"
#include "common/windows/window_backend.h"

namespace Qev::system::sockets {

class CSocketLog {
public:
    // The kernel log's entry: the message level and the line without its
    // line end.
    using KernelLog = std::function<void(int level, const std::string& line)>;

    static constexpr std::size_t kKeptLines = 1000;

    explicit CSocketLog(std::string title) : m_title(std::move(title)) {}
    ~CSocketLog();
    CSocketLog(const CSocketLog&) = delete;
    CSocketLog& operator=(const CSocketLog&) = delete;

    // The window opens on the backend given, else on the one the process
    // runs (none: the log alone).
    void Open(bool shown, KernelLog kernelLog, tqc::windows::IWindowBackend* backend = nullptr);
    void Close();
    void Append(const std::string& line);
    void SetShown(bool shown);

    const std::string& Title() const { return m_title; }
    bool IsOpen() const;
    bool IsShown() const;
    // The lines as the window shows them, one after the other.
    std::string Text() const;
    // The window on screen; null without a backend, or while closed.
    tqc::windows::INativeWindow* Window() const;

private:
    std::vector<std::string> Lines() const;

    const std::string m_title;
    mutable std::mutex m_lock;
    bool m_open = false;
    bool m_shown = false;
    KernelLog m_kernelLog;
    std::deque<std::string> m_lines;
    // Made and ended outside m_lock (its thread reads the lines under it).
    mutable std::mutex m_windowLock;
    std::unique_ptr<CSocketWindow> m_window;
};

}  // namespace Qev::system::sockets
