#pragma once
// The socket window of a network block: the log of its connection events, one
// line each ("Accept new Client Socket (OK)\r\n", "... (Error)\r\n"), shown to
// the user while the block's "ShowWindowSocket" parameter is true and kept
// hidden otherwise. Each line also goes to the kernel log, errors at the
// Error level and the rest at the Debug level. The window keeps the latest
// lines only.
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace Qev::system::sockets {

class CSocketLog {
public:
    // The kernel log's entry: the message level and the line without its
    // line end.
    using KernelLog = std::function<void(int level, const std::string& line)>;

    static constexpr std::size_t kKeptLines = 1000;

    explicit CSocketLog(std::string title) : m_title(std::move(title)) {}

    void Open(bool shown, KernelLog kernelLog);
    void Close();
    void Append(const std::string& line);
    void SetShown(bool shown);

    const std::string& Title() const { return m_title; }
    bool IsOpen() const;
    bool IsShown() const;
    // The lines as the window shows them, one after the other.
    std::string Text() const;

private:
    const std::string m_title;
    mutable std::mutex m_lock;
    bool m_open = false;
    bool m_shown = false;
    KernelLog m_kernelLog;
    std::deque<std::string> m_lines;
};

}  // namespace Qev::system::sockets
