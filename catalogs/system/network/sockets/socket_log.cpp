#include "catalogs/system/network/sockets/socket_log.h"

#include "common/windows/backend_module.h"

namespace Qev::system::sockets {

namespace {

// The kernel's message levels.
constexpr int kDebugLevel = 0;
constexpr int kErrorLevel = 3;

}  // namespace

CSocketLog::~CSocketLog() { Close(); }

void CSocketLog::Open(bool shown, KernelLog kernelLog, tqc::windows::IWindowBackend* backend)
{
    Close();
    {
        std::lock_guard guard(m_lock);
        m_open = true;
        m_shown = shown;
        m_kernelLog = std::move(kernelLog);
        m_lines.clear();
    }
    if (!backend)
        backend = tqc::windows::ProcessWindowBackend();
    if (!backend)
        return;
    auto window = std::make_unique<CSocketWindow>(*backend, m_title, shown, [this] { return Lines(); });
    std::lock_guard guard(m_windowLock);
    m_window = std::move(window);
}

void CSocketLog::Close()
{
    std::unique_ptr<CSocketWindow> window;
    {
        std::lock_guard guard(m_windowLock);
        window = std::move(m_window);
    }
    window.reset();
    std::lock_guard guard(m_lock);
    m_open = false;
    m_shown = false;
    m_kernelLog = nullptr;
}

void CSocketLog::Append(const std::string& line)
{
    KernelLog kernelLog;
    {
        std::lock_guard guard(m_lock);
        m_lines.push_back(line);
        while (m_lines.size() > kKeptLines) m_lines.pop_front();
        kernelLog = m_kernelLog;
    }
    {
        std::lock_guard guard(m_windowLock);
        if (m_window)
            m_window->Changed();
    }
    if (!kernelLog)
        return;
    std::string bare = line;
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
    const bool error = bare.find("(Error)") != std::string::npos;
    kernelLog(error ? kErrorLevel : kDebugLevel, m_title + ": " + bare);
}

void CSocketLog::SetShown(bool shown)
{
    {
        std::lock_guard guard(m_lock);
        if (!m_open)
            return;
        m_shown = shown;
    }
    std::lock_guard guard(m_windowLock);
    if (m_window)
        m_window->SetShown(shown);
}

bool CSocketLog::IsOpen() const
{
    std::lock_guard guard(m_lock);
    return m_open;
}

bool CSocketLog::IsShown() const
{
    std::lock_guard guard(m_lock);
    return m_open && m_shown;
}

std::vector<std::string> CSocketLog::Lines() const
{
    std::lock_guard guard(m_lock);
    return {m_lines.begin(), m_lines.end()};
}

tqc::windows::INativeWindow* CSocketLog::Window() const
{
    std::lock_guard guard(m_windowLock);
    return m_window ? m_window->Window() : nullptr;
}

std::string CSocketLog::Text() const
{
    std::lock_guard guard(m_lock);
    std::string text;
    for (const std::string& line : m_lines) text += line;
    return text;
}

}  // namespace Qev::system::sockets
